#pragma once
// Scrolls its scroll view back and forth between its ends by itself, `speed` view lengths a
// second, reversing at either end (credits, long notices).
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ScrollRect;

enum class ScrollMode { VERTICAL = 0, HORIZONTAL = 1 };

class AutoScrollRect : public Behaviour<AutoScrollRect> {
public:
    ScrollMode mode = ScrollMode::HORIZONTAL;
    float speed = 1.f;
    float bias = 0.f;
    bool forward = true;

    void Update() override;

private:
    Handle<ScrollRect> view;
};

}  // namespace vorn
