#pragma once
// A body-colour button of the paint screen: recolours every PaintRenderer and sets the colour
// index on every CarTuningController of the scene.
#include "engine/Component.h"
#include "engine/Operations.h"

namespace vorn {

class PaintButton : public Behaviour<PaintButton> {
public:
    Color color = Color::White();
    int index = 0;

    void DoPaint();

    static const OperationTable& Operations();
};

}  // namespace vorn
