#pragma once
// A short message that rises while it fades (white), then removes its own node.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class RectTransform;
class Text;

class FloatingMessages : public Behaviour<FloatingMessages> {
public:
    float speed = 100.f;  // interface units per second, upwards
    float lifeTime = 2.f;
    float alpha = 1.f;
    Handle<RectTransform> myRectTransform;
    Handle<Text> myText;

    void Start() override;
    void Update() override;

private:
    Routine DestroyLater();
};

}  // namespace vorn
