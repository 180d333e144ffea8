// The kind of a model template; in editor load mode it picks the template's sub-folder.
#pragma once

enum class PathType : int {
    Common = 1,
    MapBg = 2,
    MapItem = 3,
    MapStatic = 4,
    Fossil = 5,
};
