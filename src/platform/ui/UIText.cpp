// Text layout and rasterising through the render layer's fonts, text fields, and the editing of text
// inputs.
#include "platform/ui/UIText.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <tuple>

#include "platform/engine/EngineLog.h"
#include "platform/render/Font.h"
#include "platform/render/Keys.h"
#include "platform/ui/FontRegistry.h"
#include "platform/ui/UIGraph.h"

namespace platform::ui {

// --- UTF-8

std::vector<std::string> SplitCodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xE4 shifted right by 4 is 14, so three
        // bytes. A byte that cannot start a sequence counts as a piece of one byte, so the loop
        // moves on whatever the input.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx). For well-formed UTF-8 this equals
// the number of pieces SplitCodePoints gives, and the caret and selection indices of UIInput rely
// on the two agreeing.
int CodePointCount(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

static std::string Join(const std::vector<std::string>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < cps.size(); ++i) out += cps[i];
    return out;
}

// --- fonts

namespace {

// One open font per face of a file, set to the size asked for: each open face holds its own copy of
// the font's tables (megabytes for a CJK font), so sizes share it instead of opening it again.
struct FontKey {
    std::string path;
    int face;
    bool operator<(const FontKey& o) const { return std::tie(path, face) < std::tie(o.path, o.face); }
};
struct OpenFont {
    std::unique_ptr<render::Font> font;
    int size = 0;
};

// Open fonts, closed when the process ends.
//
// A face is opened by path, so FreeType reads the parts of the file it needs into its own buffers.
// Mapping the file instead looked cheaper (no read calls) but costs far more memory: from a mapping
// FreeType and HarfBuzz touch megabytes of a CJK collection's pages, all of which then stay resident;
// by path the demo's texts cost about 4.5 MB less for about 2 ms more at start.
std::map<FontKey, OpenFont>& OpenFonts() {
    static std::map<FontKey, OpenFont> fonts;
    return fonts;
}

// Widths of short lines by face and size (a face is sized anew for each size it is asked at):
// editors and lists lay out the same few texts (levels, row numbers, names) hundreds of times, and a
// shaped measure costs microseconds each.
std::map<std::tuple<const render::Font*, int, std::string>, int>& LineWidths() {
    static std::map<std::tuple<const render::Font*, int, std::string>, int> widths;
    return widths;
}

std::optional<FontFile> ResolveFontNow(const std::string& name) {
    if (!name.empty())
        if (auto f = FontRegistry::GetFont(name)) return f->file;
    if (auto f = FontRegistry::GetDefaultFont()) return f->file;
    // Nothing registered (tools, tests): the stand-in of the game's default font.
    return BuiltinResources::LoadFont("Font/HarmonyOS_Sans_SC_Black");
}

// Resolving touches the file system for the built-in fonts: remembered until the registry changes.
std::optional<FontFile> ResolveFont(const std::string& name) {
    static std::map<std::string, std::optional<FontFile>> cache;
    static unsigned generation = ~0u;
    static std::string defaultName;
    // Either change can alter what a name resolves to, so all entries go. Names that resolve to
    // nothing are remembered too, as empty entries.
    if (generation != FontRegistry::generation || defaultName != FontRegistry::defaultFont) {
        cache.clear();
        generation = FontRegistry::generation;
        defaultName = FontRegistry::defaultFont;
    }
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, ResolveFontNow(name)).first;
    return it->second;
}

render::Font* FontFor(const TextFormat& fmt, int size) {
    auto& fonts = OpenFonts();
    auto file = ResolveFont(fmt.font);
    if (!file) {
        static bool warned = false;
        if (!warned) EngineLog::Warning("no font for UI texts (font \"" + fmt.font + "\")");
        warned = true;
        return nullptr;
    }
    size = std::clamp(size, 1, TextEngine::kMaxFontSize);
    FontKey key{file->path, file->faceIndex};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        std::string why;
        auto f = render::OpenFont(file->path, file->faceIndex, size, &why);
        if (!f) EngineLog::Warning("cannot open font " + file->path + ": " + why);
        it = fonts.emplace(key, OpenFont{std::move(f), size}).first;
    }
    OpenFont& open = it->second;
    if (open.font && open.size != size) {
        std::string why;
        if (!open.font->SetSize(size, &why)) {
            EngineLog::Warning("cannot size font " + file->path + " to " + std::to_string(size) + ": " + why);
            return nullptr;
        }
        open.size = size;
    }
    return open.font.get();
}

