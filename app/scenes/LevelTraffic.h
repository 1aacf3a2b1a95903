#pragma once
// The town's background life: traffic cars riding the lanes (each stops for what is in front
// of it and drives on 2.1 s after it has gone), traffic light posts that fall when the player
// hits them, advertising screens with cross-fading pictures and scrolling bands, and the
// signs over the gas stations that turn to the camera. Found by the names the town gives its
// nodes ("TrafficLights", "StreetLamps", "GasStations"); a town without them goes without.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Node.h"

namespace vorn {

class Node;

struct TrafficSettings {
    int cars = 24;
    uint32_t seed = 7;
    float minSpeed = 7.f, maxSpeed = 10.f;  // m/s
    float spacing = 30.f;                   // metres between cars at the start
    float clearOfStarts = 40.f;             // metres kept free around the player's start points
};

// The seed the level lays its traffic out with (which lanes, models, paints and speeds): the
// game's --seed when one is given, else TrafficSettings' own, so a run without one stays as it
// was.
void SetLevelTrafficSeed(std::optional<uint32_t> seed);

// Everything below, under the town. The signs turn to `camera` (the level's main camera when
// null; pass it while the level is being built, when the scene cannot be searched yet).
void AddLevelTraffic(Node* town, Node* camera = nullptr);

// The traffic cars alone (benchmarks and tests call it with their own settings); returns the
// node that holds them.
Node* AddTraffic(Node* town, const TrafficSettings& settings);
// A traffic car model of one of the catalogue's cars, in plain paint; null for an unknown id.
NodeTemplate MakeTrafficCarTemplate(const std::string& carId);

}  // namespace vorn
