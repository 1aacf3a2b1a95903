#pragma once
// Small helpers for scene builders: an interface canvas and the common widgets on it.
// Positions and sizes are in canvas units of a 1280 x 720 reference screen.
#include <any>
#include <memory>
#include <string_view>

#include "content/art/Palette.h"
#include "engine/Math.h"

namespace vorn {

class Node;
class Image;
class Text;
class Button;
class Toggle;
class Slider;
class Sprite;

namespace kit {

// The game's palette (kit::kInk, kit::kAccent, ...).
using namespace art::palette;

// A root canvas that scales a 1280 x 720 reference screen.
Node* MakeCanvas(std::string_view name, int sortingOrder = 0);
// A node with a rectangle: anchors (0..1 of the parent), then position and size from the anchor.
// The pivot sits at the anchor too, so `position` places the matching corner or edge: anchor
// (0, 1) puts the top-left corner there, (0.5, 0.5) the centre.
Node* MakeRect(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size);
// A rectangle stretched over the whole parent.
Node* MakeFill(Node* parent, std::string_view name);
Image* MakeImage(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color);
Text* MakeText(Node* parent, std::string_view name, std::string_view text, Vec2 anchor,
               Vec2 position, Vec2 size, int fontSize, Color color = kPaper);

// Widgets in the game's look: rounded sliced shapes from the interface art, tinted by style.

enum class ButtonStyle { Primary, Secondary, Danger };

// A rounded button with a bold label, and an icon at its left when `icon` names one.
Button* MakeButton(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, Vec2 size, ButtonStyle style = ButtonStyle::Secondary,
                   const char* icon = nullptr);
// A round icon button with a small caption below it.
Button* MakeIconButton(Node* parent, std::string_view name, const char* icon,
                       std::string_view caption, Vec2 anchor, Vec2 position, float diameter = 80.f,
                       ButtonStyle style = ButtonStyle::Secondary);
// Binds the button to a public operation of target, by name (a persistent call).
void Bind(Button* button, Node* target, std::string_view operation, std::any argument = {});
// A rounded panel; children are placed inside its rectangle.
Node* MakePanel(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size);
// A full-screen layer that dims and blocks everything behind it (dialogs go inside).
Node* MakeModal(Node* canvas, std::string_view name);
// A labelled switch: a pill track with a knob that slides to the right while on.
Toggle* MakeToggle(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, float width, bool isOn);
// The scene's event system (mouse, touch, keys and gamepad) with the interface click sound.
Node* MakeEventSystem(Node* firstSelected = nullptr);
// A picture of the interface art (content/art/InterfaceArt.h) by path; null when unknown.
std::shared_ptr<Sprite> Art(const char* path);
// A picture stretched over the whole parent (backgrounds), null sprite: flat kInk.
Image* MakeBackground(Node* parent, const char* sprite);

// A horizontal slider with a track, a fill and a round handle, labelled on its left.
Slider* MakeSlider(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, float width, float value);

// The music player of a scene (the first one made plays on across scenes).
Node* MakeMusic();

// The first node below root (root itself left out) with that name, active or not; null when
// root is null or holds none. The level finds the town's named places with it.
Node* FindBelow(Node* root, std::string_view name);

// Developer tools (advert test buttons) show in the options only with --developer.
bool DeveloperMode();
void SetDeveloperMode(bool on);

}  // namespace kit
}  // namespace vorn