bool IsBreakable(const std::string& cp) {
    if (cp == " ") return true;
    // The byte is compared unsigned. 0xE2 leads the characters from U+2000, so general punctuation
    // counts too, while Latin, Greek and Cyrillic letters stay below it and do not break. The
    // string must not be empty; SplitCodePoints never yields an empty piece.
    return static_cast<unsigned char>(cp[0]) >= 0xE2;  // CJK and other wide scripts break anywhere
}

}  // namespace

bool TextEngine::HasFont(const TextFormat& fmt) { return FontFor(fmt, fmt.size) != nullptr; }

void TextEngine::CloseFonts() {
    OpenFonts().clear();
    LineWidths().clear();  // a face's address may be reused by the next one opened
}

int TextEngine::MeasureLine(const TextFormat& fmt, const std::string& utf8, int fontSize) {
    render::Font* f = FontFor(fmt, fontSize);
    if (!f || utf8.empty()) return 0;
    constexpr size_t kLongestRemembered = 64, kMostRemembered = 8192;
    if (utf8.size() > kLongestRemembered) return f->Measure(utf8);
    auto& widths = LineWidths();
    std::tuple<const render::Font*, int, std::string> key{f, fontSize, utf8};
    if (auto it = widths.find(key); it != widths.end()) return it->second;
    const int w = f->Measure(utf8);
    if (widths.size() >= kMostRemembered) widths.clear();
    widths.emplace(std::move(key), w);
    return w;
}

int TextEngine::LineHeight(const TextFormat& fmt, int fontSize) {
    render::Font* f = FontFor(fmt, fontSize);
    return f ? f->LineHeight() : fontSize;
}

TextLayout TextEngine::Layout(const TextFormat& fmt, const std::string& utf8, int fontSize, float maxWidth, bool wrap,
                              bool ellipsis, bool singleLine) {
    TextLayout out;
    out.fontSize = fontSize;
    out.lineHeight = LineHeight(fmt, fontSize);
    std::vector<std::string> paragraphs;
    if (singleLine) {
        std::string one = utf8;
        std::replace(one.begin(), one.end(), '\n', ' ');
        paragraphs.push_back(one);
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= utf8.size(); ++i)
            if (i == utf8.size() || utf8[i] == '\n') {
                std::string p = utf8.substr(start, i - start);
                if (!p.empty() && p.back() == '\r') p.pop_back();
                paragraphs.push_back(p);
                start = i + 1;
            }
    }
    const int limit = static_cast<int>(std::floor(maxWidth));
    std::vector<int> known;  // widths measured on the way (-1: not yet)
    for (const std::string& para : paragraphs) {
        auto cps = SplitCodePoints(para);
        size_t at = 0;
        if (cps.empty()) {
            out.lines.push_back("");
            known.push_back(0);
            continue;
        }
        if (!wrap || limit <= 0 || singleLine) {
            out.lines.push_back(para);
            known.push_back(-1);
            continue;
        }
        while (at < cps.size()) {
            // A window of the rest, doubled until it no longer fits or holds all of it: measuring the
            // whole rest for every line made a long paragraph cost its length squared.
            size_t end = at;
            int w = 0;
            for (size_t window = 4;; window *= 2) {
                end = std::min(cps.size(), at + window);
                w = MeasureLine(fmt, Join(cps, at, end), fontSize);
                if (w > limit || end == cps.size()) break;
            }
            if (w <= limit) {
                out.lines.push_back(Join(cps, at, end));
                known.push_back(w);
                break;
            }
            // The longest prefix that fits, backed off to a break opportunity.
            size_t lo = at + 1, hi = end, fit = at + 1;
            while (lo <= hi) {
                const size_t mid = (lo + hi) / 2;
                if (MeasureLine(fmt, Join(cps, at, mid), fontSize) <= limit) {
                    fit = mid;
                    lo = mid + 1;
                } else {
                    if (mid == 0) break;
                    hi = mid - 1;
                }
            }
            size_t cut = fit;
            if (cut < cps.size() && !IsBreakable(cps[cut]) && !IsBreakable(cps[cut - 1])) {
                for (size_t k = fit; k > at + 1; --k)
                    if (IsBreakable(cps[k - 1]) || IsBreakable(cps[k])) {
                        cut = k;
                        break;
                    }
            }
            std::string line = Join(cps, at, cut);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.lines.push_back(line);
            known.push_back(-1);
            at = cut;
            while (at < cps.size() && cps[at] == " ") ++at;
        }
    }
    if (ellipsis && limit > 0) {
        static const std::string dots = "\xE2\x80\xA6";  // …
        for (auto& line : out.lines) {
            if (MeasureLine(fmt, line, fontSize) <= limit) continue;
            // The longest prefix that fits with the dots (searched: a long line cut one character at
            // a time cost its length squared).
            auto cps = SplitCodePoints(line);
            size_t lo = 0, hi = cps.size();
            while (lo < hi) {
                const size_t mid = (lo + hi + 1) / 2;
                if (MeasureLine(fmt, Join(cps, 0, mid) + dots, fontSize) <= limit)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            line = Join(cps, 0, lo) + dots;
            known[static_cast<size_t>(&line - out.lines.data())] = -1;
        }
    }
    for (size_t i = 0; i < out.lines.size(); ++i) {
        const std::string& line = out.lines[i];
        out.lineWidths.push_back(known[i] >= 0 ? known[i] : MeasureLine(fmt, line, fontSize));
        out.width = std::max(out.width, out.lineWidths.back());
    }
    const int n = static_cast<int>(out.lines.size());
    out.height = n * out.lineHeight + std::max(0, n - 1) * fmt.lineSpacing;
    return out;
}

