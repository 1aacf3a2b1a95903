// Around each simulation step: targets and moved nodes go into the bodies before it, the
// resulting poses come out after it, and frames draw between the last two.
#include <algorithm>

#include "engine/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace vorn {

void PhysicsWorld::Impl::PreStep(float dt) {
    if (appliedGravity != owner->gravity) {
        appliedGravity = owner->gravity;
        world->setGravity(ToBt(appliedGravity));
        for (auto& o : bodies) ApplyBodySettings(*o, true);
    }
    for (auto& o : bodies) {
        Node& n = *o->node;
        btRigidBody& b = *o->object;
        ApplyBodySettings(*o, false);
        if (o->kinematic) {
            Vec3 pos = o->hasTarget ? o->targetPos : n.position();
            Quat rot = o->hasTarget ? o->targetRot : n.rotation();
            btTransform target = ToBt(pos, rot) * o->offset;
            btTransform now = b.getWorldTransform();
            btVector3 lin, ang;
            btTransformUtil::calculateVelocity(now, target, dt, lin, ang);
            b.setLinearVelocity(lin);
            b.setAngularVelocity(ang);
            b.setInterpolationWorldTransform(now);
            b.setWorldTransform(target);
            o->preLinear = lin;
            o->preAngular = ang;
            continue;
        }
        if (n.localPosition != o->writtenPos || n.localRotation != o->writtenRot) {
            // Code moved the node: the body goes there, keeping its velocity.
            o->prevPos = o->currPos = n.position();
            o->prevRot = o->currRot = n.rotation();
            b.setWorldTransform(ToBt(o->currPos, o->currRot) * o->offset);
            b.setInterpolationWorldTransform(b.getWorldTransform());
            b.activate(true);
            o->writtenPos = n.localPosition;
            o->writtenRot = n.localRotation;
            o->settled = true;
        }
        o->preLinear = b.getLinearVelocity();
        o->preAngular = b.getAngularVelocity();
    }
    for (auto& o : triggers) {
        if (o->body) {
            auto& bo = o->body->physics.object;
            if (!bo) continue;
            btTransform t = bo->object->getWorldTransform() * bo->offset.inverse() * o->follow;
            o->object->setInterpolationWorldTransform(o->object->getWorldTransform());
            o->object->setWorldTransform(t);
        } else {
            Node& n = *o->node;
            Vec3 p = n.position();
            Quat r = n.rotation();
            if (p == o->lastNodePos && r == o->lastNodeRot) continue;
            o->lastNodePos = p;
            o->lastNodeRot = r;
            o->object->setWorldTransform(ToBt(p, r) * o->offset);
            world->updateSingleAabb(o->object.get());
        }
    }
}

void PhysicsWorld::Impl::PostStep() {
    for (auto& o : bodies) {
        if (o->kinematic && !o->hasTarget) continue;
        if (!o->kinematic && !o->object->isActive() && o->settled) continue;
        o->prevPos = o->currPos;
        o->prevRot = o->currRot;
        btTransform t = o->object->getWorldTransform() * o->offset.inverse();
        o->currPos = ToVec(t.getOrigin());
        o->currRot = ToQuat(t.getRotation());
        o->settled = false;
        o->hasTarget = false;
    }
}

void PhysicsWorld::Impl::Interpolate() {
    float alpha = float((Time::time - Time::fixedTime) / double(Time::fixedDeltaTime));
    alpha = std::clamp(alpha, 0.f, 1.f);
    for (auto& o : bodies) {
        if (o->settled) continue;
        if (o->kinematic && o->prevPos == o->currPos && o->prevRot == o->currRot) continue;
        Node& n = *o->node;
        bool still = o->prevPos == o->currPos && o->prevRot == o->currRot;
        n.SetPosition(glm::mix(o->prevPos, o->currPos, alpha));
        n.SetRotation(glm::slerp(o->prevRot, o->currRot, alpha));
        o->writtenPos = n.localPosition;
        o->writtenRot = n.localRotation;
        if (still) o->settled = true;
    }
}

}  // namespace vorn
