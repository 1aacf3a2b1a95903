#pragma once
// The town's lanes as a directed graph: each node is a point on a lane's centre line and `next`
// lists the nodes a car may drive to from it. Two-way streets are two chains of nodes, one per
// direction (cars keep to the right); junctions join the end of each incoming lane to the
// starts of the lanes leaving it through a few curve nodes. The computer driver, traffic and
// the car reset read it.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "platform/vehicle/AiDriver.h"

namespace vorn {

struct RoadNode {
    Vec3 position{0.f};
    std::vector<int> next;
};

class RoadGraph : public RoadGraphProvider {
public:
    std::vector<RoadNode> nodes;

    // The node closest to p; -1 for an empty graph.
    int Nearest(const Vec3& p) const;
    // The closest point on any lane (between a node and one of its next nodes) and the lane's
    // direction there. False for a graph without lanes.
    bool NearestOnRoad(const Vec3& p, Vec3& point, Vec3& forward) const;
    // Node indices from `from` to `to` along the lanes, both included; empty when `to` cannot
    // be reached (or an index is out of range).
    std::vector<int> Route(int from, int to) const;
    // Lane metres: every edge once, so a two-way street counts twice.
    float TotalLengthMetres() const;

    int AddNode(const Vec3& position);
    void Link(int from, int to);
    // Nodes no lane leads out of, or into (a sound town has none: cars never run out of road).
    std::vector<int> DeadEnds() const;
    std::vector<int> Unreachable() const;

    // The graph the scene being played drives on; null when none is built.
    static RoadGraph* Current();
    static void SetCurrent(RoadGraph* graph);

    // RoadGraphProvider
    int NodeCount() const override { return int(nodes.size()); }
    Vec3 NodePosition(int node) const override;
    int NextCount(int node) const override;
    int Next(int node, int i) const override;
    int NearestAhead(const Vec3& p, const Vec3& forward) const override;
    std::vector<int> RouteNodes(int from, int to) const override { return Route(from, to); }
};

}  // namespace vorn
