#pragma once
// A label that shows "Quality level : N" (the platform's quality level) each time it is shown,
// or nothing when `isShown` is off.
#include "engine/Component.h"

namespace vorn {

class GraphicQuality : public Behaviour<GraphicQuality> {
public:
    bool isShown = false;

    void OnEnable() override;
};

}  // namespace vorn
