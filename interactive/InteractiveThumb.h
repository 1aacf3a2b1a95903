#pragma once
// Thumbs: small on-screen buttons that float over a point of a car (a door, the hood) and open
// or close its interactive part when tapped. The interactive canvas makes their elements and
// keeps them over their anchors.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Button;
class Image;
class Sprite;
class InteractiveCanvas;
class InteractiveObject;
class DependableInteractiveObject;

class InteractiveThumb : public Behaviour<InteractiveThumb> {
public:
    NodeTemplate thumbTemplate;  // null: the canvas's default element
    Handle<InteractiveObject> attachedObject;
    bool IsVisible = false;
    Handle<Node> selfTransform;
    Handle<InteractiveCanvas> canvas;
    Handle<Node> thumbObject;
    float colliderRadius = 0.1f;

    void Awake() override;
    void Start() override;

    void Show();
    void Hide();
    void SetVisible(bool visible);
    virtual void SetAlpha(float alpha) {}
    virtual void OnInteract();

protected:
    virtual void OnVisibleStateChanged(bool visible);
    virtual void OnThumbCreated(Node* thumb) {}
    virtual void OnThumbDestroyed() {}

private:
    Routine AddTrigger();
};

class DependedInteractiveThumb : public Behaviour<DependedInteractiveThumb, InteractiveThumb> {
public:
    Handle<DependableInteractiveObject> dependedObject;
    void Awake() override;
};

// The button inside a thumb's element.
class InteractiveThumbButton : public Behaviour<InteractiveThumbButton> {
public:
    Handle<Image> image;
    Button* button() const;
};

class ButtonThumb : public Behaviour<ButtonThumb, DependedInteractiveThumb> {
public:
    std::shared_ptr<Sprite> buttonSprite, buttonSpriteOpened;
    bool useCustomColor = false;
    Color customColor = Color::White();
    Event<> onClick;
    Handle<InteractiveThumbButton> button;
    float originButtonAlpha = 1.f;

    void OnEnable() override;
    void OnDisable() override;
    void OnInteract() override;
    void SetAlpha(float alpha) override;

protected:
    void OnThumbCreated(Node* thumb) override;
    void OnThumbDestroyed() override;
    virtual void AttachedObject_onInteractionStateChanged(bool isOnInteraction);
    Subscription attachedSub;
};

class CarPartThumb : public Behaviour<CarPartThumb, ButtonThumb> {
public:
    bool visibleOnOpenDepended = false;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnThumbCreated(Node* thumb) override;
    void AttachedObject_onInteractionStateChanged(bool isOnInteraction) override;

private:
    void FollowDepended();
    Subscription dependedSub;
};

// Shows the thumbs whose trigger spheres enter its volume, hides them when they leave.
class PlayerBehaviour : public Behaviour<PlayerBehaviour> {
public:
    uint32_t interactiveLayer = ~1u;
    std::vector<Handle<InteractiveThumb>> interactiveThumbs;
    float radius = 1.f;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;
};

}  // namespace vorn
