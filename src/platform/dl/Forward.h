// Forwarders for the lazily opened libraries: one line per function instead of a hand-written body.
//
//   LARKMOOR_DL_FORWARD(Resolver, int, SDL_RenderClear, (SDL_Renderer* r), (r), -1)
//
// defines `int SDL_RenderClear(SDL_Renderer* r)` that resolves the symbol through
// `Resolver<decltype(&SDL_RenderClear)>("SDL_RenderClear")` on its first call, then passes every call
// on; `fallback` is returned when the library or the symbol is missing. The function's declaration
// comes from the library's own header, so a signature that differs from it does not compile.
#pragma once

// `params` and `args` are parenthesised lists themselves.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define LARKMOOR_DL_FORWARD(resolver, ret, name, params, args, fallback) \
    ret name params {                                                    \
        static auto* f = resolver<decltype(&name)>(#name);               \
        if (!f) return fallback;                                         \
        return f args;                                                   \
    }

#define LARKMOOR_DL_FORWARD_VOID(resolver, name, params, args) \
    void name params {                                         \
        static auto* f = resolver<decltype(&name)>(#name);     \
        if (f) f args;                                         \
    }
// NOLINTEND(bugprone-macro-parentheses)
