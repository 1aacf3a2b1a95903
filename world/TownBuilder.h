#pragma once
// Builds Level_1's town under a node: streets with kerbs and markings, city blocks, buildings,
// parks, the river with its bridges, gas stations, street lamps, traffic lights, the sun, and
// the named (empty) nodes where the level places cars, missions and pickups:
//   "SinglePlayerSpawnPoints", "MultiplayerSpawnPoints", "GasStations" (each station with
//   "OuterTrigger" and "PumpSpot"), "MissionPlaces", "CarUnlockSpots", "SirenPickups",
//   "BrushPickups", "StreetLamps", "TrafficLights", "Water".
// Everything a car can touch has a static collider on its layer (engine/physics/Layers.h).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Camera;
class Node;

struct TownPlace {
    std::string name;
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    Handle<Node> node;
};

struct TownLayout {
    std::vector<TownPlace> startPoints;  // single-player, named after the place
    std::vector<TownPlace> onlineStartPoints;
    std::vector<TownPlace> gasStations;  // the station nodes
    std::vector<TownPlace> pumpSpots;    // the "PumpSpot" of each station, same order
    std::vector<TownPlace> missionPlaces;
    std::vector<TownPlace> unlockSpots;  // named after the car id
    std::vector<TownPlace> sirenPickups;
    std::vector<TownPlace> brushPickups;
    std::vector<Handle<Node>> brokenLamps;  // lamps that should flicker
    Handle<Node> sun;
    Handle<Node> water;
    float roadLengthMetres = 0;
    int buildingCount = 0;
    Vec2 boundsMin{0.f}, boundsMax{0.f};  // x, z of the ground
};

Node* BuildTown(Node* root, uint32_t seed, TownLayout& out);

// Draw distances per layer and a far plane that suit the town (small props fade first).
void ApplyTownDrawDistances(Camera& camera);

}  // namespace vorn
