#include "engine/desktop/InterfaceRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/desktop/GpuCache.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

namespace vorn {
namespace {

struct Layer {
    int order = 0;
    int sequence = 0;
    Node* root = nullptr;
};

bool IsOverridingCanvas(const Node& n) {
    for (Canvas* c : n.GetComponents<Canvas>())
        if (c->IsRunning() && c->overrideSorting && !c->isRootCanvas()) return true;
    return false;
}

// Visits the layer's nodes in drawing order, leaving out nested canvases that sort themselves.
template <typename F>
void Walk(Node& n, bool isLayerRoot, F&& visit) {
    if (!n.activeInHierarchy()) return;
    if (!isLayerRoot && IsOverridingCanvas(n)) return;
    visit(n);
    for (const auto& child : n.Children()) Walk(*child, false, visit);
}

void Collect(Node& n, bool isLayerRoot, std::vector<Layer>& layers) {
    if (!n.activeInHierarchy()) return;
    if (!isLayerRoot && IsOverridingCanvas(n)) {
        Canvas* c = n.GetComponent<Canvas>();
        layers.push_back({c->sortingOrder, int(layers.size()), &n});
        isLayerRoot = true;
    }
    for (const auto& child : n.Children()) Collect(*child, false, layers);
}

}  // namespace

InterfaceRenderer::~InterfaceRenderer() { Release(); }

bool InterfaceRenderer::Init() {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, r));
    gl::BindVertexArray(0);
    return library.Find("Vorn/Interface") != nullptr;
}

void InterfaceRenderer::Release() {
    if (!gl::DeleteBuffers) return;
    if (vbo) gl::DeleteBuffers(1, &vbo);
    if (vao) gl::DeleteVertexArrays(1, &vao);
    vbo = vao = 0;
}

