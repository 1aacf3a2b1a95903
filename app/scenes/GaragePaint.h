#pragma once
// The garage's paint workshop: the brush painter on the paint camera and the paint screen under
// the paint canvas, wired to the garage controller's painting entry points.
#include <vector>

#include "engine/Component.h"

namespace vorn {

class Node;
class GarageController2;
class PaintButton;

// The paint screen's body-colour swatches (each a PaintButton), filled from the garage car's
// colour set each time the screen shows: only the colours the player may use, in their order.
class PaintBodyColours : public Behaviour<PaintBodyColours> {
public:
    Handle<GarageController2> garage;
    std::vector<Handle<PaintButton>> slots;

    void OnEnable() override;
    void Refresh();
};

// paintCamera follows viewCamera (the camera the garage is seen through) so strokes land where
// the pointer is. controllerNode carries the garage controller (apply, clean, finish).
void BuildPaintWorkshop(Node* paintCanvas, Node* paintCamera, Node* viewCamera,
                        Node* controllerNode, GarageController2& garage);

}  // namespace vorn
