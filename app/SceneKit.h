#pragma once
// Small helpers for scene builders: an interface canvas and the common widgets on it.
// Positions and sizes are in canvas units of a 1280 x 720 reference screen.
#include <string_view>

#include "engine/Math.h"

namespace vorn {

class Node;
class Image;
class Text;

namespace kit {

// The game's palette.
inline constexpr Color kInk{0.09f, 0.11f, 0.15f, 1.f};       // backgrounds
inline constexpr Color kPanel{0.15f, 0.18f, 0.24f, 0.94f};   // panels
inline constexpr Color kAccent{0.98f, 0.62f, 0.16f, 1.f};    // primary buttons, highlights
inline constexpr Color kPaper{0.95f, 0.96f, 0.98f, 1.f};     // text on dark
inline constexpr Color kMuted{0.62f, 0.67f, 0.75f, 1.f};     // secondary text

// A root canvas that scales a 1280 x 720 reference screen.
Node* MakeCanvas(std::string_view name, int sortingOrder = 0);
// A node with a rectangle: anchors (0..1 of the parent), then position and size from the anchor.
Node* MakeRect(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size);
// A rectangle stretched over the whole parent.
Node* MakeFill(Node* parent, std::string_view name);
Image* MakeImage(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color);
Text* MakeText(Node* parent, std::string_view name, std::string_view text, Vec2 anchor,
               Vec2 position, Vec2 size, int fontSize, Color color = kPaper);

}  // namespace kit
}  // namespace vorn