namespace {

// The part of a line, `x0` from the surface's left edge, that can show on a surface `width` wide:
// whole code points, from the last that starts before the edge to the first that ends past the other;
// x0 moves to where that part starts.
std::string VisiblePart(const TextFormat& fmt, int fontSize, const std::string& line, int lineWidth, int& x0,
                        int width) {
    if (x0 >= 0 && x0 + lineWidth <= width) return line;
    const auto cps = SplitCodePoints(line);
    auto prefix = [&](size_t n) { return TextEngine::MeasureLine(fmt, Join(cps, 0, n), fontSize); };
    // first: the most code points that end at or before the left edge
    size_t lo = 0, hi = cps.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (x0 + prefix(mid) <= 0)
            lo = mid;
        else
            hi = mid - 1;
    }
    const size_t first = lo;
    // end: the fewest code points that reach the right edge
    lo = first, hi = cps.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (x0 + prefix(mid) >= width)
            hi = mid;
        else
            lo = mid + 1;
    }
    const size_t end = std::min(cps.size(), lo + 1);
    x0 += first > 0 ? prefix(first) : 0;
    return Join(cps, first, end);
}

}  // namespace

std::shared_ptr<render::Image> TextEngine::Rasterise(const TextFormat& fmt, const TextLayout& layout, int boxWidth,
                                                     int boxHeight, float scale) {
    auto img = std::make_shared<render::Image>();
    // At another scale the lines are measured again at the scaled size: glyph widths do not scale
    // exactly, and the image must hold what the font draws. Only the lines drawn are measured, unless
    // the text has no box and its width is the widest line's.
    const bool scaled = scale != 1;
    const int fontSize = scaled ? std::max(1, static_cast<int>(std::lround(layout.fontSize * scale))) : layout.fontSize;
    std::vector<int> widths = layout.lineWidths;
    int width = layout.width, lineHeight = layout.lineHeight, spacing = fmt.lineSpacing;
    const int n = static_cast<int>(layout.lines.size());
    if (scaled) {
        lineHeight = LineHeight(fmt, fontSize);
        spacing = static_cast<int>(std::lround(fmt.lineSpacing * scale));
        boxWidth = static_cast<int>(std::lround(boxWidth * scale));
        boxHeight = static_cast<int>(std::lround(boxHeight * scale));
        if (boxWidth <= 0) {
            width = 0;
            for (size_t i = 0; i < layout.lines.size(); ++i)
                width = std::max(width, widths[i] = MeasureLine(fmt, layout.lines[i], fontSize));
        }
    }
    const int height = scaled ? n * lineHeight + std::max(0, n - 1) * spacing : layout.height;
    // The surface is the box (what lies outside it does not show), else the text itself.
    int top = 0;  // where the first line lies on the surface
    img->width = boxWidth > 0 ? boxWidth : width;
    img->height = height;
    if (boxHeight > 0 && height > boxHeight) {
        img->height = boxHeight;
        if (fmt.valign == VertAlignType::Middle)
            top = static_cast<int>(std::floor((boxHeight - height) / 2.0));
        else if (fmt.valign == VertAlignType::Bottom)
            top = boxHeight - height;
    }
    img->width = std::min(img->width, kMaxSurfaceSide);
    img->height = std::min({img->height, kMaxSurfaceSide, kMaxSurfacePixels / std::max(1, img->width)});
    if (img->width <= 0 || img->height <= 0) return img;
    img->rgba.assign(static_cast<size_t>(img->width) * img->height * 4, 0);
    render::Font* f = FontFor(fmt, fontSize);
    if (!f) return img;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const int y0 = top + static_cast<int>(i) * (lineHeight + spacing);
        if (y0 >= img->height) break;
        if (layout.lines[i].empty() || y0 + lineHeight <= 0) continue;
        if (scaled && boxWidth > 0) widths[i] = MeasureLine(fmt, layout.lines[i], fontSize);
        int x0 = 0;
        if (fmt.align == AlignType::Center) x0 = (img->width - widths[i]) / 2;
        if (fmt.align == AlignType::Right) x0 = img->width - widths[i];
        const std::string shown = VisiblePart(fmt, fontSize, layout.lines[i], widths[i], x0, img->width);
        if (shown.empty()) continue;
        const render::Coverage line = f->Draw(shown);
        for (int y = std::max(0, -y0); y < line.height && y0 + y < img->height; ++y) {
            const uint8_t* src = line.alpha.data() + static_cast<size_t>(y) * line.width;
            for (int x = 0; x < line.width; ++x) {
                const int dx = x0 + x;
                if (dx < 0 || dx >= img->width) continue;
                uint8_t* d = &img->rgba[(static_cast<size_t>(y0 + y) * img->width + dx) * 4];
                const uint8_t a = src[x];
                if (a > d[3]) {
                    d[0] = d[1] = d[2] = 255;
                    d[3] = a;
                }
            }
        }
    }
    return img;
}

