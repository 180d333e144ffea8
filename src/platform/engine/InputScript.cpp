// The input-script reader.
#include "platform/engine/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/fs/Files.h"
#include "platform/render/Keys.h"

namespace platform {
namespace {

// Reads a text script of timed input, one event per line as a frame number, an event name and its
// fields, into lists of events keyed by frame. Load fetches the file and hands its text to Parse,
// which checks and converts line by line and stops at the first bad one with an error naming file
// and line. Frame numbers may repeat but not go back, and a finger must be down before it moves or
// lifts. EventsAt then returns one frame's events in script order.
constexpr long kMaxFrame = 1L << 40;
constexpr int kMaxFinger = 31;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits off the next field; `rest` keeps what follows, blanks before it skipped.
std::string_view NextField(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && !IsBlank(rest[i])) ++i;
    std::string_view field = rest.substr(0, i);
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    // From "12 down 0" this returns "12" and leaves "down 0". With nothing left the field is
    // empty, which is how callers notice a missing one.
    rest.remove_prefix(i);
    return field;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Drops a comment: a `#` at the start of a field.
std::string_view StripComment(std::string_view s) {
    // "5 #note" is cut to "5 ", while the `#` inside "a#b" stays.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || IsBlank(s[i - 1]))) return s.substr(0, i);
    return s;
}

bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Checked before the loop below reads the following bytes, so a sequence cut off at the
        // line's end is refused.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) >> 6) != 0x2) return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

struct LineReader {
    const std::string& file;
    long line;

    [[noreturn]] void Fail(const std::string& reason) const {
        throw InputScriptError(file + ":" + std::to_string(line) + ": " + reason);
    }

    long Frame(std::string_view f) const {
        long v = 0;
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || p != f.data() + f.size() || f.empty() || f[0] == '-' || f[0] == '+')
            Fail("frame number expected, found \"" + std::string(f) + "\"");
        if (v < 1) Fail("frames count from 1");
        if (v > kMaxFrame) Fail("frame number too large");
        return v;
    }
    int Side(std::string_view f, const char* what) const {
        int v = 0;
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || p != f.data() + f.size() || f.empty() || v < 1 || v > InputScript::kMaxSize)
            Fail(std::string(what) + " must be a whole number from 1 to " + std::to_string(InputScript::kMaxSize) +
                 ", found \"" + std::string(f) + "\"");
        return v;
    }
    int Finger(std::string_view f) const {
        int v = 0;
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || p != f.data() + f.size() || f.empty())
            Fail("finger number expected, found \"" + std::string(f) + "\"");
        if (v < 0 || v > kMaxFinger) Fail("finger number must be 0 to " + std::to_string(kMaxFinger));
        return v;
    }
    // Numbers in the C locale's form, whatever the machine's locale.
    float Number(std::string_view f, const char* what) const {
        float v = 0;
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || p != f.data() + f.size() || f.empty() || !std::isfinite(v))
            Fail(std::string(what) + " must be a number, found \"" + std::string(f) + "\"");
        return v;
    }
};

