#pragma once
// The garage's paint workshop: the brush painter on the paint camera and the paint screen under
// the paint canvas, wired to the garage controller's painting entry points.
namespace vorn {

class Node;
class GarageController2;

// paintCamera follows viewCamera (the camera the garage is seen through) so strokes land where
// the pointer is. controllerNode carries the garage controller (apply, clean, finish).
void BuildPaintWorkshop(Node* paintCanvas, Node* paintCamera, Node* viewCamera,
                        Node* controllerNode, GarageController2& garage);

}  // namespace vorn
