/*
 * Lists the node's children as candidate positions and hands out one at random. Awake must run
 * first, or GetRandomPlace finds the list empty and falls back to the node's own position.
 */
#include "driving/SirenSpherePlace.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace vorn {

void SirenSpherePlace::Awake() {
    // Without this a repeated Awake would list the children twice.
    places.clear();
    Node& n = gameObject();
    for (int i = 0; i < n.childCount(); ++i) {
        Node* child = n.GetChild(i);
        places.emplace_back(child);
        child->SetActive(false);
    }
}

Vec3 SirenSpherePlace::GetRandomPlace() const {
    if (places.empty()) {
        Log::Warning("SirenSpherePlace: no places under \"{}\"", gameObject().name);
        return gameObject().position();
    }
    Node* p = places[size_t(Random::Range(0, int(places.size())))].Get();
    return p ? p->position() : gameObject().position();
}

}  // namespace vorn