// Characters (code points) of UTF-8 text.
int CodePoints(std::string_view s) {
    int n = 0;
    // Continuation bytes have the top bits 10 and are not counted: the bytes C3 A9 make one
    // character.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& fileName) {
    InputScript script;
    std::set<int> fingersDown;
    long lastFrame = 0;
    long lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (end == text.size() && raw.empty()) break;
        LineReader r{fileName, lineNo};
        if (!ValidUtf8(raw)) r.Fail("the line is not UTF-8 text");

        std::string_view rest = raw;
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        if (rest.empty() || rest.front() == '#') continue;
        if (rest.starts_with("size") && (rest.size() == 4 || IsBlank(rest[4]))) {
            if (script.size_ || script.count_ > 0) r.Fail("the size line comes once, before the first event");
            NextField(rest);
            std::string_view fields = TrimRight(StripComment(rest));
            std::string_view w = NextField(fields), h = NextField(fields);
            if (h.empty()) r.Fail("size needs a width and a height: size W H");
            if (!fields.empty()) r.Fail("unexpected \"" + std::string(fields) + "\" after the size");
            script.size_ = glm::ivec2(r.Side(w, "W"), r.Side(h, "H"));
            continue;
        }
        const long frame = r.Frame(NextField(rest));
        const std::string kind(NextField(rest));
        if (kind.empty() || kind[0] == '#') r.Fail("event expected after the frame number");
        if (frame < lastFrame)
            r.Fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));

        InputEvent ev;
        if (kind == "down" || kind == "move" || kind == "up") {
            std::string_view fields = TrimRight(StripComment(rest));
            std::string_view id = NextField(fields), x = NextField(fields), y = NextField(fields);
            if (y.empty()) r.Fail(kind + " needs a finger and a position: F " + kind + " ID X Y");
            if (!fields.empty()) r.Fail("unexpected \"" + std::string(fields) + "\" after the position");
            ev.id = r.Finger(id);
            ev.position = {r.Number(x, "X"), r.Number(y, "Y")};
            if (kind == "down") {
                if (!fingersDown.insert(ev.id).second) r.Fail("finger " + std::to_string(ev.id) + " is already down");
                ev.type = InputEventType::FingerDown;
            } else {
                if (!fingersDown.count(ev.id)) r.Fail("finger " + std::to_string(ev.id) + " is not down");
                if (kind == "up") fingersDown.erase(ev.id);
                ev.type = kind == "up" ? InputEventType::FingerUp : InputEventType::FingerMove;
            }
        } else if (kind == "resize") {
            std::string_view fields = TrimRight(StripComment(rest));
            std::string_view w = NextField(fields), h = NextField(fields);
            if (h.empty()) r.Fail("resize needs a width and a height: F resize W H");
            if (!fields.empty()) r.Fail("unexpected \"" + std::string(fields) + "\" after the size");
            if (!fingersDown.empty()) r.Fail("resize while a finger is down");
            ev.type = InputEventType::Resize;
            ev.position = glm::vec2(r.Side(w, "W"), r.Side(h, "H"));
        } else if (kind == "keydown" || kind == "keyup") {
            std::string name(TrimRight(rest));
            if (name.empty()) r.Fail(kind + " needs a key name: F " + kind + " NAME");
            const int key = render::KeyFromName(name);
            if (key == 0) r.Fail("unknown key name \"" + name + "\"");
            ev.type = kind == "keydown" ? InputEventType::KeyDown : InputEventType::KeyUp;
            ev.text = render::KeyName(key);  // the canonical spelling ("s" is "S")
        } else if (kind == "wheel") {
            std::string_view fields = TrimRight(StripComment(rest));
            std::string_view dx = NextField(fields), dy = NextField(fields);
            if (dy.empty()) r.Fail("wheel needs two steps: F wheel DX DY");
            if (!fields.empty()) r.Fail("unexpected \"" + std::string(fields) + "\" after the wheel steps");
            ev.type = InputEventType::Wheel;
            ev.wheel = {r.Number(dx, "DX"), r.Number(dy, "DY")};
        } else if (kind == "text") {
            std::string_view typed = raw.substr(raw.size() - rest.size());
            if (typed.empty()) r.Fail("text needs the typed text: F text REST");
            // A Windows line end is not part of the text.
            if (typed.back() == '\r') typed.remove_suffix(1);
            ev.type = InputEventType::Text;
            ev.text = std::string(typed);
        } else if (kind == "editing") {
            std::string_view composing = raw.substr(raw.size() - rest.size());
            if (!composing.empty() && composing.back() == '\r') composing.remove_suffix(1);
            ev.type = InputEventType::Editing;
            ev.text = std::string(composing);
            ev.editCursor = CodePoints(composing);
        } else {
            r.Fail("unknown event \"" + kind + "\" (down, move, up, keydown, keyup, wheel, text, editing)");
        }
        lastFrame = frame;
        script.frames_[frame].push_back(std::move(ev));
        ++script.count_;
    }
    return script;
}

InputScript InputScript::Load(const std::string& path) {
    std::string text;
    try {
        text = fs::ReadAll(path);
    } catch (const std::exception& e) {
        throw InputScriptError(path + ": cannot read the input script (" + e.what() + ")");
    }
    return Parse(text, path);
}

InputEvent InputScript::ToWindow(const InputEvent& event, const std::optional<glm::ivec2>& space, int width,
                                 int height, bool point) {
    if (!space || width <= 0 || height <= 0) return event;
    const float k = std::min(static_cast<float>(width) / static_cast<float>(space->x),
                             static_cast<float>(height) / static_cast<float>(space->y));
    // Whole pixels, as the stage's `fit` origin is.
    const glm::vec2 origin(std::floor((static_cast<float>(width) - static_cast<float>(space->x) * k) / 2),
                           std::floor((static_cast<float>(height) - static_cast<float>(space->y) * k) / 2));
    InputEvent out = event;
    out.position = (point ? origin : glm::vec2(0.0f)) + event.position * k;
    return out;
}

const std::vector<InputEvent>& InputScript::EventsAt(long frame) const {
    // Returned by reference for frames without events, so it has to outlive the call.
    static const std::vector<InputEvent> none;
    auto it = frames_.find(frame);
    return it == frames_.end() ? none : it->second;
}

}  // namespace platform
