#pragma once
// Parts of a car the player opens and closes from an on-screen thumb: one interaction swings or
// slides the part to its other end pose over `time` seconds.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class InteractiveThumb;
class DependedInteractiveThumb;
class AudioClip;
class AudioSource;

class InteractiveObject : public Behaviour<InteractiveObject> {
public:
    float time = 1.f;
    Event<> onInteract;
    std::vector<Handle<InteractiveThumb>> attachedThumbs;
    // True when an interaction starts, false when it has finished.
    Event<bool> onInteractionStateChanged;

    void OnDisable() override;

    virtual void Interact();
    virtual bool IsAvailable() const { return true; }
    void AttachThumb(InteractiveThumb* thumb);
    void DetachThumb(InteractiveThumb* thumb);

protected:
    virtual Routine InteractionProcess();
    virtual void StartInteraction();
    virtual void FinishInteraction();

private:
    Routine Sequence();
};

class DependableInteractiveObject
    : public Behaviour<DependableInteractiveObject, InteractiveObject> {
public:
    std::vector<Handle<DependedInteractiveThumb>> dependedObjects;
    virtual void AttachDependedThumb(DependedInteractiveThumb* thumb);
    virtual void DetachDependedThumb(DependedInteractiveThumb* thumb);
};

// The mover shared by car parts and plain transforms.
struct InteractiveMotion {
    bool rotateOnInteract = false;
    bool moveOnInteract = false;
    Vec3 targetLocalPosition{0.f};
    Vec3 targetLocalRotation{0.f};  // Euler degrees
    Quat initialRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 initialPosition{0.f};
    bool IsOpened = false;
};

class InteractiveCarPart : public Behaviour<InteractiveCarPart, DependableInteractiveObject>,
                           public InteractiveMotion {
public:
    void Awake() override;
    bool IsAvailable() const override { return true; }
    static const OperationTable& Operations();

protected:
    void StartInteraction() override;
    Routine InteractionProcess() override;
};

class InteractiveTransform : public Behaviour<InteractiveTransform, InteractiveObject>,
                             public InteractiveMotion {
public:
    void Awake() override;
    bool IsAvailable() const override { return true; }

protected:
    void StartInteraction() override;
    Routine InteractionProcess() override;
};

// Plays the opening or closing sound of the car part on the same node.
class InteractiveSound : public Behaviour<InteractiveSound> {
public:
    struct AudioConfig {
        float maxDistance = 50.f;
        float minDistance = 0.f;
        float volume = 1.f;
    };
    std::shared_ptr<AudioClip> open, close;
    AudioConfig audioConfig;
    Handle<AudioSource> source;
    Handle<InteractiveCarPart> interactive;

    void OnEnable() override;
    void OnDisable() override;

private:
    Subscription sub;
};

}  // namespace vorn
