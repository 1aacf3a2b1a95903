#pragma once
// Keeps the town's lane graph alive with its scene and makes it the current one while the
// scene runs: the computer driver, traffic and the car reset read it from there.
#include <memory>

#include "engine/Component.h"
#include "world/RoadGraph.h"

namespace vorn {

class TownRoads : public Behaviour<TownRoads> {
public:
    std::shared_ptr<RoadGraph> graph;

    // Makes graph current for the driver and the car reset (also called by the builder, so
    // the graph is there before the scene's first frame).
    void Register();

    void OnEnable() override { Register(); }
    void OnDisable() override;
};

}  // namespace vorn