// --- UIText

void UIText::SetText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    MarkDirty();
    UpdateLayout();
}

void UIText::SetTextFormat(const TextFormat& f) {
    const bool relayout = f.font != format_.font || f.size != format_.size || f.lineSpacing != format_.lineSpacing ||
                          f.align != format_.align;
    format_ = f;
    if (relayout) {
        MarkDirty();
        UpdateLayout();
    }
}

void UIText::SetFontSize(int size) {
    TextFormat f = format_;
    f.size = size;
    SetTextFormat(f);
}
void UIText::SetFont(const std::string& font) {
    TextFormat f = format_;
    f.font = font;
    SetTextFormat(f);
}
void UIText::SetAlign(AlignType a) {
    TextFormat f = format_;
    f.align = a;
    SetTextFormat(f);
}
void UIText::SetVerticalAlign(VertAlignType a) { format_.valign = a; }
void UIText::SetAutoSize(AutoSizeType a) {
    autoSize_ = a;
    MarkDirty();
    UpdateLayout();
}
void UIText::SetSingleLine(bool s) {
    singleLine_ = s;
    MarkDirty();
    UpdateLayout();
}
void UIText::SetEllipsis(bool e) {
    ellipsis_ = e;
    MarkDirty();
    UpdateLayout();
}

glm::vec2 UIText::textSize() {
    UpdateLayout();
    return {static_cast<float>(layout_.width), static_cast<float>(layout_.height)};
}

