// A designer's session with the level editor, written as an input script: where the clicks land on a
// window of a given size, and the script's lines frame by frame.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string>

#include "TestSupport.h"

namespace editortest {

// The editor lays its package out for 1600 x 1000 and grows it along the window's longer side (the
// content scale `expand`). The scene area lies right of the 520-unit panel, above the 40-unit message
// strip; a level's grid is fitted into it with half a cell around it: whole, unless that leaves its
// cells under half the size they have at the area's full width (then full width, bottom rows in view).
struct EditorScreen {
    int width = 1600, height = 1000;

    float Scale() const { return std::min(width / 1600.0f, height / 1000.0f); }
    float StageWidth() const { return width / Scale(); }
    // A point of the package's layout in window pixels.
    glm::vec2 Ui(float x, float y) const { return {x * Scale(), y * Scale()}; }
    // The centre of cell (x, y) of a level of `rows` rows, as the level is fitted when it opens.
    glm::vec2 Cell(int x, int y, int rows) const {
        const float areaX = 520 * Scale(), areaW = width - areaX, areaH = height - 40 * Scale();
        const float gridW = 15 * 0.8f + 0.8f, gridH = rows * 0.8f + 0.8f;
        const float full = areaW / gridW, whole = std::min(full, areaH / gridH);
        const bool tall = whole < 0.5f * full;
        const float unit = tall ? full : whole;  // pixels per level unit
        const float up = (y - 0.5f) * 0.8f;      // the cell's centre above the grid's bottom edge
        return {areaX + areaW / 2 + (x - 8) * 0.8f * unit,
                tall ? areaH - (up + 0.4f) * unit : areaH / 2 - (up - rows * 0.4f) * unit};
    }
    // A point in the scene area above the top row.
    glm::vec2 AboveGrid(int rows) const {
        const glm::vec2 top = Cell(8, rows, rows), below = Cell(8, rows - 1 > 0 ? rows - 1 : 1, rows);
        const float cell = rows > 1 ? below.y - top.y : 30;
        return {top.x, std::max(8.0f * Scale(), top.y - 1.5f * cell)};
    }
    std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Input-script lines; each call adds its events at the current frame and moves on.
class Session {
public:
    long frame() const { return frame_; }
    Session& Wait(long frames) {
        frame_ += frames;
        return *this;
    }
    Session& Click(glm::vec2 p) {
        Pointer("down", p);
        ++frame_;
        Pointer("up", p);
        frame_ += 2;
        return *this;
    }
    // Down at the first point, through the others, up at the last.
    Session& Drag(std::initializer_list<glm::vec2> points) {
        const glm::vec2* last = nullptr;
        for (const glm::vec2& p : points) {
            last ? Move(p) : Down(p);
            last = &p;
        }
        return Up(*last);
    }
    Session& Down(glm::vec2 p) { return Step("down", p, 1); }
    Session& Move(glm::vec2 p) { return Step("move", p, 1); }
    Session& Up(glm::vec2 p) { return Step("up", p, 2); }
    Session& Key(const std::string& name) {
        Line("keydown " + name);
        Line("keyup " + name);
        ++frame_;
        return *this;
    }
    // Control is held from the frame before the key to the frame after it, as a hand does.
    Session& CtrlKey(const std::string& name) {
        Line("keydown Left Ctrl");
        ++frame_;
        Key(name);
        Line("keyup Left Ctrl");
        ++frame_;
        return *this;
    }
    Session& Type(const std::string& text) {
        Line("text " + text);
        ++frame_;
        return *this;
    }
    void Write(const std::filesystem::path& file) const { testsupport::WriteFile(file, text_); }

private:
    Session& Step(const char* what, glm::vec2 p, long frames) {
        Pointer(what, p);
        frame_ += frames;
        return *this;
    }
    void Pointer(const char* what, glm::vec2 p) {
        char at[64];
        std::snprintf(at, sizeof at, " 0 %.1f %.1f", p.x, p.y);
        Line(what + std::string(at));
    }
    void Line(const std::string& event) { text_ += std::to_string(frame_) + " " + event + "\n"; }
    long frame_ = 3;
    std::string text_;
};

}  // namespace editortest
