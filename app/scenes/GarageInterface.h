#pragma once
// The garage's main interface: carousel, lock overlay, colours, tint, plate, figures, dialogs.
namespace vorn {

class Node;
class GarageController2;

// Builds the main canvas bound to `controller` (the node carrying it) and returns it.
Node* BuildGarageInterface(Node* controllerNode, GarageController2& garage);

}  // namespace vorn
