#pragma once
// The level's hazards and helpers on top of the town: the river that drowns the car (with its
// "wasted" banner, grey fade and restart panel), the hidden cars that unlock when found, the
// rear-view mirror and the navigator arrow. Found by the names the town gives its nodes, so a
// town without them just goes without.
namespace vorn {

class Camera;
class GameController3;
class Node;

void AddLevelHazards(Node* town, Node* canvas, GameController3* level, Camera* camera);

}  // namespace vorn
