/*
 * Show sets up a straight slide between two offsets, and Update carries it out from the time
 * elapsed since startTime. Hiding waits delayBeforeHide first and only moves the panel; the node
 * stays active.
 */
#include "ui/TranslatingPanel.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

// home must be read before the first SetOffset, since all offsets are measured from it.
void TranslatingPanel::Awake() {
    if (auto* rt = GetComponent<RectTransform>())
        home = Vec3(rt->anchoredPosition, 0.f);
    else
        home = gameObject().localPosition;
}

void TranslatingPanel::OnEnable() {
    if (movingImmediatly) Show(true);
}

Vec3 TranslatingPanel::Offset() const {
    if (auto* rt = GetComponent<RectTransform>()) return Vec3(rt->anchoredPosition, 0.f) - home;
    return gameObject().localPosition - home;
}

void TranslatingPanel::SetOffset(const Vec3& offset) {
    if (auto* rt = GetComponent<RectTransform>())
        rt->anchoredPosition = Vec2(home + offset);
    else
        gameObject().localPosition = home + offset;
}

void TranslatingPanel::Show(bool show) {
    if (!show) {
        StartRoutine(HideLater());
        return;
    }
    start = Vec3(0.f, 60.f, 0.f);
    end = Vec3(0.f);
    startTime = float(Time::time);
    journeyLength = glm::length(end - start);
    isMoving = true;
}

Routine TranslatingPanel::HideLater() {
    co_await WaitSeconds(delayBeforeHide);
    start = Vec3(0.f);
    end = Vec3(0.f, 60.f, 0.f);
    startTime = float(Time::time);
    journeyLength = 60.f;
    isMoving = true;
}

void TranslatingPanel::Update() {
    if (!isMoving) return;
    // Distance covered over the whole distance: at speed 100 over 60 units, 0.3 seconds gives 0.5
    // and the slide ends after 0.6.
    const float fraction =
        journeyLength > 0.f
            ? std::clamp((float(Time::time) - startTime) * speed / journeyLength, 0.f, 1.f)
            : 1.f;
    const Vec3 at = glm::mix(start, end, fraction);
    SetOffset(at);
    // Reached exactly, because the clamp stops fraction at 1, where mix returns end.
    if (at == end) isMoving = false;
}

const OperationTable& TranslatingPanel::Operations() {
    static const OperationTable table{
        Bind("Show", &TranslatingPanel::Show),
    };
    return table;
}

}  // namespace vorn
