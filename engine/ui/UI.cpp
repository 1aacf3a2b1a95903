/*
 * Turns the tree of canvases into one ordered list of graphics and uses it both ways: hit tests
 * walk it from the front, the draw list from the back. Layers gathers the running graphics and
 * sorts them by canvas order; AddImage and AddText then turn a graphic into textured quads in
 * screen pixels. BuildDrawList rebuilds layouts before it reads any rectangle, while the hit tests
 * do not rebuild them. Widgets can be pressed directly through Press, or through injected mouse
 * input with Click.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace vorn {
namespace {

// Graphics that sort together, in tree order, so later ones draw over earlier ones.
struct Layer {
    int order = 0;
    std::vector<Graphic*> graphics;
};

// Walks depth first and adds a node's graphics before its children's, so children draw on top. An
// inactive node ends the walk for its whole subtree. The layer is passed as an index because
// push_back may move the vector's elements.
void Collect(const Node& n, bool isLayerRoot, std::vector<Layer>& layers, size_t layer) {
    if (!n.activeInHierarchy()) return;
    // The root of a layer skips this test; otherwise a sorting canvas would open a new layer for
    // itself without end.
    if (!isLayerRoot) {
        auto* c = n.GetComponent<Canvas>();
        if (c && c->enabled() && c->overrideSorting) {
            // A nested canvas with its own order draws as a separate layer.
            layers.push_back({c->sortingOrder, {}});
            Collect(n, true, layers, layers.size() - 1);
            return;
        }
    }
    for (auto* g : n.GetComponents<Graphic>())
        if (g->IsRunning()) layers[layer].graphics.push_back(g);
    for (auto& child : n.Children()) Collect(*child, false, layers, layer);
}

std::vector<Layer> Layers() {
    std::vector<Layer> layers;
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
        layers.push_back({c->sortingOrder, {}});
        Collect(*c->node(), true, layers, layers.size() - 1);
    }
    // Nested layers are sorted among all canvases, not just within their parent: a root of order 0
    // holding a nested canvas of order 5, beside a root of order 1, draws as 0, 1, 5. Being
    // stable, the sort keeps a nested layer of equal order above its parent's layer.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer& a, const Layer& b) { return a.order < b.order; });
    return layers;
}

UiRect ToScreen(const UiSpace& s, const UiRect& r) {
    // A negative scale swaps the corners, so min and max are taken again after the transform.
    Vec2 a = s.Apply(r.min), b = s.Apply(r.max);
    return {glm::min(a, b), glm::max(a, b)};
}

UiRect UvOf(const Sprite* sprite) {
    if (!sprite || !sprite->texture) return {Vec2(0.f), Vec2(1.f)};
    Rect uv = sprite->uvRect();
    return {Vec2(uv.x, uv.y), Vec2(uv.x + uv.width, uv.y + uv.height)};
}

// Appends the image's quads to the command. Adding none is a valid result, and BuildDrawList then
// drops the command.
void AddImage(const Image& img, UiDrawCommand& cmd) {
    const UiRect screen = img.ScreenRect();
    // Leaving here also keeps empty rectangles away from the aspect divisions below.
    if (screen.Empty()) return;
    const Sprite* sprite = img.sprite.get();
    cmd.texture = sprite ? sprite->texture : nullptr;
    UiRect uv = UvOf(sprite);
    UiRect r = screen;
    switch (img.type) {
        case ImageType::Simple:
            if (img.preserveAspect && sprite && sprite->rect.width > 0 && sprite->rect.height > 0) {
                // Shrinks the quad inside the rectangle: a sprite of aspect 2 in a 100x100
                // rectangle becomes 100x50, centred.
                const float aspect = sprite->rect.width / sprite->rect.height;
                Vec2 size = r.size();
                if (size.x / size.y > aspect)
                    size.x = size.y * aspect;
                else
                    size.y = size.x / aspect;
                const Vec2 c = r.center();
                r = {c - size * 0.5f, c + size * 0.5f};
            } else if (img.coverAspect && sprite && sprite->rect.width > 0 &&
                       sprite->rect.height > 0) {
                // Keeps the rectangle full and crops the texture instead: a sprite of aspect 2 in
                // a square shows the middle half of its width.
                const float aspect = sprite->rect.width / sprite->rect.height;
                const float rectAspect = r.size().x / r.size().y;
                Vec2 uvSize = uv.size();
                if (rectAspect > aspect)
                    uvSize.y *= aspect / rectAspect;
                else
                    uvSize.x *= rectAspect / aspect;
                const Vec2 c = uv.center();
                uv = {c - uvSize * 0.5f, c + uvSize * 0.5f};
            }
            cmd.quads.push_back({r, uv});
            break;
        case ImageType::Filled: {
            const float f = Clamp01(img.fillAmount);
            if (f <= 0) return;
            const int a = img.fillMethod == FillMethod::Vertical ? 1 : 0;
            // Position and uv are cut by the same fraction, so the image is uncovered rather than
            // squashed. At 0.25 a 200 pixel wide image draws its left 50 pixels with the left
            // quarter of its uv. Vertical fills grow from the bottom.
            r.max[a] = r.min[a] + r.size()[a] * f;
            uv.max[a] = uv.min[a] + (uv.max[a] - uv.min[a]) * f;
            cmd.quads.push_back({r, uv});
            break;
        }
        case ImageType::Sliced: {
            Vec4 b = img.border;  // left, bottom, right, top in sprite pixels
            if (!sprite || b == Vec4(0.f)) {
                cmd.quads.push_back({r, uv});
                break;
            }
            const UiSpace space = RectTransform::SpaceOf(img.node());
            // Screen border is sprite pixels divided by the multiplier, times the node's scale: 10
            // pixels with multiplier 2 and scale 1.5 give 7.5. The floor of 0.01 prevents a
            // division by zero.
            const float k = 1.f / std::max(0.01f, img.pixelsPerUnitMultiplier);
            Vec2 lo(b.x * k * std::abs(space.scale.x), b.y * k * std::abs(space.scale.y));
            Vec2 hi(b.z * k * std::abs(space.scale.x), b.w * k * std::abs(space.scale.y));
            // Borders wider than the rectangle shrink together.
            for (int i = 0; i < 2; ++i) {
                // Borders of 30 and 10 in a width of 20 become 15 and 5, keeping their proportion.
                const float total = lo[i] + hi[i];
                if (total > r.size()[i] && total > 0) {
                    lo[i] *= r.size()[i] / total;
                    hi[i] *= r.size()[i] / total;
                }
            }
            const Vec2 tex(float(std::max(1, sprite->texture->width())),
                           float(std::max(1, sprite->texture->height())));
            // The uv insets use the unshrunk border over the whole texture's size, so corners
            // still show all their texels when squeezed on screen.
            const Vec2 uvLo(b.x / tex.x, b.y / tex.y), uvHi(b.z / tex.x, b.w / tex.y);
            // Four cuts on each axis bound three columns and three rows; corners keep the border
            // size while the middle stretches.
            const float xs[4] = {r.min.x, r.min.x + lo.x, r.max.x - hi.x, r.max.x};
            const float ys[4] = {r.min.y, r.min.y + lo.y, r.max.y - hi.y, r.max.y};
            const float us[4] = {uv.min.x, uv.min.x + uvLo.x, uv.max.x - uvHi.x, uv.max.x};
            const float vs[4] = {uv.min.y, uv.min.y + uvLo.y, uv.max.y - uvHi.y, uv.max.y};
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) {
                    UiQuad q{{{xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}},
                             {{us[x], vs[y]}, {us[x + 1], vs[y + 1]}}};
                    // Where the borders meet or one is zero, some of the nine cells have no area
                    // and are left out.
                    if (!q.rect.Empty()) cmd.quads.push_back(q);
                }
            break;
        }
    }
}

void AddText(const Text& text, UiDrawCommand& cmd) {
    const TextLayout& layout = text.Layout();
    Font* font = text.ActiveFont();
    if (!font || layout.quads.empty()) return;
    cmd.texture = font->atlas();
    const Vec2 atlas(float(cmd.texture->width()), float(cmd.texture->height()));
    const UiSpace space = RectTransform::SpaceOf(text.node());
    for (const GlyphQuad& g : layout.quads) {
        UiQuad q;
        q.rect = ToScreen(space, g.rect);
        // Glyph rectangles are in atlas pixels: x 64 in an atlas 256 wide gives u 0.25.
        q.uv = {Vec2(float(g.atlasRect.x), float(g.atlasRect.y)) / atlas,
                Vec2(float(g.atlasRect.x + g.atlasRect.width),
                     float(g.atlasRect.y + g.atlasRect.height)) /
                    atlas};
        cmd.quads.push_back(q);
    }
}

bool UsableFor(const Node* node) {
    return node && node->activeInHierarchy();
}

}  // namespace

std::vector<Graphic*> UI::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (auto& layer : Layers())
        out.insert(out.end(), layer.graphics.begin(), layer.graphics.end());
    return out;
}

std::vector<Graphic*> UI::RaycastAll(Vec2 screen, bool ignoreMasks) {
    std::vector<Graphic*> out;
    auto layers = Layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        for (auto g = it->graphics.rbegin(); g != it->graphics.rend(); ++g) {
            Graphic* gr = *g;
            if (!gr->raycastTarget) continue;
            if (!gr->ScreenRect().Contains(screen)) continue;
            UiRect clip;
            // ClipOf reports whether a mask applies and fills clip, which is read only in that
            // case.
            if (!ignoreMasks && RectMask2D::ClipOf(gr->node(), clip) && !clip.Contains(screen))
                continue;
            // A graphic skipped here lets the point through to whatever lies behind it.
            if (!CanvasGroup::BlocksRaycastsOf(gr->node())) continue;
            out.push_back(gr);
        }
    }
    return out;
}

Node* UI::Raycast(Vec2 screen, bool ignoreMasks) {
    auto hits = RaycastAll(screen, ignoreMasks);
    return hits.empty() ? nullptr : hits.front()->node();
}

Vec2 UI::CenterOf(const Node* node) {
    return RectTransform::ScreenRectOf(node).center();
}

bool UI::IsReachable(const Node* node, bool ignoreMasks) {
    if (!UsableFor(node)) return false;
    Node* hit = Raycast(CenterOf(node), ignoreMasks);
    // A hit on a child counts, such as a label in front of its button. Only the centre is tested,
    // so an overlay covering just that point makes the node unreachable.
    return hit && (hit == node || hit->IsChildOf(node));
}

void UI::RebuildLayouts() {
    LayoutGroup::RebuildAll();
}

void UI::BuildDrawList(UiDrawList& out) {
    RebuildLayouts();
    out.commands.clear();
    out.screenWidth = Screen::width();
    out.screenHeight = Screen::height();
    for (Graphic* g : GraphicsInDrawOrder()) {
        const Color c = g->FinalColor();
        // Fully transparent graphics are not drawn, though RaycastAll can still return them.
        if (c.a <= 0.f) continue;
        UiDrawCommand cmd;
        cmd.color = c;
        cmd.source = g;
        cmd.clipped = RectMask2D::ClipOf(g->node(), cmd.clip);
        if (cmd.clipped && cmd.clip.Empty()) continue;
        if (auto* img = dynamic_cast<Image*>(g)) {
            AddImage(*img, cmd);
            // The turned x axis gives the angle on screen: a quarter turn about the depth axis
            // yields (0, 1, 0), so atan2 returns pi/2. Angles within 1e-5 count as unturned.
            const Vec3 x = g->node()->rotation() * Vec3(1.f, 0.f, 0.f);
            const float turn = std::atan2(x.y, x.x);
            if (std::abs(turn) > 1e-5f) {
                cmd.rotation = turn;
                cmd.pivot = RectTransform::SpaceOf(g->node()).Apply(Vec2(0.f));
            }
        } else if (auto* text = dynamic_cast<Text*>(g))
            AddText(*text, cmd);
        // Graphics that are neither Image nor Text also end here without quads.
        if (!cmd.quads.empty()) out.commands.push_back(std::move(cmd));
    }
    // Caret of the input field being edited: a thin bar after the text, blinking twice a second.
    for (InputField* field : Node::FindObjectsOfType<InputField>()) {
        // Drawn in the first half of each second: visible at 3.2 s, hidden at 3.7 s.
        if (!field->isFocused() || std::fmod(Time::unscaledTime, 1.0) >= 0.5) continue;
        Text* t = field->textComponent.Get();
        if (!t || !t->IsRunning()) continue;
        const UiRect r = t->ScreenRect();
        const TextLayout& layout = t->Layout();
        const UiSpace space = RectTransform::SpaceOf(t->node());
        float x = r.min.x;
        // One pixel past the last glyph; with no glyphs the caret stands at the text's left edge.
        if (!layout.quads.empty()) x = ToScreen(space, layout.quads.back().rect).max.x + 1.f;
        const float h = float(t->fontSize) * std::abs(space.scale.y);
        const float cy = r.center().y;
        UiDrawCommand cmd;
        cmd.color = t->FinalColor();
        cmd.source = t;
        // At font size 20 and scale 1 the bar is 24 pixels tall and 2 wide, and it never gets
        // thinner than one pixel.
        cmd.quads.push_back(
            {{{x, cy - h * 0.6f}, {x + std::max(1.f, space.scale.x * 2.f), cy + h * 0.6f}}});
        out.commands.push_back(std::move(cmd));
    }
}

Node* UI::Find(std::string_view name) {
    return Node::FindByName(name, false);
}

Button* UI::FindButton(std::string_view name) {
    Node* n = Find(name);
    return n ? n->GetComponent<Button>() : nullptr;
}

bool UI::Press(Node* node) {
    if (!UsableFor(node)) return false;
    // On a node with both components the Button wins and the Toggle is left alone.
    if (auto* b = node->GetComponent<Button>()) return b->Press();
    if (auto* t = node->GetComponent<Toggle>()) return t->Press();
    return false;
}

bool UI::Press(std::string_view name) {
    return Press(Find(name));
}

bool UI::Click(const Node* node) {
    if (!UsableFor(node)) return false;
    Input::InjectMousePosition(CenterOf(node));
    Input::InjectMouseButton(0, true);
    Input::InjectMouseButton(0, false);
    // True means the input was injected, not that the click lands; IsReachable tells whether
    // something covers the centre.
    return true;
}

}  // namespace vorn
