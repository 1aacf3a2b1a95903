#pragma once
// The player's car (the active node tagged "Player") for code that asks every frame: the scene
// is searched once and the answer kept while that node lives, stays active and keeps the tag,
// so the question costs a handle check rather than a walk over the whole town.
namespace vorn {

class Node;

Node* FindPlayerCar();

}  // namespace vorn
