#pragma once
// Interface queries shared by the event system, the renderer and tests: hit testing, draw order,
// the draw list, layout rebuilds, and finding and pressing widgets without a window.
//
//   UI::Press("BtnPlay");          // presses the active button (or toggle) named BtnPlay
//   UI::Click(node) + a frame      // the same through the pointer, so overlays and canvas groups
//   count
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

class Button;
class Graphic;
class Node;

// A textured quad on screen. Pixels, origin bottom-left; uv in 0..1 of the texture.
struct UiQuad {
    UiRect rect;
    UiRect uv{Vec2(0.f), Vec2(1.f)};
};

// Quads that share a texture and a colour. A null texture draws flat colour (white texels).
// Font atlases hold white texels with coverage in alpha, so every command draws the same way:
// texel * color, alpha-blended, inside `clip` when `clipped`.
struct UiDrawCommand {
    std::shared_ptr<Texture2D> texture;
    Color color = Color::White();
    bool clipped = false;
    UiRect clip;
    std::vector<UiQuad> quads;
    const Graphic* source = nullptr;
    // Images on a node turned about the screen's depth axis (needles, wheels) turn their quads
    // by this many radians, counter-clockwise, about `pivot` (screen pixels).
    float rotation = 0.f;
    Vec2 pivot{0.f};
};

struct UiDrawList {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<UiDrawCommand> commands;  // back to front
};

class UI {
public:
    // Running graphics of every canvas, back to front.
    static std::vector<Graphic*> GraphicsInDrawOrder();
    // Graphics under a screen point that take pointer hits, front-most first. ignoreMasks also
    // counts what rectangle masks clip away (navigation to items scrolled out of view).
    static std::vector<Graphic*> RaycastAll(Vec2 screen, bool ignoreMasks = false);
    // The front-most graphic's node under the point, or null.
    static Node* Raycast(Vec2 screen, bool ignoreMasks = false);
    // Whether a pointer at the node's centre would reach the node (or something inside it).
    static bool IsReachable(const Node* node, bool ignoreMasks = false);
    static Vec2 CenterOf(const Node* node);

    // Applies content size fitters and layout groups.
    static void RebuildLayouts();
    static void BuildDrawList(UiDrawList& out);

    // The active node with this name, anywhere in the scene.
    static Node* Find(std::string_view name);
    static Button* FindButton(std::string_view name);
    // Presses a Button or flips a Toggle the way a click would; false (nothing happens) when
    // the node has neither, or it is inactive, not interactable or inside a canvas group that
    // blocks interaction.
    static bool Press(Node* node);
    static bool Press(std::string_view name);
    // Moves the mouse to the node's centre and clicks (button down and up are read by the
    // event system on the next frame). False when the node is missing.
    static bool Click(const Node* node);
};

}  // namespace vorn
