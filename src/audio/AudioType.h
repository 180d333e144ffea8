// Kinds of places a sound belongs to, carried by AudioConfig for the scripts.
#pragma once

enum class AudioType : int { Default = 0, Zone = 1, Shop = 2, TicketOffice = 3 };
