/*
 * Each frame reads the position back from the scroll view, steps it by speed and writes it, so a
 * position set elsewhere is carried on from.
 */
#include "ui/AutoScrollRect.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/ScrollRect.h"

namespace vorn {

void AutoScrollRect::Update() {
    // Looked up again each frame until a scroll view is found.
    if (!view) view = Handle<ScrollRect>(GetComponent<ScrollRect>());
    ScrollRect* s = view.Get();
    if (!s) return;
    if (mode == ScrollMode::VERTICAL)
        bias = s->verticalNormalizedPosition();
    else if (mode == ScrollMode::HORIZONTAL)
        bias = s->horizontalNormalizedPosition();
    // The direction turns only past an end; exactly 0 or 1 does not count.
    if (bias < 0.f || bias > 1.f) forward = !forward;
    bias += Time::deltaTime * speed * (forward ? 1.f : -1.f);
    if (mode == ScrollMode::VERTICAL)
        s->SetVerticalNormalizedPosition(bias);
    else if (mode == ScrollMode::HORIZONTAL)
        s->SetHorizontalNormalizedPosition(bias);
}

}  // namespace vorn
