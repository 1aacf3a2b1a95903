/*
 * Keeps the beacon's state in the Blinker itself: an active node means mounted, and an enabled
 * component on top of that means flashing. Spawn sets both, Detach clears the first and
 * SetSirenActive works the second.
 */
#include "driving/Siren.h"

#include "driving/Blinker.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace vorn {

bool Siren::Active() const {
    Blinker* b = siren.Get();
    return b && b->enabled() && b->node()->activeSelf();
}

bool Siren::Mounted() const {
    Blinker* b = siren.Get();
    return b && b->node()->activeSelf();
}

void Siren::OnEnable() {
    // A new car starts without a beacon.
    Detach();
    SetSirenActive(false);
}

void Siren::Spawn() {
    Blinker* b = siren.Get();
    if (!b || spawnPositons.empty()) return;
    // The index relies on Range leaving out its upper bound: with 3 positions it must be 0 to 2.
    Node* at = spawnPositons[size_t(Random::Range(0, int(spawnPositons.size())))].Get();
    // Switched off before it shows, so mounting never sounds the siren for a frame.
    b->SetEnabled(false);
    b->node()->SetActive(true);
    // An empty position handle leaves the beacon where it was, though mounted.
    if (at) b->node()->SetPosition(at->position());
}

void Siren::Detach() {
    if (Blinker* b = siren.Get()) b->node()->SetActive(false);
}

void Siren::SetSirenActive(bool active) {
    if (Blinker* b = siren.Get()) b->SetEnabled(active);
}

bool Siren::OnMessage(std::string_view m, const std::any& arg) {
    if (m == "Spawn") {
        Spawn();
    } else if (m == "Detach") {
        Detach();
    } else if (m == "SetSirenActive") {
        // The pointer form of any_cast gives null for an empty argument or another type; the
        // message then works as a toggle.
        const bool* on = std::any_cast<bool>(&arg);
        SetSirenActive(on ? *on : !Active());
    } else {
        return false;
    }
    return true;
}

}  // namespace vorn
