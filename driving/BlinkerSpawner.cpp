/*
 * Puts its object at a random entry's position and rotation, or leaves it alone when there is no
 * usable entry.
 */
#include "driving/BlinkerSpawner.h"

#include "engine/Node.h"
#include "engine/Random.h"

namespace vorn {

void BlinkerSpawner::OnEnable() {
    if (positions.empty()) return;
    Node* pick = positions[size_t(Random::Range(0, int(positions.size())))].Get();
    if (!pick) return;
    gameObject().SetPosition(pick->position());
    gameObject().SetRotation(pick->rotation());
}

}  // namespace vorn
