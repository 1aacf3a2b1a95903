#pragma once
// An interface group shown and hidden with a quick fade of its canvas group. Show activates the
// node and fades it in; Hide fades it out and then deactivates it (at once when it is already
// inactive or does not fade). A Show during a fade-out takes over: the node stays and fades in
// from nothing. The fade steps with the physics, so it stands still while the game is paused.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CanvasGroup;

class GUIGroup : public Behaviour<GUIGroup> {
public:
    bool autoShow = false;
    bool fade = true;
    float fadeDuration = 0.1f;

    void OnEnable() override;

    void Show();
    void Show(float delay);
    void Hide();
    void Hide(float delay);
    void SetVisible(bool visible);
    bool IsShown() const;
    // The canvas group on the node (one is added when it has none).
    CanvasGroup* Group();

    static const OperationTable& Operations();

private:
    Routine Fade(float fromAlpha, float toAlpha, bool closeAfter);
    Handle<CanvasGroup> group;
    RoutineHandle running;
};

}  // namespace vorn
