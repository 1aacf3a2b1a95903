/*
 * Brings up a thumb's button when the player's volume meets its trigger sphere, and passes taps to
 * the attached part. PlayerBehaviour calls Show and Hide, the canvas makes or destroys the
 * element, and the OnThumbCreated and OnThumbDestroyed hooks connect or release the button. The
 * part's state signals then come back to lock the button, swap its sprite and, for a dependent
 * thumb, hide or show it.
 */
#include "interactive/InteractiveThumb.h"

#include "engine/Collider.h"
#include "engine/Operations.h"
#include "engine/physics/Colliders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "interactive/InteractiveCanvas.h"
#include "interactive/InteractiveObject.h"

namespace vorn {

void InteractiveThumb::Awake() {
    selfTransform = Handle<Node>(node());
    if (InteractiveObject* o = attachedObject.Get()) o->AttachThumb(this);
    if (auto* sphere = GetComponent<SphereCollider>()) {
        // The sphere serves here as a source for the radius. AddTrigger makes a new one from it
        // after the next physics step, this time as a trigger.
        colliderRadius = sphere->radius;
        Node::Destroy(sphere);
    } else {
        colliderRadius = 0.1f;
    }
}

void InteractiveThumb::Start() {
    StartRoutine(AddTrigger());
}

Routine InteractiveThumb::AddTrigger() {
    co_await NextPhysicsStep();
    if (!GetComponent<SphereCollider>()) {
        auto* sphere = node()->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = colliderRadius;
    }
}

void InteractiveThumb::Show() {
    InteractiveCanvas* c = Node::FindObjectOfType<InteractiveCanvas>();
    canvas = Handle<InteractiveCanvas>(c);
    if (!c || c->IsThumbShown(this)) return;
    Node* element = c->ShowInteractive(this, thumbTemplate);
    // The order matters: CarPartThumb's OnThumbCreated may change visibility, which needs
    // thumbObject, and SetAlpha needs the button and original alpha that ButtonThumb's hook
    // stores.
    thumbObject = Handle<Node>(element);
    OnThumbCreated(element);
    SetAlpha(c->interactiveUIAlpha);
}

void InteractiveThumb::Hide() {
    InteractiveCanvas* c = canvas.Get();
    // The hook runs only if the canvas really had an entry, so a second Hide does nothing.
    if (c && c->DestroyInteractive(this)) {
        thumbObject = {};
        OnThumbDestroyed();
    }
}

void InteractiveThumb::SetVisible(bool visible) {
    IsVisible = visible;
    OnVisibleStateChanged(visible);
}

void InteractiveThumb::OnVisibleStateChanged(bool visible) {
    // This switches the element on or off but leaves it registered with the canvas, unlike Hide,
    // which destroys it.
    if (Node* n = thumbObject.Get()) n->SetActive(visible);
}

void InteractiveThumb::OnInteract() {
    if (InteractiveObject* o = attachedObject.Get()) o->Interact();
}

void DependedInteractiveThumb::Awake() {
    InteractiveThumb::Awake();
    if (DependableInteractiveObject* d = dependedObject.Get()) d->AttachDependedThumb(this);
}

Button* InteractiveThumbButton::button() const {
    return GetComponent<Button>();
}

void ButtonThumb::OnEnable() {
    if (InteractiveObject* o = attachedObject.Get())
        attachedSub = o->onInteractionStateChanged.Subscribe(
            [this](bool running) { AttachedObject_onInteractionStateChanged(running); });
}

void ButtonThumb::OnDisable() {
    attachedSub.Reset();
}

void ButtonThumb::OnThumbCreated(Node* thumb) {
    // The search includes inactive children. Without a button in the element, the handle stays
    // empty and the later alpha and state calls do nothing.
    auto* b = thumb ? thumb->GetComponentInChildren<InteractiveThumbButton>(true) : nullptr;
    button = Handle<InteractiveThumbButton>(b);
    if (!b) return;
    if (Button* widget = b->button())
        widget->onClick.AddListener([self = Handle<ButtonThumb>(this)] {
            if (ButtonThumb* t = self.Get()) t->OnInteract();
        });
    if (Image* image = b->image.Get()) {
        if (buttonSprite) image->sprite = buttonSprite;
        // The alpha is read before a custom colour replaces it, so fades scale the image's own
        // alpha: 0.5 at a canvas alpha of 0.8 gives 0.4.
        originButtonAlpha = image->color.a;
        if (useCustomColor) image->color = customColor;
    }
}

void ButtonThumb::OnThumbDestroyed() {
    button = {};
}

void ButtonThumb::OnInteract() {
    InteractiveThumb::OnInteract();
    onClick.Invoke();
}

void ButtonThumb::SetAlpha(float alpha) {
    InteractiveThumbButton* b = button.Get();
    Image* image = b ? b->image.Get() : nullptr;
    if (image) image->color.a = originButtonAlpha * alpha;
}

void ButtonThumb::AttachedObject_onInteractionStateChanged(bool isOnInteraction) {
    InteractiveThumbButton* b = button.Get();
    // The button is locked while the part moves, so a tap cannot start a second movement over the
    // first.
    if (Button* widget = b ? b->button() : nullptr) widget->interactable = !isOnInteraction;
}

void CarPartThumb::OnEnable() {
    ButtonThumb::OnEnable();
    if (DependableInteractiveObject* d = dependedObject.Get())
        dependedSub = d->onInteractionStateChanged.Subscribe([this](bool moving) {
            // The thumb is hidden while the part it depends on moves, and its end state then
            // decides whether it returns.
            if (moving)
                SetVisible(false);
            else
                FollowDepended();
        });
}

void CarPartThumb::OnDisable() {
    ButtonThumb::OnDisable();
    dependedSub.Reset();
}

void CarPartThumb::FollowDepended() {
    // With visibleOnOpenDepended true, the thumb shows when that part is open; with false, when it
    // is closed. If the depended object is not a car part, visibility is left as it was.
    if (auto* part = dynamic_cast<InteractiveCarPart*>(dependedObject.Get()))
        SetVisible(part->IsOpened == visibleOnOpenDepended);
}

void CarPartThumb::OnThumbCreated(Node* thumb) {
    ButtonThumb::OnThumbCreated(thumb);
    FollowDepended();
}

void CarPartThumb::AttachedObject_onInteractionStateChanged(bool isOnInteraction) {
    ButtonThumb::AttachedObject_onInteractionStateChanged(isOnInteraction);
    // The sprite changes when the movement ends, not when it starts. An open part without an
    // opened sprite keeps the current image.
    if (isOnInteraction) return;
    auto* part = dynamic_cast<InteractiveCarPart*>(attachedObject.Get());
    InteractiveThumbButton* b = button.Get();
    Image* image = b ? b->image.Get() : nullptr;
    if (part && image) {
        auto sprite = part->IsOpened ? buttonSpriteOpened : buttonSprite;
        if (sprite) image->sprite = sprite;
    }
}

void PlayerBehaviour::OnTriggerEnter(Collider& other) {
    Node* n = other.node();
    // The mask has one bit per layer: layer 3 tests the value 8. The default mask leaves out layer
    // 0.
    if (!n || !(interactiveLayer & (1u << n->layer))) return;
    if (auto* thumb = n->GetComponent<InteractiveThumb>()) {
        thumb->Show();
        interactiveThumbs.emplace_back(thumb);
    }
}

void PlayerBehaviour::OnTriggerExit(Collider& other) {
    Node* n = other.node();
    if (!n || !(interactiveLayer & (1u << n->layer))) return;
    if (auto* thumb = n->GetComponent<InteractiveThumb>()) {
        thumb->Hide();
        std::erase_if(interactiveThumbs, [&](const auto& t) { return t.Get() == thumb; });
    }
}

void PlayerBehaviour::OnDisable() {
    // Thumbs still in range are hidden here, so their elements do not stay on screen once this
    // component stops handling exits.
    for (auto& t : interactiveThumbs)
        if (InteractiveThumb* thumb = t.Get()) thumb->Hide();
    interactiveThumbs.clear();
}

}  // namespace vorn