const TextLayout& UIText::layout() {
    UpdateLayout();
    return layout_;
}

void UIText::OnSizeChanged(float, float) {
    // UpdateLayout resizes the object itself; without this guard its own SetSize would mark the
    // fresh layout dirty again.
    if (resizing_) return;
    if (autoSize_ != AutoSizeType::Both) MarkDirty();
}

void UIText::UpdateLayout() {
    if (!layoutDirty_ || deferLayout_) return;
    layoutDirty_ = false;
    imageDirty_ = true;
    const TextFormat fmt = DisplayFormat();
    const std::string shown = DisplayText();
    const bool wrap = !singleLine_ && autoSize_ != AutoSizeType::Both;
    const float maxW = autoSize_ == AutoSizeType::Both ? 0 : size_.x;
    layout_ =
        TextEngine::Layout(fmt, shown, fmt.size, maxW, wrap, ellipsis_ && autoSize_ != AutoSizeType::Both, singleLine_);
    if (autoSize_ == AutoSizeType::Shrink) {
        int s = fmt.size;
        // Each step takes off a tenth, at least 1: 40, 36, 33, 30 and so on, down to 6. At 6 the
        // loop ends even if the text still does not fit. The size reached is kept in
        // layout_.fontSize, which Rasterise and the caret measuring use instead of the format's
        // size.
        while (s > 6 && (layout_.width > size_.x || layout_.height > size_.y)) {
            s = std::max(6, s - std::max(1, s / 10));
            layout_ = TextEngine::Layout(fmt, shown, s, maxW, wrap, ellipsis_, singleLine_);
        }
    }
    resizing_ = true;
    if (autoSize_ == AutoSizeType::Both) SetSize(static_cast<float>(layout_.width), static_cast<float>(layout_.height));
    if (autoSize_ == AutoSizeType::Height) SetSize(size_.x, static_cast<float>(layout_.height));
    resizing_ = false;
}

void UIText::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    UpdateLayout();
    if (layout_.lines.empty() || layout_.width <= 0) return;
    // Rasterised at the pixels the text covers on the target: the stage's scale and every scale above
    // the text (`m` holds both), so a scaled stage or component shows crisp text. Again when that
    // changes by a fifth or more, so that a scale tween does not rasterise every frame.
    const float covered = std::max(glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1])));
    const float wanted = covered > 0 ? covered : (dc.pixelScale > 0 ? dc.pixelScale : 1);
    const bool rescaled = !(std::abs(wanted / std::max(imageWanted_, 1e-6f) - 1) < 0.2f);
    if (imageDirty_ || !image_ || rescaled) {
        const int box = autoSize_ == AutoSizeType::Both ? 0 : static_cast<int>(size_.x);
        const bool fixedHeight = autoSize_ == AutoSizeType::None || autoSize_ == AutoSizeType::Shrink;
        const int boxHeight = fixedHeight ? static_cast<int>(size_.y) : 0;
        float scale = wanted;
        if (scale > 1) {
            // The side of what is rasterised: the box, or the text where it has none.
            const int shownHeight = boxHeight > 0 ? std::min(layout_.height, boxHeight) : layout_.height;
            const float side = static_cast<float>(std::max({1, box > 0 ? box : layout_.width, shownHeight}));
            scale = std::min({scale, std::max(1.0f, TextEngine::kMaxSurfaceSide / side),
                              std::max(1.0f, static_cast<float>(TextEngine::kMaxFontSize) /
                                                 static_cast<float>(std::max(1, layout_.fontSize)))});
        }
        if (!image_) image_ = std::make_shared<UiImage>();
        image_->pixels = TextEngine::Rasterise(DisplayFormat(), layout_, box, boxHeight, scale);
        ++image_->version;
        imageScale_ = scale;
        imageWanted_ = wanted;
        imageDirty_ = false;
    }
    const float w = static_cast<float>(image_->pixels->width) / imageScale_,
                h = static_cast<float>(image_->pixels->height) / imageScale_;
    float y = 0;
    if (format_.valign == VertAlignType::Middle) y = std::floor((size_.y - h) / 2);
    if (format_.valign == VertAlignType::Bottom) y = size_.y - h;
    glm::vec4 c = ToVec4(DisplayFormat().color);
    c.a *= alpha;
    if (grayed_) c = GrayedColor(c);
    dc.DrawText(m, *image_, {0, y, w, h}, c);
}

