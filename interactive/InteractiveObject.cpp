/*
 * Runs an interaction as a routine: start signal, onInteract, the movement, then the finish
 * signal. Car parts and plain transforms override the start step to flip IsOpened and the movement
 * step to run the shared Move. The flip comes before onInteract and Move, so both work with the
 * state being moved to. InteractiveSound relies on this to choose its clip.
 */
#include "interactive/InteractiveObject.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "interactive/InteractiveThumb.h"

namespace vorn {

void InteractiveObject::OnDisable() {
    StopAllRoutines();
}

void InteractiveObject::Interact() {
    StartRoutine(Sequence());
}

Routine InteractiveObject::Sequence() {
    StartInteraction();
    onInteract.Invoke();
    co_await InteractionProcess();
    FinishInteraction();
}

// The base interaction has nothing to move and just lasts until the next frame, so the start and
// finish signals do not fall together.
Routine InteractiveObject::InteractionProcess() {
    co_await NextFrame();
}

void InteractiveObject::StartInteraction() {
    onInteractionStateChanged.Invoke(true);
}

void InteractiveObject::FinishInteraction() {
    onInteractionStateChanged.Invoke(false);
}

// Null and a thumb already in the list are ignored, so attaching twice leaves one entry.
void InteractiveObject::AttachThumb(InteractiveThumb* thumb) {
    if (!thumb) return;
    for (auto& t : attachedThumbs)
        if (t.Get() == thumb) return;
    attachedThumbs.emplace_back(thumb);
}

void InteractiveObject::DetachThumb(InteractiveThumb* thumb) {
    std::erase_if(attachedThumbs, [&](const auto& t) { return t.Get() == thumb; });
}

void DependableInteractiveObject::AttachDependedThumb(DependedInteractiveThumb* thumb) {
    if (!thumb) return;
    for (auto& t : dependedObjects)
        if (t.Get() == thumb) return;
    dependedObjects.emplace_back(thumb);
}

void DependableInteractiveObject::DetachDependedThumb(DependedInteractiveThumb* thumb) {
    std::erase_if(dependedObjects, [&](const auto& t) { return t.Get() == thumb; });
}

namespace {

// The pose at Awake becomes the closed one, so the part has to be in its closed pose by then.
void Capture(Node& n, InteractiveMotion& m) {
    m.initialPosition = n.localPosition;
    m.initialRotation = n.localRotation;
    m.IsOpened = false;
}

// Always from the other end pose, whatever pose the part is in now.
Routine Move(Node* n, InteractiveMotion* m, float time) {
    const Quat open = QuatFromEuler(m->targetLocalRotation);
    // IsOpened already holds the new state here: true moves from the initial pose to the target,
    // false moves back.
    const Quat fromR = m->IsOpened ? m->initialRotation : open;
    const Quat toR = m->IsOpened ? open : m->initialRotation;
    const Vec3 fromP = m->IsOpened ? m->initialPosition : m->targetLocalPosition;
    const Vec3 toP = m->IsOpened ? m->targetLocalPosition : m->initialPosition;
    co_await NextFrame();
    float timer = 0.f;
    while (timer <= time) {
        // The timer advances before it is used and the loop ends only once it has passed the
        // duration, so the last pass has k = 1 and lands exactly on the end pose. A duration of
        // zero gets there in one pass.
        timer += Time::deltaTime;
        const float k = time > 0.f ? std::clamp(timer / time, 0.f, 1.f) : 1.f;
        if (m->rotateOnInteract) {
            // Linear on the components, normalised: the same path a short swing takes.
            Quat q = fromR * (1.f - k) + (glm::dot(fromR, toR) < 0.f ? -toR : toR) * k;
            n->localRotation = glm::normalize(q);
        }
        if (m->moveOnInteract) n->localPosition = fromP + (toP - fromP) * k;
        co_await WaitSeconds(std::max(Time::deltaTime, 1e-4f));
    }
}

}  // namespace

void InteractiveCarPart::Awake() {
    Capture(*node(), *this);
}

void InteractiveCarPart::StartInteraction() {
    // Listeners to this signal still see the old IsOpened; those of onInteract, raised next, see
    // the new one.
    onInteractionStateChanged.Invoke(true);
    IsOpened = !IsOpened;
}

Routine InteractiveCarPart::InteractionProcess() {
    co_await Move(node(), this, time);
}

const OperationTable& InteractiveCarPart::Operations() {
    static const OperationTable table{Bind(
        "Interact", +[](InteractiveCarPart& p) { p.Interact(); })};
    return table;
}

void InteractiveTransform::Awake() {
    Capture(*node(), *this);
}

void InteractiveTransform::StartInteraction() {
    onInteractionStateChanged.Invoke(true);
    IsOpened = !IsOpened;
}

Routine InteractiveTransform::InteractionProcess() {
    co_await Move(node(), this, time);
}

void InteractiveSound::OnEnable() {
    interactive = Handle<InteractiveCarPart>(GetComponent<InteractiveCarPart>());
    auto* s = node()->AddComponent<AudioSource>();
    s->volume = audioConfig.volume;
    s->loop = false;
    s->playOnAwake = false;
    source = Handle<AudioSource>(s);
    // Without a car part on the node nothing is subscribed and the component stays silent.
    if (InteractiveCarPart* part = interactive.Get())
        sub = part->onInteract.Subscribe([this] {
            InteractiveCarPart* p = interactive.Get();
            AudioSource* a = source.Get();
            if (!p || !a) return;
            // IsOpened has already flipped, so true means the part is starting to open. A missing
            // clip plays nothing.
            auto clip = p->IsOpened ? open : close;
            if (clip) a->PlayOneShot(clip);
        });
}

void InteractiveSound::OnDisable() {
    // The callback holds a plain pointer to this component, so it must not stay subscribed after
    // disabling.
    sub.Reset();
}

}  // namespace vorn
