#pragma once
// Each time it is enabled its node becomes the last child of its parent, so it is drawn above
// its siblings (a dialog opened over others).
#include "engine/Component.h"

namespace vorn {

class BringToTop : public Behaviour<BringToTop> {
public:
    void OnEnable() override;
};

}  // namespace vorn
