/*
 * Turns a UI draw list into batches of textured triangles. Render sets the GL state once, then
 * passes each command to Use, which binds texture and scissor, and to Quad, which appends vertices
 * to a CPU array that Flush uploads and draws. Use flushes before it changes a binding, so queued
 * vertices are drawn with the texture and clip they were queued under. Init has to succeed before
 * the first Render, because the vertex array and the program come from there.
 */
#include "engine/desktop/InterfaceRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/desktop/GpuCache.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"

namespace vorn {

InterfaceRenderer::~InterfaceRenderer() {
    Release();
}

bool InterfaceRenderer::Init() {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::BindVertexArray(vao);
    // The attribute pointers below record the buffer bound at this moment, so it has to be bound
    // first. Flush can then refill it without describing the layout again.
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    gl::EnableVertexAttribArray(2);
    // Colour travels as four bytes and is normalised, so 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                            (void*)offsetof(Vertex, r));
    gl::BindVertexArray(0);
    return library.Find("Vorn/Interface") != nullptr;
}

void InterfaceRenderer::Release() {
    if (!gl::DeleteBuffers) return;
    if (vbo) gl::DeleteBuffers(1, &vbo);
    if (vao) gl::DeleteVertexArrays(1, &vao);
    // Zeroed so that the destructor deletes nothing twice after an explicit Release.
    vbo = vao = 0;
}

void InterfaceRenderer::Render(int width, int height) {
    UiDrawList list;
    UI::BuildDrawList(list);
    Render(list, width, height);
}

void InterfaceRenderer::Render(const UiDrawList& list, int width, int height) {
    calls = quads = 0;
    if (list.commands.empty()) return;

    const ShaderProgram* p = library.Find("Vorn/Interface");
    gl::UseProgram(p->id);
    gl::Uniform2f(p->Uniform("u_ScreenSize"), float(width), float(height));
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75, where GL_SRC_ALPHA would leave 0.5.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    // Other code may have changed the bindings since the last call. An id of 0 makes the first Use
    // bind even when its texture is null and so equals currentTexture.
    currentTexture = nullptr;
    currentId = 0;
    clipping = false;
    gl::Disable(GL_SCISSOR_TEST);
    vertices.clear();
    for (const UiDrawCommand& cmd : list.commands) {
        Use(cmd.texture, cmd.clipped ? &cmd.clip : nullptr);
        // Taken after Use, which may flush and empty the array, so the rotation below touches this
        // command's vertices alone.
        const size_t first = vertices.size();
        for (const UiQuad& q : cmd.quads) Quad(q.rect, q.uv, cmd.color);
        // Rotating here rather than in a uniform lets turned commands share a batch. With an angle
        // of pi/2, a vertex 10 right of the pivot lands 10 above it in y.
        if (cmd.rotation != 0.f) {
            const float c = std::cos(cmd.rotation), s = std::sin(cmd.rotation);
            for (size_t i = first; i < vertices.size(); ++i) {
                const float dx = vertices[i].x - cmd.pivot.x, dy = vertices[i].y - cmd.pivot.y;
                vertices[i].x = cmd.pivot.x + dx * c - dy * s;
                vertices[i].y = cmd.pivot.y + dx * s + dy * c;
            }
        }
    }
    Flush();
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

void InterfaceRenderer::Use(const std::shared_ptr<Texture>& texture, const UiRect* clip) {
    bool wantClip = clip != nullptr;
    bool clipChanged = wantClip != clipping || (wantClip && !(*clip == clipRect));
    if (texture.get() != currentTexture || currentId == 0 || clipChanged) {
        Flush();
        currentTexture = texture.get();
        currentId = gpu.Texture(texture);
        if (!currentId) currentId = gpu.Default(DefaultTexture::White);
        // The shader library points u_Texture at unit 1; unit 0 is made active again afterwards.
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, currentId);
        gl::ActiveTexture(GL_TEXTURE0);
        if (clipChanged) {
            clipping = wantClip;
            if (wantClip) {
                clipRect = *clip;
                // Rounded outwards so partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21, a
                // width of 11. Negative sizes are a GL error, hence the clamp to 0.
                int x0 = int(std::floor(clip->min.x)), y0 = int(std::floor(clip->min.y));
                int x1 = int(std::ceil(clip->max.x)), y1 = int(std::ceil(clip->max.y));
                gl::Enable(GL_SCISSOR_TEST);
                gl::Scissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
            } else {
                gl::Disable(GL_SCISSOR_TEST);
            }
        }
    }
}

void InterfaceRenderer::Flush() {
    if (vertices.empty()) return;
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    ++calls;
    vertices.clear();
}

void InterfaceRenderer::Quad(const UiRect& r, const UiRect& uv, const Color& c) {
    if (r.Empty()) return;
    Color32 k(c);
    Vertex a{r.min.x, r.min.y, uv.min.x, uv.min.y, k.r, k.g, k.b, k.a};
    Vertex b{r.min.x, r.max.y, uv.min.x, uv.max.y, k.r, k.g, k.b, k.a};
    Vertex d{r.max.x, r.max.y, uv.max.x, uv.max.y, k.r, k.g, k.b, k.a};
    Vertex e{r.max.x, r.min.y, uv.max.x, uv.min.y, k.r, k.g, k.b, k.a};
    // Two triangles share the diagonal from a to d. Their winding does not matter because Render
    // turns culling off.
    vertices.insert(vertices.end(), {a, b, d, a, d, e});
    ++quads;
}

}  // namespace vorn
