// Drawing and hit testing of graphs and images.
#include "platform/ui/UIGraph.h"

#include "platform/ui/UIPackage.h"

namespace platform::ui {

// Turns stored shape and picture state into DrawContext calls, and answers hit tests from that
// same state. The graph's setters paint nothing: they record shape, colours and sometimes size,
// which Draw and HitTest read later. Colours pass through Shade on their way out, which multiplies
// in the inherited alpha and then grays the result if the object is grayed. Graying replaces red,
// green and blue with one weighted brightness and keeps alpha, so the order of those two steps
// does not matter.
glm::vec4 GrayedColor(const glm::vec4& c) {
    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}

static glm::vec4 Shade(const UIObject& o, Color c, float alpha) {
    glm::vec4 v = ToVec4(c);
    v.a *= alpha;
    return o.grayed() ? GrayedColor(v) : v;
}

void UIGraph::DrawRect(float w, float h, float line, Color lineC, Color fill) {
    shape = ShapeType::Rect;
    SetSize(w, h);
    lineSize = line;
    lineColor = lineC;
    fillColor = fill;
}

void UIGraph::DrawEllipse(float w, float h, Color fill) {
    shape = ShapeType::Ellipse;
    SetSize(w, h);
    fillColor = fill;
}

// Leaves size_ alone, so the caller sets it separately: HitTest rejects points outside size_
// before it looks at the corners.
void UIGraph::DrawPolygon(std::vector<glm::vec2> pts, Color fill) {
    shape = ShapeType::Polygon;
    points = std::move(pts);
    fillColor = fill;
}

UIObject* UIGraph::HitTest(glm::vec2 p) {
    if (p.x < 0 || p.y < 0 || p.x >= size_.x || p.y >= size_.y) return nullptr;
    if (shape == ShapeType::Ellipse) {
        const glm::vec2 c = size_ / 2.0f;
        // A zero radius would divide by zero in the next step, which scales the ellipse to a unit
        // circle.
        if (c.x <= 0 || c.y <= 0) return nullptr;
        const glm::vec2 d = (p - c) / c;
        return d.x * d.x + d.y * d.y <= 1 ? this : nullptr;
    }
    if (shape == ShapeType::Polygon && points.size() >= 3) {
        bool in = false;  // even-odd rule
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const glm::vec2 a = points[i], b = points[j];
            // The first test holds only when a.y and b.y differ, so the division is never by zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in ? this : nullptr;
    }
    return this;
}

void UIGraph::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    const Rect r{0, 0, size_.x, size_.y};
    switch (shape) {
        case ShapeType::Empty: return;
        case ShapeType::Rect:
            if (lineSize > 0) {
                // The fill is inset by the line on each side: 100 x 50 with a line of 2 fills 96 x
                // 46 at (2, 2).
                dc.FillRect(m, {lineSize, lineSize, r.width - 2 * lineSize, r.height - 2 * lineSize},
                            Shade(*this, fillColor, alpha));
                dc.StrokeRect(m, r, lineSize, Shade(*this, lineColor, alpha));
            } else {
                dc.FillRect(m, r, Shade(*this, fillColor, alpha));
            }
            return;
        case ShapeType::Ellipse:
            dc.FillEllipse(m, r, Shade(*this, fillColor, alpha));
            if (lineSize > 0) dc.StrokeEllipse(m, r, lineSize, Shade(*this, lineColor, alpha));
            return;
        case ShapeType::Polygon:
            dc.FillPolygon(m, points, Shade(*this, fillColor, alpha));
            if (lineSize > 0) dc.StrokePolygon(m, points, lineSize, Shade(*this, lineColor, alpha));
            return;
    }
}

void UIImage::SetIcon(const std::string& address) {
    url = address;
    // Cleared first, so an unknown address or a component leaves no old picture behind.
    source = {};
    if (PackageItem* item = UIPackage::GetItemByURL(address); item && item->type != PackageItemType::Component)
        source = item->image;
}

void UIImage::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    dc.DrawImage(m, source, {0, 0, size_.x, size_.y}, Shade(*this, tint, alpha));
}

}  // namespace platform::ui
