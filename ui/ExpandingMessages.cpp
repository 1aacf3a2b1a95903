/*
 * Centres the message on its anchor at start, then enlarges and fades it each frame while a
 * separate routine waits out its lifetime and destroys the node.
 */
#include "ui/ExpandingMessages.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vorn {

void ExpandingMessages::Start() {
    myRectTransform = Handle<RectTransform>(GetComponent<RectTransform>());
    myText = Handle<Text>(GetComponent<Text>());
    node()->localPosition = Vec3(0.f);
    if (RectTransform* r = myRectTransform.Get()) r->anchoredPosition = Vec2(0.f);
    StartRoutine(DestroyLater());
}

Routine ExpandingMessages::DestroyLater() {
    co_await WaitSeconds(lifeTime);
    Node::Destroy(node());
}

void ExpandingMessages::Update() {
    const float dt = Time::deltaTime;
    node()->localScale += Vec3(dt * speed);
    // Loses 0.5 a second whatever the lifetime, so from 1 the text is invisible after 2 seconds.
    alpha -= 0.5f * dt;
    if (Text* t = myText.Get()) {
        // Works on a copy, so the configured colour keeps its own alpha.
        Color c = color;
        c.a = std::clamp(alpha, 0.f, 1.f);
        t->color = c;
    }
}

}  // namespace vorn
