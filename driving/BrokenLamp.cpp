/*
 * Blinks the direct children off and on twice, with gaps of up to 0.2 s, then leaves them lit for
 * 1 to 5 s, endlessly.
 */
#include "driving/BrokenLamp.h"

#include "engine/Node.h"
#include "engine/Random.h"

namespace vorn {

void BrokenLamp::Start() {
    StartRoutine(Flicker());
}

void BrokenLamp::ShowChildren(bool visible) {
    Node& n = gameObject();
    // The node itself stays active, since its component runs the routine.
    for (int i = 0; i < n.childCount(); ++i) n.GetChild(i)->SetActive(visible);
}

Routine BrokenLamp::Flicker() {
    for (;;) {
        ShowChildren(false);
        co_await WaitSeconds(Random::Range(0.f, 0.2f));
        ShowChildren(true);
        co_await WaitSeconds(Random::Range(0.f, 0.2f));
        ShowChildren(false);
        co_await WaitSeconds(Random::Range(0.f, 0.2f));
        ShowChildren(true);
        co_await WaitSeconds(Random::Range(1.f, 5.f));
    }
}

}  // namespace vorn
