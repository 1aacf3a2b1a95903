#pragma once
// Level_1's town as plain data: where the roads, junctions, blocks, buildings, parks, the
// river and its bridges, the gas stations, the street furniture and the named places are, and
// the lane graph that follows the roads. TownBuilder turns it into nodes; tests and tools read
// it without a scene.
//
// Axes: x east, z north, y up; metres. The ground is at y = 0 and every road surface at
// kRoadTop, so the network is flat and bridges are level with the streets.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "world/RoadGraph.h"

namespace vorn {

struct TownRoad {
    std::vector<Vec3> centre;  // centre line from junction `from` to junction `to`
    int from = -1, to = -1;
    float width = 10.f;
    bool kerbs = true;  // low kerbs along both edges (streets inside the grid have pavements)
};

struct TownJunction {
    Vec3 position{0.f};
    std::vector<int> roads;
};

struct TownBox {
    Vec3 center{0.f};  // of the footprint, on the ground
    Vec3 size{1.f};    // x, height, z
    float yaw = 0;     // degrees about y
    int style = 0;
};

struct TownPoint {
    std::string name;
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
};

struct TownRect {
    Vec2 min{0.f}, max{0.f};  // x, z
    bool Contains(Vec2 p, float margin = 0.f) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
               p.y <= max.y + margin;
    }
};

struct TownPlan {
    static constexpr float kRoadTop = 0.02f;      // road surface height
    static constexpr float kPavementTop = 0.15f;  // raised blocks and pavements
    static constexpr float kLaneOffset = 2.5f;    // lane centre from the road's centre line

    std::vector<TownJunction> junctions;
    std::vector<TownRoad> roads;
    std::vector<TownRect> blocks;  // raised city blocks between the grid streets
    std::vector<TownRect> parks;   // blocks (or open ground) given to grass and trees
    std::vector<TownBox> buildings;
    std::vector<Vec3> trees;
    std::vector<TownPoint> lamps;          // forward: the way the lamp arm reaches (over the road)
    std::vector<int> brokenLamps;          // indices into lamps
    std::vector<TownPoint> trafficLights;  // forward: the way the signal faces
    TownRect river;                        // the water's extent (x, z)
    float riverBed = -4.f, waterLevel = -1.1f;
    std::vector<TownBox> bridges;        // deck boxes: center on the road, size x/z, yaw
    std::vector<TownPoint> gasStations;  // centre of the forecourt; forward: away from the road
    TownRect ground;

    // Named places, all on lanes and facing along them unless said otherwise.
    std::vector<TownPoint> startPoints;  // single-player
    std::vector<TownPoint> onlineStartPoints;
    std::vector<TownPoint> missionPlaces;
    std::vector<TownPoint> escortRoute;      // points along the lanes from Escort to EscortEnd
    std::vector<TownPoint> raceCheckpoints;  // gates round the ring road, in order
    std::vector<TownPoint> unlockSpots;      // named after the car id they unlock
    std::vector<TownPoint> sirenPickups;
    std::vector<TownPoint> brushPickups;

    RoadGraph graph;

    // Centre-line metres of all roads (each street once).
    float RoadLengthMetres() const;
};

// Polyline helpers the builder shares: a line moved sideways (to the right of its direction,
// negative: left), and the part of a line between trimA metres from its start and trimB
// metres from its end, resampled at about `step` metres.
std::vector<Vec3> TownOffsetLine(const std::vector<Vec3>& line, float offset);
std::vector<Vec3> TownTrimLine(const std::vector<Vec3>& line, float trimA, float trimB, float step);

// The same seed gives the same town; the seed varies building heights, tree places and which
// lamps are broken, never the roads or the named places.
TownPlan MakeTownPlan(uint32_t seed);

}  // namespace vorn
