#pragma once
// A trigger volume that tells what drives into it: `onCollide` fires with each collider of a
// layer in `collisionMask` that enters, and IsCollided holds while one stays (a leave clears
// it, until the next physics step finds another still inside).
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"

namespace vorn {

using CollisionDelegate = Event<Collider&>;

class CollisionDetector : public Behaviour<CollisionDetector> {
public:
    uint32_t collisionMask = 0xFFFFFFFFu;
    CollisionDelegate onCollide;

    bool IsCollided() const { return collided; }
    void SetCollided(bool value) { collided = value; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool Counts(const Collider& other) const;
    bool collided = false;
};

}  // namespace vorn
