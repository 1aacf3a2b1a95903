#pragma once
// The layer of the thumbs' on-screen elements: made from a template, kept over their anchors
// after every frame's updates, faded together.
#include <map>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Camera;
class InteractiveThumb;

class InteractiveCanvas : public Behaviour<InteractiveCanvas> {
public:
    static constexpr float MIN_ALPHA = 0.01f;
    static constexpr float MAX_ALPHA = 0.8f;
    static constexpr float FADE_TIME = 0.5f;
    static constexpr float HIGHLIGHT_TIME = 7.0f;

    NodeTemplate defaultThumbTemplate;
    Handle<Node> container;
    float interactiveUIAlpha = MIN_ALPHA;
    bool highlighted = false;
    Handle<Camera> activeCamera;
    // Screen pixels: a thumb whose element would land this close to a nearer thumb's is set
    // aside off screen, so two markers never sit on each other (0: never).
    float minSeparation = 0.f;

    void OnDisable() override;
    void LateUpdate() override;

    bool IsThumbShown(const InteractiveThumb* thumb) const;
    Node* ShowInteractive(InteractiveThumb* thumb, const NodeTemplate& thumbTemplate = {});
    bool DestroyInteractive(InteractiveThumb* thumb);
    void SetInteractiveUIVisible(bool visible);
    void HighlightInteractiveElements();
    Camera* GetActiveCamera();
    // Counts entries, including those whose element could not be made for want of a template.
    size_t shownCount() const { return objects.size(); }

    static const OperationTable& Operations();

private:
    Routine Fade(float from, float to, float seconds);
    Routine Highlight();
    void ApplyAlpha();
    // The raw pointer serves as a lookup key and is not followed. The thumb is reached through its
    // handle, which lets LateUpdate notice one that has gone.
    std::map<const InteractiveThumb*, std::pair<Handle<InteractiveThumb>, Handle<Node>>> objects;
};

}  // namespace vorn