// --- UIInput

UIInput::UIInput() : UIText(ObjectType::Input) {
    autoSize_ = AutoSizeType::None;
    singleLine_ = true;
    touchable_ = true;
}

void UIInput::SetText(const std::string& t) {
    std::string v = t;
    if (maxLength > 0 && CodePointCount(v) > maxLength) {
        auto cps = SplitCodePoints(v);
        v = Join(cps, 0, static_cast<size_t>(maxLength));
    }
    // Setting the text from code raises no Changed event; that comes from ReplaceSelection.
    UIText::SetText(v);
    caret_ = selStart_ = selEnd_ = CodePointCount(text_);  // typing goes on at the end
}

void UIInput::SetCaretPosition(int pos) {
    caret_ = std::clamp(pos, 0, CodePointCount(text_));
    selStart_ = selEnd_ = caret_;
}

// A negative length selects to the end. Start 2 and length 5 in a text of 4 characters give 2 to
// 4.
void UIInput::SetSelection(int start, int length) {
    const int n = CodePointCount(text_);
    selStart_ = std::clamp(start, 0, n);
    selEnd_ = length < 0 ? n : std::clamp(start + length, 0, n);
    caret_ = selEnd_;
}

std::string UIInput::selectedText() const {
    auto cps = SplitCodePoints(text_);
    return Join(cps, std::min(selStart_, selEnd_), std::max(selStart_, selEnd_));
}

std::string UIInput::Filtered(const std::string& utf8) const {
    std::string out;
    static std::map<std::string, std::regex> compiled;
    const std::regex* re = nullptr;
    if (!restrict.empty()) {
        auto it = compiled.find(restrict);
        if (it == compiled.end()) {
            try {
                it = compiled.emplace(restrict, std::regex(restrict)).first;
            } catch (const std::regex_error&) {
                EngineLog::Warning("text input " + name +
                                   ": restrict pattern is not a regular expression: " + restrict);
                return utf8;
            }
        }
        re = &it->second;
    }
    for (auto& cp : SplitCodePoints(utf8)) {
        if (cp == "\r" || (cp == "\n" && singleLine_)) continue;
        // The pattern has to match one whole character, not the text: "[0-9]" turns "a1b2" into
        // "12".
        if (re && !std::regex_match(cp, *re)) continue;
        out += cp;
    }
    return out;
}

void UIInput::ReplaceSelection(const std::string& utf8) {
    auto cps = SplitCodePoints(text_);
    const int a = std::min(selStart_, selEnd_), b = std::max(selStart_, selEnd_);
    std::string add = Filtered(utf8);
    if (maxLength > 0) {
        // The selected characters make room: with a limit of 10, 8 characters and 3 of them
        // selected, 5 more fit. Room can be negative when the limit was lowered below the current
        // length; then nothing is added.
        const int room = maxLength - (static_cast<int>(cps.size()) - (b - a));
        auto addCps = SplitCodePoints(add);
        if (room < static_cast<int>(addCps.size())) add = Join(addCps, 0, static_cast<size_t>(std::max(0, room)));
    }
    const std::string before = text_;
    text_ = Join(cps, 0, a) + add + Join(cps, b, cps.size());
    caret_ = selStart_ = selEnd_ = a + CodePointCount(add);
    // The caret and selection are already final here, so a Changed handler sees a consistent
    // state. An edit that leaves the text as it was raises no event.
    if (text_ != before) {
        MarkDirty();
        UpdateLayout();
        DispatchEvent(EventType::Changed);
    }
}

void UIInput::OnFocusIn() {
    focused_ = true;
    blink_ = 0;
    caret_ = selStart_ = selEnd_ = CodePointCount(text_);
    MarkDirty();
}

void UIInput::OnFocusOut() {
    focused_ = false;
    composition_.clear();
    compositionCursor_ = 0;
    MarkDirty();
}

