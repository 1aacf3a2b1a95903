// Touching pairs after each step, turned into Enter/Stay/Exit calls on both sides.
#include "engine/physics/PhysicsWorldImpl.h"

namespace vorn {

namespace {

// Shapes touch when the deepest point of their manifold is closer than this.
constexpr float kTouchDistance = 0.01f;

std::shared_ptr<Object> Keep(Object* o) {
    return o ? o->shared_from_this() : nullptr;
}

}  // namespace

ContactPair& PhysicsWorld::Impl::FindPair(const ObjectPtr& a, const ObjectPtr& b) {
    PairKey key{a.get(), b.get()};
    auto it = pairIndex.find(key);
    if (it != pairIndex.end()) return pairs[it->second];
    pairIndex.emplace(key, pairs.size());
    ContactPair& p = pairs.emplace_back();
    p.a = a;
    p.b = b;
    return p;
}

ObjectPtr PhysicsWorld::Impl::Shared(PhysicsObject* o) {
    if (!o) return nullptr;
    if (o->kind == PhysicsObject::Kind::Body) return o->body->physics.object;
    return o->collider->physics.object;
}

void PhysicsWorld::Impl::GatherContacts() {
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        PhysicsObject* a = ObjectOf(m->getBody0());
        PhysicsObject* b = ObjectOf(m->getBody1());
        if (!a || !b || a->removed || b->removed) continue;
        float deepest = 1e9f;
        int deepestIndex = 0;
        btVector3 sum(0, 0, 0);
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            sum += pt.getPositionWorldOnB();
            if (pt.getDistance() < deepest) {
                deepest = pt.getDistance();
                deepestIndex = k;
            }
        }
        if (deepest > kTouchDistance) continue;
        const btManifoldPoint& pt = m->getContactPoint(deepestIndex);
        // Keep one orientation per pair so lookups find it whichever way Bullet lists it.
        bool swap = a > b;
        auto sa = Shared(swap ? b : a);
        auto sb = Shared(swap ? a : b);
        if (!sa || !sb) continue;
        ContactPair& p = FindPair(sa, sb);
        p.seen = true;
        btVector3 point = sum / btScalar(points);
        p.point = ToVec(point);
        btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
        p.normal = ToVec(swap ? -normal : normal);
        p.relVel = sa->VelocityAt(point) - sb->VelocityAt(point);
        if (p.fresh && !p.colA) {
            int ia = swap ? pt.m_index1 : pt.m_index0;
            int ib = swap ? pt.m_index0 : pt.m_index1;
            p.colA = sa->PartAt(ia);
            p.colB = sb->PartAt(ib);
            p.trigger = sa->kind == PhysicsObject::Kind::Trigger ||
                        sb->kind == PhysicsObject::Kind::Trigger;
            p.keepColA = Keep(p.colA);
            p.keepColB = Keep(p.colB);
            p.keepNodeA = Keep(sa->node);
            p.keepNodeB = Keep(sb->node);
        }
    }
}

void PhysicsWorld::Impl::Deliver(const Event& e) {
    const ContactPair& p = e.pair;
    if (!p.colA || !p.colB) return;
    if (e.phase != ContactPhase::Exit && (p.a->removed || p.b->removed)) return;
    if (p.trigger) {
        // A removed trigger's body may be gone already (the exit comes a step later): its
        // exit goes to the collider's own node only.
        DispatchTrigger(e.phase, *p.colA, *p.colB, p.a->removed ? nullptr : p.a->BodyNode());
        DispatchTrigger(e.phase, *p.colB, *p.colA, p.b->removed ? nullptr : p.b->BodyNode());
        return;
    }
    Collision ca;
    ca.collider = p.colB;
    ca.node = p.b->node;
    ca.point = p.point;
    ca.normal = p.normal;
    ca.relativeVelocity = p.relVel;
    ca.relativeSpeed = glm::length(p.relVel);
    Collision cb = ca;
    cb.collider = p.colA;
    cb.node = p.a->node;
    cb.normal = -p.normal;
    cb.relativeVelocity = -p.relVel;
    DispatchCollision(e.phase, *p.a->node, ca);
    DispatchCollision(e.phase, *p.b->node, cb);
}

void PhysicsWorld::Impl::ProcessContacts() {
    for (auto& p : pairs) p.seen = false;
    GatherContacts();
    std::vector<Event> events;
    events.reserve(pairs.size());
    std::vector<ContactPair> kept;
    kept.reserve(pairs.size());
    for (auto& p : pairs) {
        bool gone = p.a->removed || p.b->removed || !p.seen;
        if (gone) {
            if (!p.fresh) events.push_back({ContactPhase::Exit, p});
            continue;
        }
        events.push_back({p.fresh ? ContactPhase::Enter : ContactPhase::Stay, p});
        p.fresh = false;
        kept.push_back(std::move(p));
    }
    pairs = std::move(kept);
    pairIndex.clear();
    for (size_t i = 0; i < pairs.size(); ++i)
        pairIndex.emplace(PairKey{pairs[i].a.get(), pairs[i].b.get()}, i);
    for (const Event& e : events) Deliver(e);
}

}  // namespace vorn
