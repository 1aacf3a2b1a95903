#pragma once
// Makes a control answer a press that does nothing else (a locked card): its target swells and
// settles back, and its text shows in the accent colour for a moment.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Text;

class PressPulse : public Behaviour<PressPulse> {
public:
    Handle<Node> target;  // what swells; the node itself when unset
    Handle<Text> text;    // optional: recoloured while the pulse runs
    Color flashColor{0.98f, 0.62f, 0.16f, 1.f};
    float seconds = 0.5f;
    float scale = 1.12f;

    void Pulse();
    void Update() override;
    bool pulsing() const { return left > 0.f; }

private:
    float left = 0.f;
    Color restColor;
    bool haveRest = false;
};

}  // namespace vorn