void UIInput::OnTypedText(const std::string& utf8) {
    if (!editable) return;
    // Committed text replaces the composition it came from.
    if (!composition_.empty()) {
        composition_.clear();
        compositionCursor_ = 0;
        // Needed here because ReplaceSelection marks the layout only when text_ changes: if the
        // filter refuses the committed text, the composition must still disappear.
        MarkDirty();
    }
    ReplaceSelection(utf8);
}

// The composition is kept apart from text_ and raises no Changed event; only ShownCodePoints puts
// the two together for display. Ignored without focus, as OnFocusOut drops the composition.
void UIInput::SetComposition(const std::string& utf8, int cursor) {
    if (!editable || !focused_) return;
    if (utf8 == composition_ && cursor == compositionCursor_) return;
    composition_ = utf8;
    compositionCursor_ = std::clamp(cursor, 0, CodePointCount(composition_));
    blink_ = 0;
    MarkDirty();
    UpdateLayout();
}

// One entry per shown character, with a password as one asterisk each, so indices into text_ also
// fit the mask. The composition goes in at the caret: "abc" with the caret at 2 and "xy" composed
// gives "abxyc".
std::vector<std::string> UIInput::ShownCodePoints() const {
    std::vector<std::string> cps =
        password ? std::vector<std::string>(static_cast<size_t>(CodePointCount(text_)), "*") : SplitCodePoints(text_);
    if (!composition_.empty()) {
        auto add = password ? std::vector<std::string>(static_cast<size_t>(CodePointCount(composition_)), "*")
                            : SplitCodePoints(composition_);
        const size_t at = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(cps.size())));
        cps.insert(cps.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
    }
    return cps;
}

// Where a line of the given width starts across the box, as the text is rasterised.
float UIInput::LineX(float lineWidth) const {
    // Must equal the image width that Rasterise uses, or the caret and selection drift off the
    // glyphs in centred and right-aligned inputs.
    const float box = std::max(static_cast<float>(layout_.width), std::floor(size_.x));
    if (format_.align == AlignType::Center) return std::floor((box - lineWidth) / 2);
    if (format_.align == AlignType::Right) return box - lineWidth;
    return 0;
}

float UIInput::LineY() const {
    const float lh = static_cast<float>(layout_.lineHeight);
    if (format_.valign == VertAlignType::Middle) return std::floor((size_.y - lh) / 2);
    if (format_.valign == VertAlignType::Bottom) return size_.y - lh;
    return 0;
}

Rect UIInput::CaretRect() {
    UpdateLayout();
    return {XAt(ShownCodePoints(), caret_ + compositionCursor_), LineY(), 2, static_cast<float>(layout_.lineHeight)};
}

// Measures the whole prefix instead of adding up character widths, so kerning is included. It
// reads layout_ without refreshing it: callers run UpdateLayout first.
float UIInput::XAt(const std::vector<std::string>& cps, int index) const {
    const TextFormat f = DisplayFormat();
    const float lineWidth = layout_.lineWidths.empty() ? 0.0f : static_cast<float>(layout_.lineWidths.front());
    const size_t n = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(cps.size())));
    return LineX(lineWidth) + static_cast<float>(TextEngine::MeasureLine(f, Join(cps, 0, n), layout_.fontSize));
}

int UIInput::CaretIndexAt(float localX) {
    UpdateLayout();
    // Measured on the text itself: the composition is not part of it.
    const std::vector<std::string> cps =
        password ? std::vector<std::string>(static_cast<size_t>(CodePointCount(text_)), "*") : SplitCodePoints(text_);
    const int n = static_cast<int>(cps.size());
    // The boundary nearest to x: past a character's middle the caret goes after it.
    int best = 0;
    float prev = XAt(cps, 0);
    // With boundaries at 0, 20 and 40, an x of 29 passes the middle at 10 but not the one at 30,
    // so the caret goes to 1.
    for (int i = 1; i <= n; ++i) {
        const float x = XAt(cps, i);
        if (localX >= (prev + x) / 2) best = i;
        prev = x;
    }
    return best;
}

