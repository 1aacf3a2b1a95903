#pragma once
// The driving level's brush pickup: one locked brush offered at one of the town's
// "BrushPickups" places, collected by driving into it.
namespace vorn {

class Node;

void AddBrushPickup(Node* town);

}  // namespace vorn
