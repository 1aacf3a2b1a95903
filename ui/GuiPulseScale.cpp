/*
 * Adds a looping TweenScale to the target node and leaves the motion to it.
 */
#include "ui/GuiPulseScale.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/RectTransform.h"
#include "platform/tween/Tween.h"

namespace vorn {

Node* GuiPulseScale::Target() const {
    if (RectTransform* rt = rectTransform.Get()) return rt->node();
    return &gameObject();
}

void GuiPulseScale::Start() {
    Node* n = Target();
    auto* tween = n->AddComponent<TweenScale>();
    tween->from = n->localScale;
    // The growth is added, not multiplied: an axis at 1 with 0.1 peaks at 1.1.
    tween->to = n->localScale + scale;
    tween->duration = 1.f;
    tween->loop = TweenLoop::PingPong;
    tween->playOnStart = true;
}

// Pauses every tween on the target node, not just the one Start added.
void GuiPulseScale::Pause() {
    for (Tween* t : Target()->GetComponents<Tween>()) t->Pause();
}

const OperationTable& GuiPulseScale::Operations() {
    static const OperationTable table{
        Bind("Pause", &GuiPulseScale::Pause),
    };
    return table;
}

}  // namespace vorn
