#pragma once
// An image that breathes: its node's scale grows by `scale` over a second and shrinks back,
// for ever, from its first frame (a button asking to be pressed). Pause stops it where it is.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class RectTransform;

class GuiPulseScale : public Behaviour<GuiPulseScale> {
public:
    Vec3 scale{0.1f, 0.1f, 0.f};
    Handle<RectTransform> rectTransform;  // the node that pulses; its own when unset

    void Start() override;
    void Pause();

    static const OperationTable& Operations();

private:
    Node* Target() const;
};

}  // namespace vorn
