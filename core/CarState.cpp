/*
 * Decides whether a car may be used and creates its models, either as local clones of a template
 * or through the networking client. Both ways end by giving the new node a CarStateHolder that
 * points back to this entry. Unlocks are kept in the preferences under a key derived from the id.
 */
#include "core/CarState.h"

#include "core/CarStateHolder.h"
#include "core/HashedKey.h"
#include "core/PlayerInfo.h"
#include "core/Ticks.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "platform/net/INetworked.h"

namespace vorn {

bool CarState::Available() const {
    if (lockType != LockType::MONEY && lockType != LockType::ACHIEVEMENT &&
        lockType != LockType::AD)
        return true;
    bool timeLocked = false;
    if (unlockByTimeIgnoreLockType) {
        // With unlockHours at 24 the lock ends one day after the first launch, both times being
        // compared in ticks.
        int64_t until =
            AddTicks(PlayerInfo::FirstLaunchDate(), TicksOf(unlockHours, DateTime::TicksPerHour));
        timeLocked = DateTime::UtcNowTicks() < until;
    }
    // A missing value reads as -1, the same as a stored false; only 1 opens the car before its
    // time.
    return !timeLocked || Prefs::GetInt(UniquePrefsTag(), -1) == 1;
}

void CarState::SetAvailable(bool value) const {
    try {
        Prefs::SetInt(UniquePrefsTag(), value ? 1 : -1);
    } catch (const PrefsError& e) {
        // A failed write is only logged, so the caller isn't told that the choice was not kept.
        Log::Error("Cannot store availability of car {}: {}", id, e.what());
    }
}

std::string CarState::UniquePrefsTag() const {
    // Changing the id or this prefix orphans what players have already unlocked.
    return HashedKey::Of("car_available_" + id);
}

Node* CarState::InstantiateGameModel(const Vec3& position, const Quat& rotation,
                                     Node* parent) const {
    return InstantiateModel(gameModel, position, rotation, parent);
}

Node* CarState::InstantiateGarageModel(const Vec3& position, const Quat& rotation,
                                       Node* parent) const {
    return InstantiateModel(garageModel, position, rotation, parent);
}

Node* CarState::InstantiateModel(const NodeTemplate& model, const Vec3& position,
                                 const Quat& rotation, Node* parent) const {
    if (!model) {
        Log::Error("Car {} has no model template", id);
        return nullptr;
    }
    // Network components are switched off on the template for the moment of cloning, so the
    // clone's copies start disabled and never run, not even for the first enable.
    std::vector<std::pair<Component*, bool>> networked;
    for (auto* c : model->GetComponentsInChildren<Component>(true))
        if (dynamic_cast<INetworked*>(c)) networked.emplace_back(c, c->enabled());
    for (auto& [c, was] : networked) c->SetEnabled(false);
    Node* clone = Node::Instantiate(*model, parent);
    // The template is shared by later clones, so each component gets back the state it had, not
    // simply enabled.
    for (auto& [c, was] : networked) c->SetEnabled(was);

    clone->localPosition = position;
    clone->localRotation = rotation;
    for (auto* c : clone->GetComponentsInChildren<Component>(true))
        if (dynamic_cast<INetworked*>(c)) c->SetEnabled(false);

    auto* holder = clone->GetComponent<CarStateHolder>();
    // A template may already carry a holder; reusing it avoids a second one.
    if (!holder) holder = clone->AddComponent<CarStateHolder>();
    // lock gives null instead of throwing when no shared_ptr owns this entry. The fallback pointer
    // counts no references, so such an entry must outlive the model.
    std::shared_ptr<const CarState> self = weak_from_this().lock();
    // An entry not owned by a catalogue (a test's local one) is referenced without ownership.
    holder->state = self ? self : std::shared_ptr<const CarState>(std::shared_ptr<void>(), this);
    return clone;
}

Node* CarState::InstantiateMultiplayerModel(const Vec3& position, const Quat& rotation,
                                            uint8_t group) const {
    if (!NetworkInstantiator::Installed()) {
        Log::Error("Cannot create networked car {}: not connected", networkModelName);
        return nullptr;
    }
    // Unlike in InstantiateModel, network components are left as they come. The holder is added to
    // the returned node by this call.
    Node* car = NetworkInstantiator::Instantiate(networkModelName, position, rotation, group);
    if (!car) return nullptr;
    auto* holder = car->GetComponent<CarStateHolder>();
    if (!holder) holder = car->AddComponent<CarStateHolder>();
    std::shared_ptr<const CarState> self = weak_from_this().lock();
    holder->state = self ? self : std::shared_ptr<const CarState>(std::shared_ptr<void>(), this);
    return car;
}

}  // namespace vorn