void InterfaceRenderer::Render(int width, int height) {
    calls = quads = 0;
    screenW = width;
    screenH = height;
    std::vector<Layer> layers;
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
        layers.push_back({c->sortingOrder, int(layers.size()), c->node()});
        Collect(*c->node(), true, layers);
    }
    if (layers.empty()) return;
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });

    const ShaderProgram* p = library.Find("Vorn/Interface");
    gl::UseProgram(p->id);
    gl::Uniform2f(p->Uniform("u_ScreenSize"), float(width), float(height));
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    currentTexture = nullptr;
    currentId = 0;
    clipping = false;
    vertices.clear();

    for (const Layer& layer : layers) {
        Walk(*layer.root, true, [&](Node& n) {
            for (auto& c : n.Components()) {
                if (!c->IsRunning()) continue;
                if (auto* img = dynamic_cast<const Image*>(c.get()))
                    DrawImage(*img);
                else if (auto* txt = dynamic_cast<const Text*>(c.get()))
                    DrawText(*txt);
                else if (auto* field = dynamic_cast<const InputField*>(c.get()); field && field->isFocused())
                    DrawCaret(&n);
            }
        });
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
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, currentId);
        gl::ActiveTexture(GL_TEXTURE0);
        if (clipChanged) {
            clipping = wantClip;
            if (wantClip) {
                clipRect = *clip;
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
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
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
    vertices.insert(vertices.end(), {a, b, d, a, d, e});
    ++quads;
}

void InterfaceRenderer::DrawImage(const Image& image) {
    Color c = image.FinalColor();
    if (c.a <= 0.002f) return;
    UiRect r = image.ScreenRect();
    if (r.Empty()) return;
    UiRect clip;
    bool clipped = RectMask2D::ClipOf(image.node(), clip);
    if (clipped && clip.Empty()) return;

    const Sprite* sp = image.sprite.get();
    std::shared_ptr<Texture> tex = sp ? std::static_pointer_cast<Texture>(sp->texture) : nullptr;
    Use(tex, clipped ? &clip : nullptr);
    Rect uvr = sp && sp->texture ? sp->uvRect() : Rect{0, 0, 1, 1};
    UiRect uv{{uvr.x, uvr.y}, {uvr.x + uvr.width, uvr.y + uvr.height}};

    if (image.type == ImageType::Sliced && sp && sp->texture && image.border != Vec4(0.f)) {
        // Border: left, bottom, right, top in sprite pixels; kept at that size on screen (times
        // the canvas scale), shrunk evenly when the rectangle is smaller than both borders.
        UiSpace space = RectTransform::SpaceOf(image.node());
        float k = image.pixelsPerUnitMultiplier > 0 ? image.pixelsPerUnitMultiplier : 1.f;
        Vec4 b = image.border;
        float l = b.x * k * space.scale.x, bo = b.y * k * space.scale.y;
        float rt = b.z * k * space.scale.x, t = b.w * k * space.scale.y;
        Vec2 size = r.size();
        if (l + rt > size.x && l + rt > 0) {
            float f = size.x / (l + rt);
            l *= f, rt *= f;
        }
        if (bo + t > size.y && bo + t > 0) {
            float f = size.y / (bo + t);
            bo *= f, t *= f;
        }
        float tw = float(sp->texture->width()), th = float(sp->texture->height());
        float xs[4] = {r.min.x, r.min.x + l, r.max.x - rt, r.max.x};
        float ys[4] = {r.min.y, r.min.y + bo, r.max.y - t, r.max.y};
        float us[4] = {uv.min.x, uv.min.x + b.x / tw, uv.max.x - b.z / tw, uv.max.x};
        float vs[4] = {uv.min.y, uv.min.y + b.y / th, uv.max.y - b.w / th, uv.max.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                Quad({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}, c);
        return;
    }
    if (image.type == ImageType::Filled) {
        float f = std::clamp(image.fillAmount, 0.f, 1.f);
        if (image.fillMethod == FillMethod::Horizontal) {
            r.max.x = r.min.x + (r.max.x - r.min.x) * f;
            uv.max.x = uv.min.x + (uv.max.x - uv.min.x) * f;
        } else {
            r.max.y = r.min.y + (r.max.y - r.min.y) * f;
            uv.max.y = uv.min.y + (uv.max.y - uv.min.y) * f;
        }
    } else if (image.preserveAspect && sp && sp->rect.width > 0 && sp->rect.height > 0) {
        float want = sp->rect.width / sp->rect.height;
        Vec2 size = r.size();
        Vec2 c0 = r.center();
        if (size.x / size.y > want)
            size.x = size.y * want;
        else
            size.y = size.x / want;
        r = {c0 - size * 0.5f, c0 + size * 0.5f};
    }
    Quad(r, uv, c);
}

void InterfaceRenderer::DrawText(const Text& text) {
    if (text.text.empty()) return;
    Color c = text.FinalColor();
    if (c.a <= 0.002f) return;
    Font* font = text.ActiveFont();
    if (!font) return;
    const TextLayout& layout = text.Layout();
    // Laying out may grow the atlas, so it is read afterwards.
    const std::shared_ptr<Texture2D>& atlas = font->atlas();
    if (!atlas || layout.quads.empty()) return;
    UiRect clip;
    bool clipped = RectMask2D::ClipOf(text.node(), clip);
    if (clipped && clip.Empty()) return;
    Use(atlas, clipped ? &clip : nullptr);
    UiSpace space = RectTransform::SpaceOf(text.node());
    float aw = float(atlas->width()), ah = float(atlas->height());
    for (const GlyphQuad& q : layout.quads) {
        UiRect r{space.Apply(q.rect.min), space.Apply(q.rect.max)};
        UiRect uv{{q.atlasRect.x / aw, q.atlasRect.y / ah},
                  {(q.atlasRect.x + q.atlasRect.width) / aw, (q.atlasRect.y + q.atlasRect.height) / ah}};
        Quad(r, uv, c);
    }
}

void InterfaceRenderer::DrawCaret(const Node* node) {
    // Blinks twice a second in real time, so a paused game still shows where typing goes.
    if (std::fmod(Time::unscaledTime, 1.0) > 0.5) return;
    auto* field = node->GetComponent<InputField>();
    const Text* t = field ? field->textComponent.Get() : nullptr;
    if (!t || !t->IsRunning()) return;
    UiSpace space = RectTransform::SpaceOf(t->node());
    UiRect own = RectTransform::LocalRectOf(t->node());
    const TextLayout& layout = t->Layout();
    float x = own.min.x + 2.f, y0 = own.min.y + 4.f, y1 = own.max.y - 4.f;
    if (!layout.quads.empty()) {
        const GlyphQuad& last = layout.quads.back();
        x = last.rect.max.x + 1.f;
        float h = std::max(float(t->fontSize), 1.f);
        float mid = (last.rect.min.y + last.rect.max.y) * 0.5f;
        y0 = mid - h * 0.6f;
        y1 = mid + h * 0.6f;
    } else {
        float mid = (own.min.y + own.max.y) * 0.5f, h = std::max(float(t->fontSize), 1.f);
        if (t->alignment == TextAnchor::UpperLeft || t->alignment == TextAnchor::UpperCenter ||
            t->alignment == TextAnchor::UpperRight)
            mid = own.max.y - h * 0.6f;
        y0 = mid - h * 0.6f;
        y1 = mid + h * 0.6f;
    }
    UiRect r{space.Apply(Vec2(x, y0)), space.Apply(Vec2(x + 2.f, y1))};
    UiRect clip;
    bool clipped = RectMask2D::ClipOf(t->node(), clip);
    Use(nullptr, clipped ? &clip : nullptr);
    Color c = t->FinalColor();
    Quad(r, {{0, 0}, {1, 1}}, c);
}

}  // namespace vorn
