// Fonts through SDL2_ttf: the desktop build's text rasteriser.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "platform/render/Font.h"

namespace platform::render {

namespace {

// SDL_ttf stays initialised while any font is open: it shuts down after the last one closes, whenever
// that is (fonts are cached in statics that end at exit).
struct TtfSession {
    TtfSession() = default;
    TtfSession(const TtfSession&) = delete;
    TtfSession& operator=(const TtfSession&) = delete;
    ~TtfSession() { TTF_Quit(); }
};

std::shared_ptr<TtfSession> Session(std::string* why) {
    static std::weak_ptr<TtfSession> current;
    if (auto s = current.lock()) return s;
    if (TTF_Init() != 0) {
        if (why) *why = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    auto s = std::make_shared<TtfSession>();
    current = s;
    return s;
}

class SdlFont : public Font {
public:
    SdlFont(std::shared_ptr<TtfSession> session, TTF_Font* font) : session_(std::move(session)), font_(font) {}
    ~SdlFont() override { TTF_CloseFont(font_); }

    bool SetSize(int size, std::string* why) override {
        if (TTF_SetFontSize(font_, size) == 0) return true;
        if (why) *why = TTF_GetError();
        return false;
    }

    int Measure(const std::string& utf8) override {
        int w = 0, h = 0;
        return TTF_SizeUTF8(font_, utf8.c_str(), &w, &h) == 0 ? w : 0;
    }

    int LineHeight() override { return TTF_FontHeight(font_); }

    Coverage Draw(const std::string& utf8) override {
        Coverage out;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return out;
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb != s) SDL_FreeSurface(s);
        if (!argb) return out;
        out.width = argb->w;
        out.height = argb->h;
        out.alpha.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
            uint8_t* to = out.alpha.data() + static_cast<size_t>(y) * argb->w;
            for (int x = 0; x < argb->w; ++x) {
                uint32_t px;
                std::memcpy(&px, row + static_cast<size_t>(x) * 4, 4);
                to[x] = static_cast<uint8_t>(px >> 24);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        return out;
    }

private:
    std::shared_ptr<TtfSession> session_;  // outlives the font: closed first, then SDL_ttf
    TTF_Font* font_;
};

}  // namespace

std::string FontsUnavailable() { return ""; }

std::unique_ptr<Font> OpenFont(const std::string& path, int faceIndex, int size, std::string* why) {
    auto session = Session(why);
    if (!session) return nullptr;
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), size, faceIndex);
    if (!f) {
        if (why) *why = TTF_GetError();
        return nullptr;
    }
    return std::make_unique<SdlFont>(std::move(session), f);
}

}  // namespace platform::render
