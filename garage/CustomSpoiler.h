#pragma once
// One spoiler choice of a car.
#include "engine/Node.h"

namespace vorn {

struct CustomSpoiler {
    Handle<Node> spoiler;

    void SetActive(bool value) {
        if (spoiler) spoiler->SetActive(value);
    }
};

}  // namespace vorn
