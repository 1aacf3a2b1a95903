#pragma once
// One car of the catalogue: its id, locks and the templates its models are made from.
#include <cstdint>
#include <memory>
#include <string>

#include "core/LockType.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace vorn {

class CarState : public std::enable_shared_from_this<CarState> {
public:
    std::string id;
    // Time-locked: available by itself unlockHours after the first launch.
    bool unlockByTimeIgnoreLockType = false;
    float unlockHours = 0.f;
    NodeTemplate gameModel;
    NodeTemplate garageModel;
    std::string networkModelName;
    LockType lockType = LockType::NONE;
    int32_t enginePower = 0;

    bool Available() const;
    // Stores 1 (true) or -1 (false) under UniquePrefsTag.
    void SetAvailable(bool value) const;
    std::string UniquePrefsTag() const;

    Node* InstantiateGameModel(const Vec3& position, const Quat& rotation,
                               Node* parent = nullptr) const;
    Node* InstantiateGarageModel(const Vec3& position, const Quat& rotation,
                                 Node* parent = nullptr) const;
    // A local model: its network components are off before it first runs, and its
    // CarStateHolder points at this entry. Null (logged) without a template.
    Node* InstantiateModel(const NodeTemplate& model, const Vec3& position, const Quat& rotation,
                           Node* parent = nullptr) const;
    // Asks the networking client to make the car on every device; null (logged) offline.
    Node* InstantiateMultiplayerModel(const Vec3& position, const Quat& rotation,
                                      uint8_t group = 0) const;
};

}  // namespace vorn
