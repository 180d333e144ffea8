// The level grid's constants and the editor's enumerations.
#pragma once

namespace MapEditor {

// Every level is lineNum columns wide; column lineDX lies on the grid's vertical centre line.
struct MapEditorCfg {
    static constexpr int lineNum = 15;
    static constexpr float lineDX = 8.0f;
    static constexpr float tileWidth = 0.8f;
    static constexpr float tileHight = 0.8f;
};

// Item kinds, stored as their int value. There are no kinds 8 and 9; kinds 13 to 18 carry free text.
enum class MapItemType : int {
    Mine = 1,
    Obstacle = 2,
    RepairRoom = 3,
    Door = 4,
    Cannon = 5,
    Fossil = 6,
    DoorLast = 7,
    BigBoom = 10,
    MineBox = 11,
    BigReward = 12,
    SpObstacle = 13,
    G1_Player = 14,
    G1_Enemy = 15,
    G1_Door = 16,
    G1_Box = 17,
    G1_Null = 18,
};

// Editing modes of the main view; never stored.
enum class OpState : int { Move = 0, Draw = 1, Add = 2, Fossil = 3 };
enum class OpAddType : int { TouchAdd = 0, SelectOne = 1, None = 2 };
enum class OpFossilType : int { TouchAdd = 0, SelectOne = 1, None = 2 };

}  // namespace MapEditor
