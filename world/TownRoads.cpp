#include "world/TownRoads.h"

namespace vorn {

void TownRoads::Register() {
    if (!graph) return;
    RoadGraph::SetCurrent(graph.get());
    RoadGraphProvider::SetCurrent(graph.get());
}

void TownRoads::OnDisable() {
    // Another town may have taken over meanwhile (a background load); leave that one alone.
    if (RoadGraph::Current() == graph.get()) RoadGraph::SetCurrent(nullptr);
    if (RoadGraphProvider::Current() == graph.get()) RoadGraphProvider::SetCurrent(nullptr);
}

}  // namespace vorn
