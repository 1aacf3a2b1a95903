/*
 * Resets the message's position at start, then raises and fades it each frame, while a separate
 * routine destroys the node once the lifetime is over. The fade and the lifetime run
 * independently.
 */
#include "ui/FloatingMessages.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vorn {

void FloatingMessages::Start() {
    myRectTransform = Handle<RectTransform>(GetComponent<RectTransform>());
    myText = Handle<Text>(GetComponent<Text>());
    node()->localPosition = Vec3(0.f);
    if (RectTransform* r = myRectTransform.Get()) r->anchoredPosition = Vec2(0.f);
    StartRoutine(DestroyLater());
}

Routine FloatingMessages::DestroyLater() {
    co_await WaitSeconds(lifeTime);
    Node::Destroy(node());
}

void FloatingMessages::Update() {
    const float dt = Time::deltaTime;
    // The canvas places a rectangle by its anchored position; plain nodes by their own.
    if (RectTransform* r = myRectTransform.Get())
        r->anchoredPosition.y += dt * speed;
    else
        node()->localPosition.y += dt * speed;
    // Loses 1 a second, so a message starting at 1 is invisible after one second, even if its node
    // lives longer. The value goes on below zero, hence the clamp.
    alpha -= dt;
    if (Text* t = myText.Get()) t->color = Color(1.f, 1.f, 1.f, std::clamp(alpha, 0.f, 1.f));
}

}  // namespace vorn
