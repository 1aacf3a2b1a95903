/*
 * The builders stack on one another: Canvas1280 makes the root, MakeRect places a node under a
 * parent, Box adds an Image to it and MakeButton adds a Button to that. UiFixture supplies the
 * screen size that gives the canvas its dimensions and the EventSystem that works on injected
 * input. Input is injected first and takes effect when Frames() runs.
 */
#pragma once
// Small builders for interface tests: a 1280 x 720 canvas and widgets placed in canvas units.
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace vorn::uitest {

inline Node* Canvas1280(const char* name = "Canvas", int order = 0) {
    Node* n = Node::Create(name);
    n->AddComponent<RectTransform>()->Stretch();
    auto* c = n->AddComponent<Canvas>();
    c->sortingOrder = order;
    return n;
}

inline Node* MakeRect(Node* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    Node* n = Node::Create(name, parent);
    n->AddComponent<RectTransform>()->Place(anchor, pos, size);
    return n;
}

// Anchored at the parent's bottom-left corner, so pos counts right and up from there.
inline Image* Box(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Node* n = MakeRect(parent, name, Vec2(0.f), pos, size);
    return n->AddComponent<Image>();
}

inline Button* MakeButton(Node* parent, const char* name, Vec2 pos, Vec2 size = {200, 60}) {
    Image* img = Box(parent, name, pos, size);
    return img->node()->AddComponent<Button>();
}

class UiFixture : public testing::EngineFixture {
protected:
    // The screen size is set before a test builds its canvas, since the stretched root takes its
    // size from the screen.
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(1280, 720);
        Input::ResetBindings();
        Node* es = Node::Create("EventSystem");
        events = es->AddComponent<EventSystem>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Screen size is static and some tests change it, so it is put back for whichever test
        // runs next.
        Screen::SetSize(1280, 720);
    }
    // Mouse down and up at a point, each read on its own frame.
    void ClickAt(Vec2 p) {
        // The pointer gets a frame of its own to arrive before the press, and it stays at p after
        // the click.
        Input::InjectMousePosition(p);
        Frames(1);
        Input::InjectMouseButton(0, true);
        Frames(1);
        Input::InjectMouseButton(0, false);
        Frames(1);
    }
    void Key(KeyCode k) {
        // The frame between press and release lets the key be seen as down.
        Input::InjectKey(k, true);
        Frames(1);
        Input::InjectKey(k, false);
        Frames(1);
    }
    EventSystem* events = nullptr;
};

}  // namespace vorn::uitest
