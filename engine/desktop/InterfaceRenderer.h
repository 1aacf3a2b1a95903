#pragma once
// Draws the interface over the 3D picture from the interface's draw list (UI::BuildDrawList),
// the same back-to-front order the pointer's hit testing uses. Quads that share a texture and a
// clip rectangle go to the GPU in one draw call.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

class GpuCache;
class ShaderLibrary;
class Texture;
struct UiDrawList;

class InterfaceRenderer {
public:
    InterfaceRenderer(GpuCache& cache, ShaderLibrary& shaders) : gpu(cache), library(shaders) {}
    ~InterfaceRenderer();
    InterfaceRenderer(const InterfaceRenderer&) = delete;

    bool Init();
    void Release();
    // Draws into the bound framebuffer of the given size.
    void Render(int width, int height);
    // Draws a list built by the caller (who may have compared it with the last one).
    void Render(const UiDrawList& list, int width, int height);

    int drawCalls() const { return calls; }
    int quadCount() const { return quads; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    void Quad(const UiRect& r, const UiRect& uv, const Color& c);
    void Use(const std::shared_ptr<Texture>& texture, const UiRect* clip);
    void Flush();

    GpuCache& gpu;
    ShaderLibrary& library;
    GLuint vao = 0, vbo = 0;
    std::vector<Vertex> vertices;
    const Texture* currentTexture = nullptr;
    GLuint currentId = 0;
    bool clipping = false;
    UiRect clipRect;
    int calls = 0, quads = 0;
};

}  // namespace vorn
