#pragma once
// One hood choice of a car.
#include "engine/Node.h"

namespace vorn {

struct CustomHood {
    Handle<Node> hood;

    void SetActive(bool value) {
        if (hood) hood->SetActive(value);
    }
};

}  // namespace vorn
