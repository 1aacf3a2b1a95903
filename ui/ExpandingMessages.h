#pragma once
// A short message that grows while it fades, then removes its own node ("+100", "Checkpoint").
// Starts by itself when its node becomes active; the text sits on the same node.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class RectTransform;
class Text;

class ExpandingMessages : public Behaviour<ExpandingMessages> {
public:
    float speed = 100.f;  // scale growth per second, all three axes
    float lifeTime = 2.f;
    Color color = Color::White();  // its alpha is replaced by `alpha`
    float alpha = 1.f;
    Handle<RectTransform> myRectTransform;
    Handle<Text> myText;

    void Start() override;
    void Update() override;

private:
    Routine DestroyLater();
};

}  // namespace vorn
