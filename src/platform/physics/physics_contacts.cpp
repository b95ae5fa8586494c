// Touching pairs, swept tests for fast colliders, and event delivery.
//
// Trigger pairs are diffed per fixed step; a collider switched off inside a
// trigger leaves without an exit, as game code expects. Events are collected
// first and delivered after the whole step, so handlers can change the scene
// freely: every pair is checked again just before its turn.
#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/physics/physics_internal.hpp"

namespace platform {

using physics_detail::BodyProxy;
using physics_detail::ColliderProxy;
using physics_detail::Mode;
using physics_detail::TouchPair;

ColliderProxy* PhysicsWorld::Impl::ProxyOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex2() == physics_detail::kColliderObject) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex2() != physics_detail::kBodyObject) return nullptr;
    auto* b = static_cast<BodyProxy*>(o->getUserPointer());
    if (b->children.size() == 1) return b->children[0];
    if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[childIndex];
    return nullptr;
}

bool PhysicsWorld::Impl::Qualifies(const ColliderProxy& a, const ColliderProxy& b) const {
    if (!a.trigger && !b.trigger) return false;  // solid against solid is a collision, not a trigger contact
    if (a.ownerId == 0 && b.ownerId == 0) return false;
    return a.ownerId == 0 || a.ownerId != b.ownerId;
}

void PhysicsWorld::Impl::PushPair(ColliderProxy& a, ColliderProxy& b) {
    if (&a == &b || !Qualifies(a, b)) return;
    TouchPair t;
    const bool aFirst = a.serial < b.serial;
    t.a = aFirst ? a.serial : b.serial;
    t.b = aFirst ? b.serial : a.serial;
    t.ca = Ref<Collider>(aFirst ? a.collider : b.collider);
    t.cb = Ref<Collider>(aFirst ? b.collider : a.collider);
    current.push_back(t);
}

// ---------------------------------------------------------------- sweeps

namespace {

// Extent of the collider's volume along the unit direction u, world units.
float ExtentAlong(const ColliderProxy& p, const btVector3& u) {
    if (p.collider->shapeKind() == Collider::ShapeKind::Sphere) return 2.f * p.worldSize.x;
    const btMatrix3x3& basis = p.pose.getBasis();
    float e = 0.f;
    for (int i = 0; i < 3; ++i) e += std::abs(u.dot(basis.getColumn(i))) * p.worldSize[i];
    return e;
}

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    int owner = 0;
    std::vector<std::pair<const btCollisionObject*, int>>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        return owner == 0 || o->getUserIndex() != owner;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits->emplace_back(r.m_hitCollisionObject, child);
        return m_closestHitFraction;  // unchanged: every object along the way is reported
    }
};

}  // namespace

void PhysicsWorld::Impl::SweepOne(ColliderProxy& p, const btCollisionObject* self) {
    const btVector3 d = p.pose.getOrigin() - p.prevPose.getOrigin();
    // The smallest extent along any direction bounds the extent along this one.
    const glm::vec3& e = p.worldSize;
    const float minExtent = p.collider->shapeKind() == Collider::ShapeKind::Sphere ? 2.f * e.x : std::min({e.x, e.y, e.z});
    if (d.length2() <= minExtent * minExtent) return;
    const float len = d.length();
    if (!(len > 1e-6f) || len > kMaximumSweep) return;
    // Consecutive poses that overlap along the motion leave no gap to miss.
    if (len <= ExtentAlong(p, d / len)) return;
    if (!aabbsFresh) {
        world.updateAabbs();
        aabbsFresh = true;
    }
    SweepCallback cb;
    cb.self = self;
    cb.owner = p.ownerId;
    cb.hits = &sweepHits;
    if (const btBroadphaseProxy* h = self->getBroadphaseHandle()) {
        cb.m_collisionFilterGroup = h->m_collisionFilterGroup;
        cb.m_collisionFilterMask = h->m_collisionFilterMask;
    }
    sweepHits.clear();
    world.convexSweepTest(static_cast<const btConvexShape*>(p.shape.get()), p.prevPose, p.pose, cb);
    ++stats.sweeps;
    for (auto& [o, child] : sweepHits)
        if (ColliderProxy* q = ProxyOf(o, child)) PushPair(p, *q);
}

