/*
 * Shows and hides a node by fading its CanvasGroup. With fade on, Show and Hide each stop the fade
 * in progress and start a new one, keeping its handle in running so that two fades do not write
 * alpha at once. The delayed forms wait on a separate host and then call the plain ones; a later
 * Show or Hide does not cancel them.
 */
#include "ui/GUIGroup.h"

#include <algorithm>

#include "core/RoutineHost.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace vorn {
namespace {

// Delays wait on a host that always runs: a hidden group cannot run its own routines.
RoutineHost* DelayHost() {
    if (auto* host = Node::FindObjectOfType<RoutineHost>()) return host;
    Node* n = Node::Create("GUIGroupDelays");
    return n->AddComponent<RoutineHost>();
}

// Holds a handle, not a pointer, since the group may be gone when the wait ends; the call is then
// dropped.
Routine CallLater(float delay, Handle<GUIGroup> target, bool show) {
    co_await WaitSeconds(delay);
    if (GUIGroup* g = target.Get()) show ? g->Show() : g->Hide();
}

}  // namespace

void GUIGroup::OnEnable() {
    if (autoShow) Show();
}

CanvasGroup* GUIGroup::Group() {
    if (!group) {
        CanvasGroup* g = GetComponent<CanvasGroup>();
        if (!g) g = gameObject().AddComponent<CanvasGroup>();
        group = Handle<CanvasGroup>(g);
    }
    return group.Get();
}

// Reads the node's own switch, so it stays true through a fade-out and under a hidden parent.
bool GUIGroup::IsShown() const {
    return gameObject().activeSelf();
}

void GUIGroup::Show() {
    gameObject().SetActive(true);
    if (!fade) return;
    if (running) StopRoutine(running);
    running = {};
    if (!gameObject().activeInHierarchy()) {
        Group()->alpha = 1.f;  // under a hidden parent: shows whole when the parent does
        return;
    }
    running = StartRoutine(Fade(0.f, 1.f, false));
}

void GUIGroup::Hide() {
    if (running) StopRoutine(running);
    running = {};
    // An inactive node cannot run the fade, so it is switched off here or it would reappear with
    // its parent.
    if (!gameObject().activeInHierarchy() || !fade) {
        gameObject().SetActive(false);
        return;
    }
    running = StartRoutine(Fade(1.f, 0.f, true));
}

void GUIGroup::Show(float delay) {
    DelayHost()->StartRoutine(CallLater(delay, Handle<GUIGroup>(this), true));
}

void GUIGroup::Hide(float delay) {
    DelayHost()->StartRoutine(CallLater(delay, Handle<GUIGroup>(this), false));
}

void GUIGroup::SetVisible(bool visible) {
    visible ? Show() : Hide();
}

Routine GUIGroup::Fade(float fromAlpha, float toAlpha, bool closeAfter) {
    CanvasGroup* g = Group();
    g->alpha = fromAlpha;
    float timer = 0.f;
    co_await NextFrame();
    // The last step goes past fadeDuration and is clamped, so alpha lands on toAlpha: with 0.1 and
    // steps of 0.04, t is 0.4, 0.8, 1. A duration of 0 still gets one step, with t at 1.
    while (timer <= fadeDuration) {
        co_await NextPhysicsStep();
        timer += Time::fixedDeltaTime;
        const float t = fadeDuration > 0.f ? std::min(1.f, timer / fadeDuration) : 1.f;
        if (CanvasGroup* cg = group.Get()) cg->alpha = fromAlpha + (toAlpha - fromAlpha) * t;
    }
    co_await NextFrame();
    if (closeAfter) {
        // Cleared first, as no line after SetActive can be counted on to run.
        running = {};
        gameObject().SetActive(false);  // which ends this routine too
    }
}

const OperationTable& GUIGroup::Operations() {
    // The lambdas pick one overload each; &GUIGroup::Show alone would be ambiguous.
    static const OperationTable table{
        Bind<float>(
            "Show", +[](GUIGroup& g, float delay) { g.Show(delay); }),
        Bind(
            "Show", +[](GUIGroup& g) { g.Show(); }),
        Bind<float>(
            "Hide", +[](GUIGroup& g, float delay) { g.Hide(delay); }),
        Bind(
            "Hide", +[](GUIGroup& g) { g.Hide(); }),
        Bind("SetVisible", &GUIGroup::SetVisible),
    };
    return table;
}

}  // namespace vorn
