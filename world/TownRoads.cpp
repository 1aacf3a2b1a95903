#include "world/TownRoads.h"

#include "platform/vehicle/VehicleRoadHint.h"

namespace vorn {

namespace {
const RoadGraph* hintOwner = nullptr;  // whose graph the car reset asks
}

void TownRoads::Register() {
    if (!graph) return;
    RoadGraph::SetCurrent(graph.get());
    RoadGraphProvider::SetCurrent(graph.get());
    // Weak: a reset after the town is gone finds no road rather than a dead graph.
    std::weak_ptr<RoadGraph> weak = graph;
    VehicleRoadHint::Get().nearestRoad = [weak](const Vec3& from, Vec3& point, Vec3& forward) {
        auto g = weak.lock();
        return g && g->NearestOnRoad(from, point, forward);
    };
    hintOwner = graph.get();
}

void TownRoads::OnDisable() {
    // Another town may have taken over meanwhile (a background load); leave that one alone.
    if (RoadGraph::Current() == graph.get()) RoadGraph::SetCurrent(nullptr);
    if (RoadGraphProvider::Current() == graph.get()) RoadGraphProvider::SetCurrent(nullptr);
    if (hintOwner == graph.get()) {
        VehicleRoadHint::Get().nearestRoad = nullptr;
        hintOwner = nullptr;
    }
}

}  // namespace vorn
