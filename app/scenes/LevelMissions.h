#pragma once
// The missions and races of Level_1, placed on the town's "MissionPlaces": the freight run, the
// escort, the stop-intruder chase and the ring-road race, with their markers, start dialogs,
// panels and messages on the level's canvas. A mission whose places are missing is left out
// with a logged reason; the level goes on without it.
namespace vorn {

class GameController3;
class Node;

void AddLevelMissions(Node* town, Node* canvas, GameController3* level);

}  // namespace vorn
