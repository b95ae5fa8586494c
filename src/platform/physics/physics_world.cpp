// The physics module: registration of colliders and bodies, and the order of
// one fixed step. Building Bullet objects lives in physics_sync.cpp, contacts
// and events in physics_contacts.cpp.
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/physics/physics_internal.hpp"

namespace platform {

using physics_detail::BodyProxy;
using physics_detail::ColliderProxy;

namespace physics_detail {

bool IsFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

bool OwnerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int owner0 = o0->getUserIndex();
    return owner0 == 0 || owner0 != o1->getUserIndex();
}

}  // namespace physics_detail

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(physics_detail::ToBt(gravity));
    // Bullet would refresh the broadphase box of every collider in every
    // step, most of them unmoved (the track's triggers, the notes lying on
    // it): the largest share of a step. Instead SyncPose marks each static
    // or kinematic collider active when its pose or shape changed and
    // asleep when not, and Bullet updates the active ones only. Pairs are
    // tested asleep or not (AwakeDispatcher); a kinematic body asleep has no
    // velocity, as Bullet works out for an unmoved one.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet objects must leave the world while the world still exists.
    for (auto& p : colliders) {
        p->collider->proxy_ = nullptr;
        Unbuild(*p);
    }
    for (auto& b : bodies) {
        b->body->proxy_ = nullptr;
        DestroyBodyObject(*b);
    }
    colliders.clear();
    bodies.clear();
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(glm::vec3 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    impl_->gravity = g;
    impl_->world.setGravity(physics_detail::ToBt(g));
    for (auto& b : impl_->bodies) b->appliedGravity = !b->body->useGravity();  // re-apply at the next sync
}

const PhysicsStats& PhysicsWorld::stats() const {
    impl_->stats.colliders = static_cast<int>(impl_->colliders.size());
    impl_->stats.bodies = static_cast<int>(impl_->bodies.size());
    impl_->stats.touchingPairs = static_cast<int>(impl_->touching.size());
    return impl_->stats;
}

bool PhysicsWorld::IsTouching(const Collider& a, const Collider& b) const {
    if (!a.proxy_ || !b.proxy_) return false;
    physics_detail::TouchPair key;
    key.a = std::min(a.proxy_->serial, b.proxy_->serial);
    key.b = std::max(a.proxy_->serial, b.proxy_->serial);
    return std::binary_search(impl_->touching.begin(), impl_->touching.end(), key);
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Add(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->transform = &c.transform();
    p->serial = impl_->nextSerial++;
    p->index = impl_->colliders.size();
    c.proxy_ = p.get();
    impl_->colliders.push_back(std::move(p));
    impl_->ResolveAttachment(*c.proxy_);
}

void PhysicsWorld::Remove(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    impl_->DropPairsOf(p->serial);  // leaving sends no exit
    impl_->Unbuild(*p);
    c.proxy_ = nullptr;
    auto& v = impl_->colliders;
    const size_t i = p->index;
    if (i + 1 != v.size()) {
        v[i] = std::move(v.back());
        v[i]->index = i;
    }
    v.pop_back();
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.proxy_) return;
    auto p = std::make_unique<BodyProxy>();
    p->body = &b;
    p->id = impl_->nextBodyId++;
    p->index = impl_->bodies.size();
    b.proxy_ = p.get();
    impl_->bodies.push_back(std::move(p));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& b) {
    BodyProxy* p = b.proxy_;
    if (!p) return;
    if (p->rb && !b.isKinematic()) b.velocity_ = physics_detail::ToGlm(p->rb->getLinearVelocity());
    // Colliders of this body become static or join another body at the next
    // sync; until then none of them may point at it.
    for (auto& c : impl_->colliders)
        if (c->body == p || c->desiredBody == p) {
            impl_->Unbuild(*c);
            c->desiredBody = nullptr;
        }
    impl_->DestroyBodyObject(*p);
    b.proxy_ = nullptr;
    auto& v = impl_->bodies;
    const size_t i = p->index;
    if (i + 1 != v.size()) {
        v[i] = std::move(v.back());
        v[i]->index = i;
    }
    v.pop_back();
    impl_->structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody&) { impl_->structureDirty = true; }

void PhysicsWorld::OnComponentDestroyed(Component& c) {
    // OnDisable has normally taken them out already; this covers any path that
    // frees a component without it. Every component of every removed object
    // passes here: the cached casts, not dynamic_cast.
    if (auto* col = detail::ComponentCast<Collider>(&c)) Remove(*col);
    else if (auto* rb = detail::ComponentCast<Rigidbody>(&c)) Remove(*rb);
}

// ---------------------------------------------------------------- step

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    Impl& m = *impl_;
    m.Sync();
    m.current.clear();
    m.CollectSweeps();
    m.world.stepSimulation(dt, 1, dt);
    ++m.stats.steps;
    m.WriteBack();
    m.CollectManifolds();
    m.DiffAndDeliver();
}

}  // namespace platform
