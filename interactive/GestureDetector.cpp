/*
 * Follows one press from start to release. Update reads the pointer, drops the press if it lies
 * outside the touch area, then looks for a press, a release or a held frame in that order.
 * prevTouchPosition is set on the press and moved on in held frames, so swipes and moves report a
 * one-frame step, not the whole drag. The wheel is handled last and needs no press.
 */
#include "interactive/GestureDetector.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace vorn {
namespace {

Vec2 PointerPosition() {
    const auto& touches = Input::touches();
    return touches.empty() ? Input::mousePosition() : touches[0].position;
}

bool PrimaryDown() {
    const auto& touches = Input::touches();
    if (!touches.empty() && touches[0].phase == TouchPhase::Began) return true;
    return Input::GetMouseButtonDown(0);
}

bool PrimaryUp() {
    const auto& touches = Input::touches();
    // A cancelled touch counts as a release, so isPressed does not stay set after the finger is
    // lost.
    if (!touches.empty() &&
        (touches[0].phase == TouchPhase::Ended || touches[0].phase == TouchPhase::Canceled))
        return true;
    return Input::GetMouseButtonUp(0);
}

}  // namespace

GestureDetector* GestureDetector::Instance() {
    return instance.Get();
}

void GestureDetector::Awake() {
    canvas = Handle<Canvas>(GetComponent<Canvas>());
    if (!canvas && touchOverlay)
        Log::Warning(
            "GestureDetector have to be a child of Canvas for access to extended touch "
            "functionality.");
}

void GestureDetector::OnEnable() {
    instance = Handle<GestureDetector>(this);
}

void GestureDetector::OnDisable() {
    instance = {};
}

void GestureDetector::Update() {
    const Vec2 pointer = PointerPosition();
    // The area limits input only when a Canvas was found in Awake. Outside it the early return
    // also skips the release and the wheel, so a drag that leaves the area ends without a swipe.
    if (RectTransform* area = touchOverlay.Get(); area && canvas) {
        if (!area->ScreenRect().Contains(pointer)) {
            isPressed = false;
            return;
        }
    }
    if (PrimaryDown() && !isPressed) {
        const EventSystem* es = EventSystem::current();
        // The id -1 stands for the mouse when there are no touches.
        const int pointerId = Input::touches().empty() ? -1 : Input::touches()[0].fingerId;
        if (!(ignoreInterfacePresses && es && es->IsPointerOverGameObject(pointerId))) {
            isPressed = true;
            prevTouchPosition = Vec3(pointer, 0.f);
        }
    }
    if (PrimaryUp()) {
        if (isPressed && onSwipe.GetListenerCount() > 0)
            onSwipe.Invoke(pointer - Vec2(prevTouchPosition));
        isPressed = false;
    } else if (isPressed) {
        const auto& touches = Input::touches();
        if (touches.size() == 2 && onZoom.GetListenerCount() > 0) {
            const Vec2 p0 = touches[0].position, p1 = touches[1].position;
            // Subtracting the deltas gives last frame's finger positions. Fingers 100 pixels apart
            // then and 80 now give 100 - 80 = 20.
            const float before =
                glm::length((p0 - touches[0].deltaPosition) - (p1 - touches[1].deltaPosition));
            onZoom.Invoke(before - glm::length(p0 - p1));
        } else if (onMove.GetListenerCount() > 0) {
            onMove.Invoke(pointer - Vec2(prevTouchPosition));
        }
        prevTouchPosition = Vec3(pointer, 0.f);
    }
    // The desktop's wheel zooms whether or not a drag is going on; not over the interface (a
    // scrolling list takes it there).
    const float wheel = Input::mouseScrollDelta();
    if (wheel != 0.f && onZoom.GetListenerCount() > 0) {
        const EventSystem* es = EventSystem::current();
        // The minus matches the pinch sign: a wheel value of 1 gives -40 with the default step, as
        // when fingers spread by 40 pixels.
        if (!(ignoreInterfacePresses && es && es->IsPointerOverGameObject(-1)))
            onZoom.Invoke(-wheel * wheelZoomPixels);
    }
}

}  // namespace vorn
