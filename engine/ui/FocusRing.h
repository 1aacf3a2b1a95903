#pragma once
// Draws a ring around the selected widget while the player navigates with keys or a gamepad,
// so the focus is plain on any widget colour. The ring lives on its own top-most canvas in
// screen pixels and follows the selected widget's screen rectangle every frame; it owns its
// drawing, so nothing it points at can take it down with it.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Image;
class Sprite;

class FocusRing : public Behaviour<FocusRing> {
public:
    std::shared_ptr<Sprite> ringSprite;       // sliced, for rectangular widgets
    Vec4 ringBorder{0.f};                     // the sliced sprite's border
    std::shared_ptr<Sprite> roundRingSprite;  // for round widgets (a plain, square target)
    Color color = Color::White();
    float margin = 6.f;  // pixels outside the widget

    void Awake() override;
    void LateUpdate() override;

    // The node the ring is around, or null while hidden.
    Node* target() const { return shownOn.Get(); }

private:
    Handle<Node> ring;
    Handle<Node> shownOn;
};

}  // namespace vorn
