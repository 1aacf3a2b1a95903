#pragma once
// The online side of the driving level: the room's objects (every player's car, made from the
// catalogue's networked model names) and the quick-play and trace hooks of the command line.
#include <string>

namespace vorn {

class GameController3;
class Node;

// Adds the room's objects to the level; `camera` is where the name boards turn to.
void AddLevelOnline(GameController3* level, Node* camera);

// A networked car model for a catalogue name ("SedanNetwork"); null for an unknown name.
Node* MakeNetworkCar(const std::string& prefab);

// --online NICKNAME: the level's nickname panel is filled and confirmed whenever it shows
// (a few times at most, so a server that refuses every room does not loop for ever).
void InstallOnlineQuickPlay(const std::string& nickname);

// --trace: players=N (the others in the room, as the on-screen count) and
// remotes=NICK:x,y,z|NICK:x,y,z (where each remote car is drawn).
void AddOnlineTraceFields();

}  // namespace vorn
