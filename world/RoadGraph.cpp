/*
 * Stores lanes as nodes with one-way links and answers three kinds of question: what lies nearest,
 * how to drive from one node to another, and where the network has loose ends. AddNode comes
 * before Link, because links are indices into the node list. The provider methods check their
 * indices and return neutral values, while the searches index linked nodes directly and rely on
 * Link having checked them. One process-wide pointer names the graph in use.
 */
#include "world/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace vorn {

namespace {

// Not an owner: the graph must outlive its time here, or be replaced through SetCurrent before it
// is destroyed.
RoadGraph* currentGraph = nullptr;

float DistSq(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    return glm::dot(d, d);
}

}  // namespace

RoadGraph* RoadGraph::Current() {
    return currentGraph;
}
void RoadGraph::SetCurrent(RoadGraph* graph) {
    currentGraph = graph;
}

int RoadGraph::AddNode(const Vec3& position) {
    nodes.push_back(RoadNode{position, {}});
    return int(nodes.size()) - 1;
}

// Adds one direction only, so a street driven both ways needs its own links for each. Bad indices,
// self-links and repeats are dropped silently.
void RoadGraph::Link(int from, int to) {
    if (from < 0 || to < 0 || from >= int(nodes.size()) || to >= int(nodes.size()) || from == to)
        return;
    auto& next = nodes[size_t(from)].next;
    if (std::find(next.begin(), next.end(), to) == next.end()) next.push_back(to);
}

int RoadGraph::Nearest(const Vec3& p) const {
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < nodes.size(); ++i) {
        float d = DistSq(nodes[i].position, p);
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// Projects p onto each link and keeps the closest result. When it returns false, point and forward
// keep whatever the caller had in them.
bool RoadGraph::NearestOnRoad(const Vec3& p, Vec3& point, Vec3& forward) const {
    float bestD = std::numeric_limits<float>::max();
    bool found = false;
    for (const RoadNode& n : nodes) {
        for (int j : n.next) {
            const Vec3& a = n.position;
            const Vec3& b = nodes[size_t(j)].position;
            Vec3 ab = b - a;
            float len2 = glm::dot(ab, ab);
            // Two nodes at the same spot give no direction and would divide by zero below.
            if (len2 < 1e-8f) continue;
            // The clamp keeps the point on the link. For a link from x = 0 to x = 10 and p at x =
            // 13, 130 / 100 gives 1.3, which becomes 1: the link's end.
            float t = std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
            Vec3 q = a + ab * t;
            float d = DistSq(q, p);
            if (d < bestD) {
                bestD = d;
                point = q;
                forward = ab / std::sqrt(len2);
                found = true;
            }
        }
    }
    return found;
}

// A* search: g holds the best known metres from the start, and the queue orders nodes by g plus
// the straight line to the goal. That line is never longer than the lanes, so the route found is a
// shortest one.
std::vector<int> RoadGraph::Route(int from, int to) const {
    const int n = int(nodes.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return {};
    if (from == to) return {from};
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> g(size_t(n), inf);
    std::vector<int> came(size_t(n), -1);
    std::vector<char> closed(size_t(n), 0);
    using Entry = std::pair<float, int>;  // f, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const Vec3 goal = nodes[size_t(to)].position;
    g[size_t(from)] = 0;
    open.push({glm::length(nodes[size_t(from)].position - goal), from});
    while (!open.empty()) {
        int cur = open.top().second;
        open.pop();
        // A node is pushed again whenever a cheaper way to it turns up, so older entries stay
        // queued and are skipped here.
        if (closed[size_t(cur)]) continue;
        if (cur == to) break;
        closed[size_t(cur)] = 1;
        for (int nx : nodes[size_t(cur)].next) {
            float cost = g[size_t(cur)] +
                         glm::length(nodes[size_t(nx)].position - nodes[size_t(cur)].position);
            if (cost < g[size_t(nx)]) {
                g[size_t(nx)] = cost;
                came[size_t(nx)] = cur;
                open.push({cost + glm::length(nodes[size_t(nx)].position - goal), nx});
            }
        }
    }
    // Only the start may keep -1 on a found route, and from == to has already returned, so -1 here
    // means the goal was not reached.
    if (came[size_t(to)] < 0) return {};
    std::vector<int> route;
    for (int c = to; c != -1; c = came[size_t(c)]) route.push_back(c);
    std::reverse(route.begin(), route.end());
    return route;
}

float RoadGraph::TotalLengthMetres() const {
    double total = 0;
    for (const RoadNode& n : nodes)
        for (int j : n.next) total += glm::length(nodes[size_t(j)].position - n.position);
    return float(total);
}

std::vector<int> RoadGraph::DeadEnds() const {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].next.empty()) out.push_back(int(i));
    return out;
}

std::vector<int> RoadGraph::Unreachable() const {
    std::vector<char> incoming(nodes.size(), 0);
    for (const RoadNode& n : nodes)
        for (int j : n.next) incoming[size_t(j)] = 1;
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!incoming[i]) out.push_back(int(i));
    return out;
}

Vec3 RoadGraph::NodePosition(int node) const {
    if (node < 0 || node >= int(nodes.size())) return Vec3(0.f);
    return nodes[size_t(node)].position;
}

int RoadGraph::NextCount(int node) const {
    if (node < 0 || node >= int(nodes.size())) return 0;
    return int(nodes[size_t(node)].next.size());
}

int RoadGraph::Next(int node, int i) const {
    if (node < 0 || node >= int(nodes.size())) return -1;
    const auto& next = nodes[size_t(node)].next;
    return i >= 0 && i < int(next.size()) ? next[size_t(i)] : -1;
}

// Works in the ground plane and takes a lane's direction from its first link. Nodes without links
// are passed over, so the result can be -1 even when nodes exist.
int RoadGraph::NearestAhead(const Vec3& p, const Vec3& forward) const {
    // Score lanes by distance, with a penalty for running against forward: a car should join
    // its own side of the street, and the node should lie ahead rather than behind it.
    Vec3 f(forward.x, 0.f, forward.z);
    float fl = glm::length(f);
    if (fl < 1e-5f) return Nearest(p);
    f /= fl;
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const RoadNode& n = nodes[i];
        if (n.next.empty()) continue;
        Vec3 dir = nodes[size_t(n.next[0])].position - n.position;
        dir.y = 0;
        float dl = glm::length(dir);
        if (dl < 1e-5f) continue;
        float along = glm::dot(dir / dl, f);  // 1 same way, -1 opposite
        Vec3 to = n.position - p;
        to.y = 0;
        float dist = glm::length(to);
        float behind = glm::dot(to, f) < 0.f ? 4.f : 0.f;
        // A node 10 m ahead on a lane going the same way scores 10. One only 2 m ahead on the
        // opposite lane scores 2 + 2 * 15 = 32 and loses.
        float score = dist + (1.f - along) * 15.f + behind;
        if (score < bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

}  // namespace vorn
