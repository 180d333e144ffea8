// The attachment points of a character model.
#pragma once

#include "platform/engine/Component.h"

class RoleComp : public platform::Component {
public:
    platform::GameObjectRef slotWeaponL, slotWeaponR, slotBag, slotHat;
    platform::GameObjectRef suitNode1, suitNode2, suitNode3;
};
