// Which quads of a camera's pass opaque quads drawn after them hide entirely. Such a quad changes no
// pixel of the result (each pixel it could touch is painted over later, opaquely), so the camera
// leaves it out: in a scene of layered opaque sprites (tiles over tiles) the rasteriser shades
// fewer pixels, which is where a software rasteriser spends its frame.
//
// The test is conservative. Cover is counted in pixels: those an opaque quad paints under every
// rasteriser the seam may have (a GPU paints the pixels whose centres are inside, after snapping the
// corners to a fraction of a pixel; the software renderer rounds the corners to whole pixels first),
// for quads whose edges run along the axes. A quad is hidden when every pixel any of them could paint
// for it is covered. Two quads that share an edge cover the pixels along it, as the rasterisers do.
// What draws between two quads in any other way (UI shown in the scene) ends the cover of the later
// ones for the earlier ones, since it may change what the later ones draw over (a clip).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/SceneRendering.h"

namespace platform {

enum class QuadState : uint8_t {
    NotAQuad,  // drawn another way: neither hides nor is hidden
    Drawn,
    Hidden,  // nothing to draw, or covered
};

// Turns Drawn into Hidden for each quad that the opaque quads drawn after it cover; `quads` and
// `states` are in drawing order (quads[i] means something where states[i] is Drawn), drawn inside
// `viewport` (target pixels).
void HideCoveredQuads(const std::vector<DrawQuad>& quads, std::vector<QuadState>& states,
                      const render::IntRect& viewport);

// The pixels of the viewport that opaque quads cover, a bit each, kept between passes on one thread.
// Pixel ranges are in target pixels, [x0, x1) x [y0, y1).
class CoverGrid {
public:
    // An empty grid over `area` (target pixels).
    void Reset(const render::IntRect& area);
    // Forgets all cover (what came before no longer counts).
    void Uncover();
    // Whether every pixel of the range is covered; those outside the area count as covered (nothing
    // is drawn there).
    bool Covered(int x0, int y0, int x1, int y1) const;
    void Cover(int x0, int y0, int x1, int y1);

private:
    render::IntRect area_;
    int words_ = 0;  // per row
    std::vector<uint64_t> bits_;
};

}  // namespace platform
