#pragma once
// The garage's main interface: carousel, lock overlay, colours, tint, plate, figures, dialogs.
namespace vorn {

class Node;
class GarageController2;

// Builds the main canvas bound to `controller` (the node carrying it) and returns it.
Node* BuildGarageInterface(Node* controllerNode, GarageController2& garage);

// The parts shop beside the colour panel: its bars, price, buy and installed labels, the money
// in the header and the no-money dialog. Adds the shop's components to the controller node.
void BuildPartsShop(Node* canvas, Node* controllerNode, GarageController2& garage);

// The rating prompt, the share button and the daily colour's countdown.
void AddGarageSocial(Node* canvas, Node* controllerNode);

// The thumbs over the shown car's doors, hood and boot, drawn behind the panels of `canvas`.
void AddGarageThumbs(Node* canvas, GarageController2& garage);

}  // namespace vorn
