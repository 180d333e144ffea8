// Shapes and pictures: the graph (rectangle, ellipse, polygon, or an empty touch area) and the image
// (a package picture, optionally nine-sliced, tinted by a colour).
#pragma once

#include <vector>

#include "platform/ui/DrawContext.h"
#include "platform/ui/UIObject.h"

namespace platform::ui {

enum class ShapeType { Empty, Rect, Ellipse, Polygon };

class UIGraph : public UIObject {
public:
    UIGraph() : UIObject(ObjectType::Graph) {}
    ShapeType shape = ShapeType::Rect;
    Color fillColor{1, 1, 1, 1};
    float lineSize = 0;
    Color lineColor{0, 0, 0, 1};
    std::vector<glm::vec2> points;  // polygon corners in own space

    void DrawRect(float w, float h, float line, Color lineC, Color fill);
    void DrawEllipse(float w, float h, Color fill);
    void DrawPolygon(std::vector<glm::vec2> pts, Color fill);
    Color color() const override { return fillColor; }
    void SetColor(const Color& c) override { fillColor = c; }
    UIObject* HitTest(glm::vec2 local) override;
    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;
};

class UIImage : public UIObject {
public:
    UIImage() : UIObject(ObjectType::Image) {}
    ImageSource source;
    Color tint{1, 1, 1, 1};
    std::string url;  // the package address it shows
    Color color() const override { return tint; }
    void SetColor(const Color& c) override { tint = c; }
    std::string icon() const override { return url; }
    // Shows another package picture (by address); unknown addresses show nothing.
    void SetIcon(const std::string& address) override;
    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;
};

// The colour a grayed object is drawn with.
glm::vec4 GrayedColor(const glm::vec4& c);

}  // namespace platform::ui
