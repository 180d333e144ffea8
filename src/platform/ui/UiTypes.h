// Small value types of the UI toolkit: rectangles, colours by text, alignments and the other enumerations
// that package files and scripts name.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/FontRegistry.h"

namespace platform::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
};

inline glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline Color FromVec4(const glm::vec4& v) { return {v.r, v.g, v.b, v.a}; }

// "#RRGGBB" or "#RRGGBBAA"; nothing when the text is neither.
std::optional<Color> ParseColor(const std::string& text);
std::string FormatColor(const Color& c);

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };
// How a text's size follows its content: not at all, both ways, height only, or the font shrinks to fit.
enum class AutoSizeType { None, Both, Height, Shrink };
// How a loader fits its content into its size.
enum class FillType { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };
enum class ButtonMode { Common, Check, Radio };
enum class ListLayoutType { SingleColumn, SingleRow, FlowHorizontal, FlowVertical };
enum class ListSelectionMode { Single, Multiple, MultipleSingleClick, None };
enum class ScrollType { Horizontal, Vertical, Both };
enum class OverflowType { Visible, Hidden, Scroll };

// The kinds of objects a package file can name.
enum class ObjectType {
    Graph,
    Image,
    Text,
    Input,
    Component,
    Button,
    ComboBox,
    List,
    Loader,
    ModelHolder,
    Group,
    Label
};

// Anchors keep a child where it is relative to its parent's edges, centre or size when the parent
// is resized (bit set; the left and top edges are the default and need no bit).
enum Anchor : unsigned {
    kAnchorRight = 1u << 0,    // keeps its distance to the right edge
    kAnchorBottom = 1u << 1,   // keeps its distance to the bottom edge
    kAnchorCenterX = 1u << 2,  // keeps its place relative to the horizontal centre
    kAnchorCenterY = 1u << 3,  // keeps its place relative to the vertical centre
    kAnchorWidth = 1u << 4,    // grows and shrinks with the parent's width
    kAnchorHeight = 1u << 5,   // grows and shrinks with the parent's height
};
// The names package files and scripts give anchors: "right", "bottom", "centerX", "centerY", "width",
// "height", and "left" and "top" (no bit: 0). Nothing for another name.
std::optional<unsigned> AnchorByName(std::string_view name);
// The names of the bits set, in the order above.
std::vector<std::string> AnchorNames(unsigned anchors);

}  // namespace platform::ui
