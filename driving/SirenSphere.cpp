#include "driving/SirenSphere.h"

#include "driving/GameController3.h"
#include "driving/SirenSpherePlace.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace vorn {

void SirenSphere::Start() {
    if (auto* places = Node::FindObjectOfType<SirenSpherePlace>(true)) {
        gameObject().SetPosition(places->GetRandomPlace());
        const Vec3 p = gameObject().position();
        Log::Info("Siren pickup at {:.0f},{:.0f}", p.x, p.z);
    }
}

void SirenSphere::OnTriggerEnter(Collider& other) {
    Node* n = other.node();
    // The 0..31 check comes before the shift, which is undefined for larger counts.
    if (!n || n->layer < 0 || n->layer > 31 || (collisionMask & (1u << n->layer)) == 0) return;
    // A second collider entering after the pickup is taken stops here, so the beacon is handed
    // over once.
    if (!gameObject().activeSelf()) return;
    gameObject().SetActive(false);
    if (auto* level = Node::FindObjectOfType<GameController3>())
        level->SirenTaked(availableMinutes * 60.f);
    else
        Log::Warning("SirenSphere: no level controller to hand the siren to");
}

}  // namespace vorn
