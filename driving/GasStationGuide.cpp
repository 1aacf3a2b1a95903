#include "driving/GasStationGuide.h"

#include "core/Constants.h"
#include "core/PlayerCar.h"
#include "driving/Gasoline.h"
#include "driving/Navigator.h"
#include "engine/Node.h"

namespace vorn {

Node* GasStationGuide::Nearest(const Vec3& from) const {
    Node* best = nullptr;
    float bestDistance = 0.f;
    for (const Handle<Node>& h : stations) {
        Node* s = h.Get();
        if (!s) continue;
        const float d = glm::length(s->position() - from);
        if (!best || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

void GasStationGuide::Update() {
    Navigator* nav = navigator.Get();
    if (!nav) return;
    Node* car = FindPlayerCar();
    const Gasoline* tank = car ? car->GetComponent<Gasoline>() : nullptr;
    const bool low = tank && tank->IsRunning() && tank->lowerThanThreshold;
    if (low == guiding) return;
    guiding = low;
    if (low) {
        nav->origin = Handle<Node>(car);
        nav->SetTarget(Nearest(car->position()));
    } else {
        nav->ClearTarget();
    }
    nav->node()->SetActive(low && nav->HasTarget());
}

}  // namespace vorn
