// The engine's own asset types: textures, materials and sprites, which renderers draw and bundles
// load. Destroy frees what an asset holds and marks it gone.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace render {
class Texture;
}

// Base of the assets below. Destroy frees what the asset holds and marks it gone.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
    bool destroyed() const { return destroyed_; }
    virtual void Destroy() { destroyed_ = true; }

private:
    bool destroyed_ = false;
};

enum class TextureFormat { RGBA32 = 4, RGB24 = 3 };

// RGBA, 8 bits per channel, rows from the top. An RGB24 texture keeps its alpha at 255.
class Texture2D : public Asset {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    TextureFormat format = TextureFormat::RGBA32;
    void Destroy() override;

    // A texture of the size, transparent black (RGB24: opaque black).
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    // Marks the pixels as changed: the renderer uploads them again before the next draw.
    void Apply() { ++revision; }
    uint64_t revision = 0;
    // The renderer's copy of the pixels and which renderer and revision it holds (the scene
    // renderer keeps these).
    std::shared_ptr<render::Texture> gpuTexture;
    const void* gpuOwner = nullptr;
    uint64_t gpuRevision = 0;
    bool gpuOpaque = false;  // every pixel of the uploaded revision has alpha 255
};

class Material : public Asset {
public:
    std::string shader;
    glm::vec4 color{1.0f};
    std::shared_ptr<Texture2D> mainTexture;
    std::map<std::string, float> floats;
    void Destroy() override;
};

// A rectangle of a texture with its pivot. The rectangle's origin is the texture's top-left pixel
// (rows from the top, as the pixels are stored); the pivot is normalised, (0, 0) the rectangle's
// bottom-left corner, as sprites are placed in the scene.
struct Sprite {
    std::string name;
    glm::vec4 rect{0.0f};  // x, y, width, height in texture pixels
    glm::vec2 pivot{0.5f};
    std::shared_ptr<Texture2D> texture;  // set for sprites handed to renderers; atlases keep theirs
};

}  // namespace platform
