// Texts and text inputs. Texts are UTF-8 (Chinese included), set in a font of the font registry at a
// size, coloured, aligned, sized by their content when asked, and cut with an ellipsis when they do not
// fit. Rasterising goes through the render layer's fonts (platform/render/Font.h) into an image that
// is only remade when the text changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DrawContext.h"
#include "platform/ui/UIObject.h"

namespace platform::ui {

struct TextFormat {
    std::string font;  // registered name; empty: the default font
    int size = 24;
    Color color{0, 0, 0, 1};
    AlignType align = AlignType::Left;
    VertAlignType valign = VertAlignType::Top;
    int lineSpacing = 3;
    bool operator==(const TextFormat&) const = default;
};

// Lines of a laid-out text.
struct TextLayout {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int lineHeight = 0;
    int width = 0, height = 0;  // of the whole text
    int fontSize = 0;           // the size used (smaller than asked when shrunk)
};

// Measuring and rasterising texts with the render layer's fonts.
class TextEngine {
public:
    // Width of one line in pixels; 0 without a usable font.
    static int MeasureLine(const TextFormat& fmt, const std::string& utf8, int fontSize);
    static int LineHeight(const TextFormat& fmt, int fontSize);
    // Wraps at `maxWidth` (0: no wrapping); cuts lines to `maxWidth` with "…" when `ellipsis`.
    static TextLayout Layout(const TextFormat& fmt, const std::string& utf8, int fontSize, float maxWidth, bool wrap,
                             bool ellipsis, bool singleLine);
    // White text on transparent (the colour is applied when drawing), aligned within `boxWidth`
    // (0: the text's own width). At a `scale` other than 1 the lines of `layout` are set at the font
    // size times `scale`, so the image has that many pixels per unit of the layout (and of the box).
    // Only what the box can show is rasterised: a text taller than a `boxHeight` above 0 is cut to it,
    // placed by `fmt.valign`; a line wider than the box is cut at its edges. The surface is clamped to
    // kMaxSurfaceSide a side and kMaxSurfacePixels in all, whatever the scale.
    static std::shared_ptr<render::Image> Rasterise(const TextFormat& fmt, const TextLayout& layout, int boxWidth,
                                                    int boxHeight = 0, float scale = 1);
    // What one text's surface may take (as images are bounded): a 400 x 400 text of 2,000 characters
    // at size 512 once rasterised its whole line, 5.4 GB. A text scaled past the side is drawn
    // stretched instead.
    static constexpr int kMaxSurfaceSide = 8192;
    static constexpr int kMaxSurfacePixels = 4096 * 4096;
    // Font sizes are set at 1 to this many pixels.
    static constexpr int kMaxFontSize = 512;
    // Whether a font file can be opened for the format (the default font when it names none).
    static bool HasFont(const TextFormat& fmt);
    static void CloseFonts();
};

class UIText : public UIObject {
public:
    UIText() : UIObject(ObjectType::Text) { touchable_ = false; }
    explicit UIText(ObjectType type) : UIObject(type) {}

    std::string text() const override { return text_; }
    void SetText(const std::string& t) override;
    Color color() const override { return format_.color; }
    void SetColor(const Color& c) override { format_.color = c; }
    const TextFormat& textFormat() const { return format_; }
    void SetTextFormat(const TextFormat& f);
    void SetFontSize(int size);
    void SetFont(const std::string& font);
    void SetAlign(AlignType a);
    void SetVerticalAlign(VertAlignType a);
    AutoSizeType autoSize() const { return autoSize_; }
    void SetAutoSize(AutoSizeType a);
    bool singleLine() const { return singleLine_; }
    void SetSingleLine(bool s);
    bool ellipsis() const { return ellipsis_; }
    void SetEllipsis(bool e);
    // Size of the laid-out text.
    glm::vec2 textSize();
    // Settings made between these lay the text out once, at the end (building from a package).
    void BeginUpdate() { deferLayout_ = true; }
    void EndUpdate() {
        deferLayout_ = false;
        UpdateLayout();
    }
    const TextLayout& layout();

    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;

protected:
    void OnSizeChanged(float dw, float dh) override;
    void MarkDirty() { layoutDirty_ = true; }
    // The text as shown (inputs show the prompt or password dots).
    virtual std::string DisplayText() const { return text_; }
    virtual TextFormat DisplayFormat() const { return format_; }
    void UpdateLayout();

    std::string text_;
    TextFormat format_;
    AutoSizeType autoSize_ = AutoSizeType::Both;
    bool singleLine_ = false, ellipsis_ = false;
    bool layoutDirty_ = true, resizing_ = false, deferLayout_ = false;
    TextLayout layout_;
    std::shared_ptr<UiImage> image_;
    float imageScale_ = 1;   // pixels per unit the image was rasterised at
    float imageWanted_ = 1;  // the target's pixels per unit it was rasterised for
    bool imageDirty_ = true;
};

// A one-line or multi-line input: caret, selection, maximum length, a restrict pattern (a regular
// expression each typed character must match), password mode, a prompt while empty.
class UIInput : public UIText {
public:
    UIInput();
    // The text shown while the input is empty; setting it lays the input out again.
    void SetPromptText(std::string text) {
        promptText = std::move(text);
        MarkDirty();
    }
    std::string promptText;
    Color promptColor{0.6f, 0.6f, 0.6f, 1};
    int maxLength = 0;     // characters; 0: unlimited
    std::string restrict;  // e.g. "[0-9|]"; empty: anything
    bool password = false;
    bool editable = true;

    void SetText(const std::string& t) override;
    // Caret and selection in characters (code points).
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int pos);
    void SetSelection(int start, int length);
    std::string selectedText() const;
    void ReplaceSelection(const std::string& utf8);
    bool focused() const { return focused_; }

    // Puts the caret at the character boundary nearest to a local point (the text's first line); with
    // `extend`, selects from where the selection started to there (a drag).
    void PlaceCaret(glm::vec2 local, bool extend);
    // Caret index nearest to a local x.
    int CaretIndexAt(float localX);
    // An input method's composition, shown at the caret (underlined) until it is committed as typed
    // text or ends empty; `cursor` in characters of the composition.
    void SetComposition(const std::string& utf8, int cursor);
    const std::string& composition() const { return composition_; }
    // Where the caret is drawn (local pixels), inside the composition while composing.
    Rect CaretRect();

    // Input from the stage while focused.
    void OnFocusIn();
    void OnFocusOut();
    void OnTypedText(const std::string& utf8);
    // Editing keys (backspace, delete, arrows, home, end, return); returns whether it used the key.
    bool OnKey(int keyCode, bool shift);

    UIObject* HitTest(glm::vec2 local) override;
    void Tick(float dt) override;
    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;

protected:
    std::string DisplayText() const override;
    TextFormat DisplayFormat() const override;

private:
    std::string Filtered(const std::string& utf8) const;
    // The shown text (password stars) with the composition at the caret, and where the text starts
    // across (alignment).
    std::vector<std::string> ShownCodePoints() const;
    float LineX(float lineWidth) const;
    float LineY() const;
    float XAt(const std::vector<std::string>& cps, int index) const;
    std::string composition_;
    int compositionCursor_ = 0;
    int caret_ = 0, selStart_ = 0, selEnd_ = 0;
    bool focused_ = false;
    float blink_ = 0;
};

// UTF-8 helpers.
std::vector<std::string> SplitCodePoints(const std::string& utf8);
int CodePointCount(const std::string& utf8);

}  // namespace platform::ui
