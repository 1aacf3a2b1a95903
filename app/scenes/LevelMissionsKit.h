#pragma once
// What the level's mission set-ups share: markers, gates and arrows in the town, the panels on
// the missions' canvas, computer-driven cars from the catalogue, and lines along the lanes.
// Each mission's set-up (LevelMissions*.cpp) builds on these; AddLevelMissions calls them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vorn {

class AiDriver;
class CarState;
class FreightMissionController;
class GameController3;
class Node;
class RaceController;
class StopIntruderMission;
class Text;
class TriggerEvents;
class TupleMissionController;

namespace mission_setup {

constexpr Color kFreightColor{0.98f, 0.62f, 0.16f, 1.f};
constexpr Color kEscortColor{0.36f, 0.62f, 0.98f, 1.f};
constexpr Color kIntruderColor{0.87f, 0.29f, 0.27f, 1.f};
constexpr Color kRaceColor{0.95f, 0.96f, 0.98f, 1.f};
constexpr Color kGoalColor{0.36f, 0.86f, 0.42f, 1.f};

MaterialPtr Glow(Color c, const char* name);
void Show(Node* n, MeshPtr mesh, MaterialPtr m);
// A place marker: a glowing pad on the road with a post and a lamp on top, and its volume.
Node* Marker(Node* parent, const char* name, const Vec3& at, const Quat& rot, Color color,
             Vec3 volume);
// An arch across the road: the race's gates.
Node* Gate(Node* parent, const std::string& name, const Vec3& at, const Quat& rot, float width);
// The arrow over the player's car that points at what to drive to.
Node* Arrow(Node* parent, const char* name, Color color);
Text* Title(Node* panel, std::string_view text, float y, int size = 30);
// A start dialog at the bottom of the screen: what the job is, Start and Not now. Escape is
// "Not now"; the keyboard's focus starts on Start.
Node* StartDialog(Node* canvas, const char* name, std::string_view title, std::string_view body,
                  Node* target, const char* operation, std::string_view startLabel = "Start");
// A result panel over a dimmed level: title, message and one button.
Node* ResultPanel(Node* canvas, const char* name, std::string_view title, std::string_view body,
                  Color titleColor, Node* target, const char* operation, Text** messageOut);
// A small panel at the top centre while a mission runs.
Node* Hud(Node* canvas, const char* name, std::string_view title, Text** valueOut,
          float height = 110.f);
// A hint that fades in at the start of a job, stays a few seconds and fades out.
Node* Hint(Node* canvas, const char* name, std::string_view text);
// A computer-driven car from the catalogue, parked: its driver waits to be switched on.
AiDriver* AiCar(Node* parent, const CarState& entry, const std::string& name, const Vec3& at,
                const Quat& rot, uint32_t seed);
// Where a car waits for its mission beside the lane point `onLane` (forward: along the lane):
// pulled over to the right, two wheels up on the kerb, its body clear of the lane so traffic
// and the player drive past it. Once driving it steers back onto the lane.
Vec3 Kerbside(const Vec3& onLane, const Vec3& forward);
// Catalogue cars other than the player's, round and round.
std::vector<const CarState*> OtherCars();
Quat Facing(const Vec3& forward);
// A point `metres` along a polyline (before its start for a negative one), and the direction
// there.
Vec3 AlongLine(const std::vector<Vec3>& line, float metres, Vec3* forward);
// The rest of a polyline from `metres` along it.
std::vector<Vec3> RouteFrom(const std::vector<Vec3>& line, float metres);
std::vector<Vec3> Children(Node* group);
// Along the lanes from a to b (each joined on its lane running along its forward, not the
// one beside it going the other way); the straight line when the lanes do not join them.
void AppendRoute(std::vector<Vec3>& line, const Vec3& a, const Vec3& aForward, const Vec3& b,
                 const Vec3& bForward);
// Gives a trigger volume an event list that calls `operation` on target for the player's car.
TriggerEvents* PlayerEvents(Node* volume);

struct Built {
    Handle<FreightMissionController> freight;
    Handle<TupleMissionController> escort;
    Handle<StopIntruderMission> intruder;
    Handle<RaceController> race;
    Handle<Node> freightStart, escortStart, intruderStart, intruderChasePoint;
};

// Each mission's set-up under `missions` (its nodes) and `ui` (its panels); one whose town
// places are missing logs which and is left out.
void BuildFreight(Node* places, Node* missions, Node* ui, GameController3* level, Built& out);
void BuildEscort(Node* places, Node* missions, Node* ui, GameController3* level, Built& out);
void BuildIntruder(Node* places, Node* missions, Node* ui, Built& out);
void BuildRace(Node* places, Node* missions, Node* ui, Node* main, Built& out);

}  // namespace mission_setup
}  // namespace vorn