void PhysicsWorld::Impl::CollectSweeps() {
    aabbsFresh = false;
    for (auto& up : colliders) {
        ColliderProxy& p = *up;
        if (!p.hasPrevPose || !p.hasPose || !p.shape) continue;
        if (p.mode == Mode::Kinematic && p.object) SweepOne(p, p.object.get());
        else if (p.mode == Mode::CompoundChild && p.body && p.body->rb && p.body->inWorld)
            SweepOne(p, p.body->rb.get());
    }
}

// ---------------------------------------------------------------- manifolds

void PhysicsWorld::Impl::CollectManifolds() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool compound =
            o0->getUserIndex2() == physics_detail::kBodyObject || o1->getUserIndex2() == physics_detail::kBodyObject;
        const int points = m->getNumContacts();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0.f) continue;  // near but not touching
            ColliderProxy* a = ProxyOf(o0, pt.m_index0);
            ColliderProxy* b = ProxyOf(o1, pt.m_index1);
            if (a && b) PushPair(*a, *b);
            if (!compound) break;  // one touching point is enough for a plain pair
        }
    }
}

// ---------------------------------------------------------------- events

void PhysicsWorld::Impl::DropPairsOf(uint64_t serial) {
    std::erase_if(touching, [serial](const TouchPair& t) { return t.a == serial || t.b == serial; });
}

void PhysicsWorld::Impl::DiffAndDeliver() {
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    enters.clear();
    exits.clear();
    std::set_difference(current.begin(), current.end(), touching.begin(), touching.end(), std::back_inserter(enters));
    std::set_difference(touching.begin(), touching.end(), current.begin(), current.end(), std::back_inserter(exits));
    touching.swap(current);
    // Local copies: a handler may enable colliders, which is harmless, but the
    // lists must not change while they are walked.
    std::vector<TouchPair> ex;
    std::vector<TouchPair> en;
    ex.swap(exits);
    en.swap(enters);
    for (const TouchPair& p : ex) Deliver(p, false);
    for (const TouchPair& p : en) Deliver(p, true);
    ex.clear();
    en.clear();
    exits.swap(ex);  // keep the capacity
    enters.swap(en);
}

void PhysicsWorld::Impl::Deliver(const TouchPair& pair, bool enter) {
    // The collider of a pair if it is still the one that touched: registered
    // under the same serial and not on its way out.
    auto Live = [](const Ref<Collider>& r, uint64_t serial) -> Collider* {
        Collider* c = r.Get();
        if (!c || !c->proxy_ || c->proxy_->serial != serial) return nullptr;
        if (c->destroyRequested() || c->gameObject().destroyRequested()) return nullptr;
        return c;
    };
    Collider* a = Live(pair.ca, pair.a);
    Collider* b = Live(pair.cb, pair.b);
    if (!a || !b) return;
    if (enter) ++stats.enters;
    else ++stats.exits;
    // Once a pair's delivery has begun it reaches both objects, as long as
    // both colliders still exist.
    Send(*a, *b, enter);
    a = pair.ca.Get();
    b = pair.cb.Get();
    if (a && b) Send(*b, *a, enter);
}

void PhysicsWorld::Impl::Send(Collider& receiver, Collider& other, bool enter) {
    const Ref<Collider> otherRef(other);
    receivers.clear();
    for (auto& c : receiver.gameObject().components()) receivers.emplace_back(c.get());
    // Engines hand trigger contacts to disabled components too, so that a
    // contact can switch a behaviour on.
    // Handlers cannot start another step, so the scratch list is not reused under us.
    for (const Ref<Component>& r : receivers) {
        Component* c = r.Get();
        if (!c) continue;
        Collider* o = otherRef.Get();
        if (!o) return;
        if (enter) c->OnTriggerEnter(*o);
        else c->OnTriggerExit(*o);
    }
}

}  // namespace platform