// Without extend the anchor selStart_ moves along and the selection empties; with it the anchor
// stays and the selection reaches to the point. Ignored while composing, when the shown characters
// no longer match the indices of text_.
void UIInput::PlaceCaret(glm::vec2 local, bool extend) {
    if (!editable || !composition_.empty()) return;
    const int i = CaretIndexAt(local.x);
    if (!extend) selStart_ = i;
    selEnd_ = caret_ = i;
    blink_ = 0;
}

bool UIInput::OnKey(int keyCode, bool shift) {
    if (!editable) return false;
    // While the input method composes, editing keys are its own.
    if (!composition_.empty()) return keyCode != render::key::Tab && keyCode != render::key::Escape;
    const int n = CodePointCount(text_);
    auto move = [&](int to) {
        to = std::clamp(to, 0, n);
        if (shift) {
            selEnd_ = to;
        } else {
            selStart_ = selEnd_ = to;
        }
        caret_ = to;
        blink_ = 0;
    };
    switch (keyCode) {
        case render::key::Backspace:
            if (selStart_ == selEnd_ && caret_ > 0) selStart_ = caret_ - 1, selEnd_ = caret_;
            ReplaceSelection("");
            return true;
        case render::key::Delete:
            if (selStart_ == selEnd_ && caret_ < n) selStart_ = caret_, selEnd_ = caret_ + 1;
            ReplaceSelection("");
            return true;
        case render::key::Left: move(caret_ - 1); return true;
        case render::key::Right: move(caret_ + 1); return true;
        case render::key::Home: move(0); return true;
        case render::key::End: move(n); return true;
        case render::key::Return:
        case render::key::KeypadEnter:
            if (singleLine_) {
                DispatchEvent(EventType::Submit);
            } else {
                ReplaceSelection("\n");
            }
            return true;
        default: return false;
    }
}

std::string UIInput::DisplayText() const {
    // DisplayFormat tests the same condition for the colour; the two have to change together.
    if (text_.empty() && !focused_) return promptText;
    if (password || !composition_.empty()) {
        const auto cps = ShownCodePoints();
        return Join(cps, 0, cps.size());
    }
    return text_;
}

TextFormat UIInput::DisplayFormat() const {
    TextFormat f = format_;
    if (text_.empty() && !focused_) f.color = promptColor;
    return f;
}

UIObject* UIInput::HitTest(glm::vec2 local) { return UIObject::HitTest(local); }

void UIInput::Tick(float dt) {
    if (focused_) blink_ += dt;
}

void UIInput::Draw(DrawContext& dc, const glm::mat3& m, float alpha) {
    UpdateLayout();
    if (focused_) {
        // Selection, composition and caret on the first line (inputs are mostly single-line).
        const auto cps = ShownCodePoints();
        const float lh = static_cast<float>(layout_.lineHeight);
        float y = 0;
        if (format_.valign == VertAlignType::Middle) y = std::floor((size_.y - lh) / 2);
        if (format_.valign == VertAlignType::Bottom) y = size_.y - lh;
        const int composing = CodePointCount(composition_);
        // Drawn before the text so that the glyphs lie on top. It is skipped while composing,
        // because the inserted characters shift everything after the caret.
        if (selStart_ != selEnd_ && composing == 0) {
            const float a = XAt(cps, std::min(selStart_, selEnd_)), b = XAt(cps, std::max(selStart_, selEnd_));
            dc.FillRect(m, {a, y, b - a, lh}, {0.3f, 0.5f, 1.0f, 0.4f * alpha});
        }
        UIText::Draw(dc, m, alpha);
        glm::vec4 c = ToVec4(format_.color);
        c.a *= alpha;
        if (composing > 0) {
            const float a = XAt(cps, caret_), b = XAt(cps, caret_ + composing);
            dc.FillRect(m, {a, y + lh - 2, b - a, 1}, c);
        }
        // Shown in the first half of each second: at 1.3 it is visible, at 1.7 not. Resetting
        // blink_ to 0, as focus and the caret keys do, therefore shows it at once.
        if (std::fmod(blink_, 1.0f) < 0.5f) dc.FillRect(m, {XAt(cps, caret_ + compositionCursor_), y, 2, lh}, c);
        return;
    }
    UIText::Draw(dc, m, alpha);
}

}  // namespace platform::ui
