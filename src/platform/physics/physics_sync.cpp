// Before each step: bring Bullet in line with the scene. After it: write the
// dynamic bodies back to their transforms.
//
// Nothing here runs between steps: registrations only create records, and
// the Bullet objects are (re)built lazily at the next sync, so that handlers
// may switch colliders and bodies on and off freely.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_internal.hpp"

namespace platform {

using physics_detail::BodyProxy;
using physics_detail::ColliderProxy;
using physics_detail::Mode;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Bitwise rather than ==, so that a NaN equals itself and does not count as a new change at every
// sync. The price is that 0.0 and -0.0 differ, which costs one needless update and nothing more.
bool SameMatrix(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof(glm::mat4)) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
// x, y and z only: the fourth lane of a btVector3 is padding.
bool SameVec(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof(glm::vec3)) == 0; }
bool SameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
    return SameVec(a[0], b[0]) && SameVec(a[1], b[1]) && SameVec(a[2], b[2]);
}

// Takes the lengths of the three basis columns, so rotation drops out and a mirrored axis comes
// back positive. A scale of (2, 1, 1) turned 90 degrees about z has the first column (0, 2, 0),
// which still gives x = 2.
glm::vec3 ScaleOf(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// Box: full extents; sphere: (r, r, r), in world units, never below the minimum.
// `local` is c.ShapeSize().
glm::vec3 WorldSizeOf(const Collider& c, const glm::vec3& local, const glm::vec3& scale) {
    // A sphere cannot be stretched, so the largest axis scale decides: radius 0.5 under scale (1,
    // 3, 2) becomes 1.5 in world units. The negated >= also sends a NaN radius to the minimum.
    if (c.shapeKind() == Collider::ShapeKind::Sphere) {
        float r = local.x * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        if (!(r >= Collider::kMinimumRadius)) r = Collider::kMinimumRadius;
        return glm::vec3(r);
    }
    // Boxes scale axis by axis: size (1, 2, 1) under scale (2, 1, 3) becomes (2, 2, 3). Each axis
    // is clamped on its own, so a flat box stays flat but never reaches zero thickness.
    glm::vec3 s = glm::abs(local * scale);
    for (int i = 0; i < 3; ++i)
        if (!(s[i] >= Collider::kMinimumExtent)) s[i] = Collider::kMinimumExtent;
    return s;
}

// The flag belongs to the caller's proxy and limits the log to one line per episode. SyncPose and
// SyncBody clear it when they take in a new finite matrix, after which a later bad transform warns
// again.
void WarnNotFinite(const Component& c, bool& warned) {
    if (warned) return;
    warned = true;
    log::Warningf("physics: '{}' has a position, rotation or scale that is not finite; its {} keeps its last pose "
                  "until the transform is finite again",
                  c.name(), c.TypeName());
}

// Gives the mass handed to Bullet without touching r.mass, so SyncBody can compare the two and
// warn. The finite test matters because infinity would pass the minimum check; zero must not get
// through, since Bullet treats a mass of 0 as immovable.
float UsableMass(Rigidbody& r) {
    if (std::isfinite(r.mass) && r.mass >= Rigidbody::kMinimumMass) return r.mass;
    return Rigidbody::kMinimumMass;
}

}  // namespace

// ---------------------------------------------------------------- attachment

void PhysicsWorld::Impl::ResolveAttachment(ColliderProxy& p) {
    p.chainLength = 0;
    p.chainTruncated = false;
    p.desiredBody = nullptr;
    // Walks from the collider's own object towards the root and stops at the first registered,
    // active body, so the nearest one wins. The body's object is itself part of the cached chain;
    // what lies above it is not recorded, because it cannot affect the result.
    for (Transform* t = p.transform; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        // With a cache of eight, a ninth ancestor is not stored but the walk goes on, so a distant
        // body is still found. ChainChanged then reports a change every time, because the cache
        // cannot prove otherwise.
        if (p.chainLength < ColliderProxy::kChainCache) p.chain[p.chainLength++] = go.handle();
        else p.chainTruncated = true;
        for (auto* rb : go.GetComponents<Rigidbody>())
            if (rb->proxy_ && rb->isActiveAndEnabled()) {
                p.desiredBody = rb->proxy_;
                return;
            }
    }
}

// Compares object handles only, so a body switched on within an unchanged chain goes unnoticed
// here; Sync covers that by also resolving when structureDirty is set. For a collider on C below a
// parent P that has the body, the chain is {C, P}, and moving P under another object is no change.
bool PhysicsWorld::Impl::ChainChanged(const ColliderProxy& p) const {
    if (p.chainTruncated) return true;
    const Transform* t = p.transform;
    for (int i = 0; i < p.chainLength; ++i) {
        if (!t || t->gameObject().handle() != p.chain[i]) return true;
        t = t->parent();
    }
    // Without a body the cached chain reaches the root; anything above it is new.
    return !p.desiredBody && t != nullptr;
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::Impl::Unbuild(ColliderProxy& p) {
    // The world keeps a raw pointer, so the object must leave it before being freed, and both must
    // happen before the shape it uses is released further down.
    if (p.object) {
        world.removeCollisionObject(p.object.get());
        p.object.reset();
    }
    if (p.mode == Mode::CompoundChild && p.body) {
        BodyProxy& b = *p.body;
        auto it = std::find(b.children.begin(), b.children.end(), &p);
        if (it != b.children.end()) b.children.erase(it);
        // Child indices must match positions in the list, since ProxyOf and SyncBody look
        // colliders up by them. Taking B out of {A, B, C} moves C from index 2 to 1.
        for (size_t i = 0; i < b.children.size(); ++i) b.children[i]->childIndex = static_cast<int>(i);
        b.compoundDirty = true;
        // The body's compound still points at the shape until it is rebuilt.
        if (p.shape) b.retiredShapes.push_back(std::move(p.shape));
    }
    p.shape.reset();
    p.mode = Mode::None;
    p.body = nullptr;
    p.ownerId = 0;
    p.childIndex = -1;
    // Forgetting the matrix makes the next SyncPose run in full, and forgetting the poses keeps
    // CollectSweeps from sweeping across the change from the old attachment to the new one.
    p.hasMatrix = false;
    p.hasPose = false;
    p.hasPrevPose = false;
    p.worldSize = glm::vec3(0.f);
}

void PhysicsWorld::Impl::ReplaceShape(ColliderProxy& p, const glm::vec3& worldSize) {
    std::unique_ptr<btCollisionShape> s;
    // worldSize holds the radius in every component for a sphere, while Bullet wants half extents
    // for a box: (2, 2, 3) is passed as (1, 1, 1.5).
    if (p.collider->shapeKind() == Collider::ShapeKind::Sphere) s = std::make_unique<btSphereShape>(worldSize.x);
    else s = std::make_unique<btBoxShape>(ToBt(worldSize * 0.5f));
    p.worldSize = worldSize;
    if (p.object) {
        p.object->setCollisionShape(s.get());
        // Cached contact algorithms were made for the old shape.
        if (btBroadphaseProxy* h = p.object->getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(h, &dispatcher);
    }
    // The old shape is freed by this assignment, so it comes after the object has been pointed at
    // the new one. A compound child has no object of its own; RebuildCompound has already taken
    // its body out of the world by then.
    p.shape = std::move(s);
}

// Needs p.shape, p.pose, p.trigger and p.ownerId to be set already: Sync fills in the attachment
// and SyncPose the shape and pose before calling this. The user pointer refers to the proxy
// itself, so the proxy must stay at its address while the object exists.
void PhysicsWorld::Impl::Build(ColliderProxy& p) {
    const int noResponse = p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (p.mode == Mode::Static) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(p.shape.get());
        o->setWorldTransform(p.pose);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | noResponse);
        o->setUserPointer(&p);
        o->setUserIndex(0);
        o->setUserIndex2(physics_detail::kColliderObject);
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        p.object = std::move(o);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, p.shape.get(), btVector3(0, 0, 0));
        info.m_startWorldTransform = p.pose;
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setWorldTransform(p.pose);
        rb->setInterpolationWorldTransform(p.pose);
        // Replaces the whole flag set, which also drops the static flag that Bullet gives a body
        // built with mass 0.
        rb->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | noResponse);
        // Sleeping kinematic bodies stop reporting contacts.
        rb->setActivationState(DISABLE_DEACTIVATION);
        rb->setUserPointer(&p);
        rb->setUserIndex(p.ownerId);
        rb->setUserIndex2(physics_detail::kColliderObject);
        // The group and mask are spelled out because Bullet's short overload would file a
        // kinematic body as static and keep it from pairing with static objects, losing triggers
        // between the two.
        world.addRigidBody(rb.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        p.object = std::move(rb);
    }
}

void PhysicsWorld::Impl::SyncPose(ColliderProxy& p) {
    if (p.mode == Mode::Kinematic) {  // only moving parts are swept
        p.prevPose = p.pose;
        p.hasPrevPose = p.hasPose;
    }
    Transform& t = *p.transform;
    const glm::mat4& m = t.localToWorldMatrix();
    const glm::vec3 localSize = p.collider->ShapeSize();
    const glm::vec3 center = p.collider->center;
    const bool sameSize = SameBits(localSize, p.shapeSize);
    if (p.object && p.hasMatrix && sameSize && SameBits(center, p.center) && SameMatrix(m, p.lastMatrix)) {
        // Unmoved since the last step: Bullet leaves its box in the
        // broadphase as it is (see Impl::Impl). The parts of a dynamic body
        // stay awake with it: a rider come to rest keeps its contacts
        // exactly as it had them while moving.
        if ((!p.body || p.body->kinematic) && p.object->getActivationState() != ISLAND_SLEEPING) {
            p.object->forceActivationState(ISLAND_SLEEPING);
            // Asleep, Bullet no longer works out a kinematic body's velocity
            // from its moves; unmoved, it is none.
            if (auto* rb = btRigidBody::upcast(p.object.get())) {
                rb->setLinearVelocity(btVector3(0, 0, 0));
                rb->setAngularVelocity(btVector3(0, 0, 0));
            }
        }
        return;
    }
    if (!physics_detail::IsFinite(m)) {
        WarnNotFinite(*p.collider, p.warnedNotFinite);
        return;  // keeps its last pose; never built until finite
    }
    p.warnedNotFinite = false;
    const glm::vec3 pos = glm::vec3(m * glm::vec4(center, 1.f));
    p.center = center;
    // Most moves are pure translations (a stack riding along): rotation, scale
    // and so the shape are unchanged when the upper 3x3 and the size are.
    const bool sameBasis = p.object && p.hasMatrix && sameSize && std::memcmp(&m[0], &p.lastMatrix[0], sizeof(glm::vec4)) == 0 &&
                           std::memcmp(&m[1], &p.lastMatrix[1], sizeof(glm::vec4)) == 0 &&
                           std::memcmp(&m[2], &p.lastMatrix[2], sizeof(glm::vec4)) == 0;
    p.lastMatrix = m;
    p.hasMatrix = true;
    if (sameBasis) {
        p.pose.setOrigin(ToBt(pos));
    } else {
        const glm::vec3 size = WorldSizeOf(*p.collider, localSize, ScaleOf(m));
        if (!p.shape || size != p.worldSize) ReplaceShape(p, size);
        p.shapeSize = localSize;
        p.pose = btTransform(ToBt(t.rotation()), ToBt(pos));
    }
    if (!p.hasPose) p.hasPrevPose = false;
    p.hasPose = true;
    if (!p.object) {
        Build(p);
    } else {
        p.object->setWorldTransform(p.pose);
        // Moved: Bullet updates its box and its pairs in this step.
        p.object->forceActivationState(p.mode == Mode::Static ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    }
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::Impl::DestroyBodyObject(BodyProxy& b) {
    // The body goes before the compound or placeholder it points at. The child shapes belong to
    // their ColliderProxy and survive, apart from the retired ones, which nothing refers to once
    // the compound is gone.
    if (b.rb) {
        if (b.inWorld) world.removeRigidBody(b.rb.get());
        b.rb.reset();
    }
    b.inWorld = false;
    b.compound.reset();
    b.placeholder.reset();
    b.retiredShapes.clear();
    // These values make a later return to dynamic start from scratch: the compound is rebuilt, the
    // transform is pushed to Bullet again, and -1 can match no usable mass.
    b.compoundDirty = true;
    b.hasWritten = false;
    b.appliedMass = -1.f;
}

void PhysicsWorld::Impl::RebuildCompound(BodyProxy& b) {
    Rigidbody& r = *b.body;
    Transform& t = r.transform();
    // Shape, mass and filter group all change below, so the body is taken out and added again,
    // which gives it fresh broadphase pairs for the new shape.
    if (b.inWorld) {
        world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    const glm::mat4& m = t.localToWorldMatrix();
    const glm::vec3 origin = t.position();
    const glm::quat invRot = glm::inverse(t.rotation());
    const glm::vec3 scale = ScaleOf(m);
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (ColliderProxy* c : b.children) {
        c->shapeSize = c->collider->ShapeSize();
        c->center = c->collider->center;
        const glm::vec3 size = WorldSizeOf(*c->collider, c->shapeSize, scale);
        if (!c->shape || size != c->worldSize) ReplaceShape(*c, size);
        const glm::vec3 at = glm::vec3(m * glm::vec4(c->center, 1.f));
        // The compound's frame has the body's position and rotation but no scale, so only those
        // two are undone and the scale stays in the offset. For a body at (5, 0, 0) with scale 2,
        // centre (0, 1, 0) lies at (5, 2, 0) and becomes the local offset (0, 2, 0).
        const glm::vec3 local = invRot * (at - origin);
        // Shapes are added in the order of b.children, which is what makes a child's index in
        // Bullet equal to its childIndex.
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(local)), c->shape.get());
    }
    b.compound = std::move(compound);
    // Only now has the old compound gone, so shapes of colliders that left it can be freed.
    b.retiredShapes.clear();
    btCollisionShape* shape = b.compound.get();
    // Bullet needs a shape to work out inertia and bounds, so a body without solid children gets a
    // small sphere; the zero group and mask below keep it out of all pairs.
    if (b.children.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
        shape = b.placeholder.get();
    }
    b.rb->setCollisionShape(shape);
    const float mass = UsableMass(r);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    b.rb->setMassProps(mass, inertia);
    b.rb->updateInertiaTensor();
    b.appliedMass = mass;
    // A body with no solid collider of its own still falls, but touches nothing itself.
    const int group = b.children.empty() ? 0 : int(btBroadphaseProxy::DefaultFilter);
    const int mask = b.children.empty() ? 0 : int(btBroadphaseProxy::AllFilter);
    world.addRigidBody(b.rb.get(), group, mask);
    b.inWorld = true;
    // Storing the opposite of the wanted value makes the comparison in SyncBody fail, so flags and
    // gravity are written again later in that call.
    b.appliedGravity = !r.useGravity();  // addRigidBody may have reset it
    b.compoundDirty = false;
}

void PhysicsWorld::Impl::SyncBody(BodyProxy& b) {
    Rigidbody& r = *b.body;
    if (r.isKinematic()) {
        // A kinematic body has no Bullet object of its own; its colliders each get one and follow
        // their transforms through SyncPose.
        if (b.rb) DestroyBodyObject(b);
        b.kinematic = true;
        return;
    }
    b.kinematic = false;
    Transform& t = r.transform();
    const glm::mat4& m = t.localToWorldMatrix();
    const bool finite = physics_detail::IsFinite(m);
    if (!b.rb) {
        if (!finite) {
            WarnNotFinite(r, b.warnedNotFinite);
            return;
        }
        btRigidBody::btRigidBodyConstructionInfo info(UsableMass(r), nullptr, nullptr, btVector3(0, 0, 0));
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(b.id);
        b.rb->setUserIndex2(physics_detail::kBodyObject);
        // A sleeping body would ignore the velocity written to it.
        b.rb->setActivationState(DISABLE_DEACTIVATION);
        // WriteBack keeps velocity_ up to date while the body is dynamic, so one that was
        // kinematic for a while resumes with the value held there.
        b.rb->setLinearVelocity(ToBt(r.velocity_));
        // The body was created with a null shape. This flag guarantees that RebuildCompound
        // supplies one further down, before the mass code reads it.
        b.compoundDirty = true;
        b.hasWritten = false;
    }
    // Compares with the matrix read back after the last write, so a difference means that
    // something else moved the object or a parent. Bullet's pose is then overwritten; otherwise
    // its own, unrounded pose is left to carry on.
    const bool moved = !b.hasWritten || !SameMatrix(m, b.written);
    if (moved) {
        if (finite) {
            b.warnedNotFinite = false;
            const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
            b.rb->setWorldTransform(pose);
            b.rb->setInterpolationWorldTransform(pose);
            b.rb->activate(true);
            b.written = m;
            b.hasWritten = true;
            // A scale change reaches the compound's sizes and offsets.
            const glm::vec3 scale = ScaleOf(m);
            for (ColliderProxy* c : b.children)
                if (WorldSizeOf(*c->collider, c->shapeSize, scale) != c->worldSize) b.compoundDirty = true;
        } else {
            WarnNotFinite(r, b.warnedNotFinite);
        }
    }
    // A size or centre written by game code reaches the compound without a move.
    for (ColliderProxy* c : b.children)
        if (!SameBits(c->collider->ShapeSize(), c->shapeSize) || !SameBits(c->collider->center, c->center))
            b.compoundDirty = true;
    // Comes after the checks that may mark the compound dirty and before mass and gravity, because
    // re-adding the body can reset its gravity.
    if (b.compoundDirty) RebuildCompound(b);
    if (!SameBits(r.mass, b.seenMass)) {
        b.seenMass = r.mass;
        if (UsableMass(r) != r.mass)
            log::Warningf("physics: Rigidbody on '{}': mass {} is not a positive finite number; using {} kg", r.name(),
                          r.mass, Rigidbody::kMinimumMass);
    }
    const float mass = UsableMass(r);
    if (mass != b.appliedMass) {
        btVector3 inertia(0, 0, 0);
        b.rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.rb->setMassProps(mass, inertia);
        b.rb->updateInertiaTensor();
        b.appliedMass = mass;
    }
    if (r.useGravity() != b.appliedGravity) {
        // The flag keeps Bullet from putting the world's gravity back when the body is added
        // again; setGravity changes the acceleration in use now.
        int flags = b.rb->getFlags();
        if (r.useGravity()) flags &= ~BT_DISABLE_WORLD_GRAVITY;
        else flags |= BT_DISABLE_WORLD_GRAVITY;
        b.rb->setFlags(flags);
        b.rb->setGravity(r.useGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
        b.appliedGravity = r.useGravity();
    }
    // While frozen this runs at every sync, wiping any spin gained since; after release it runs
    // once, to restore the angular factor to 1.
    if (r.freezeRotation != b.appliedFreeze || r.freezeRotation) {
        b.rb->setAngularFactor(r.freezeRotation ? 0.f : 1.f);
        if (r.freezeRotation) b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.appliedFreeze = r.freezeRotation;
    }
    // Taken after every pose write above, so whatever differs from it in WriteBack was done by the
    // step itself.
    b.stepStart = b.rb->getWorldTransform();
    // Poses of the compound's colliders, for the swept test.
    if (b.compound && !b.children.empty()) {
        const btTransform& w = b.rb->getWorldTransform();
        for (ColliderProxy* c : b.children) {
            c->prevPose = c->pose;
            c->hasPrevPose = c->hasPose;
            // childIndex is valid here because any change to the children marks the compound
            // dirty, and it was rebuilt above.
            c->pose = w * b.compound->getChildTransform(c->childIndex);
            c->hasPose = true;
        }
    }
}

// ---------------------------------------------------------------- sync / write back

void PhysicsWorld::Impl::Sync() {
    // Attachments are settled for all colliders first, so each body sees its final child list and
    // rebuilds its compound at most once per sync.
    for (auto& up : colliders) {
        ColliderProxy& p = *up;
        const bool trigger = p.collider->isTrigger;
        // Modes depend on the body found up the chain, its kinematic flag
        // (a change sets structureDirty) and the trigger flag.
        const bool reattach = structureDirty || ChainChanged(p);
        if (!reattach && trigger == p.trigger && p.mode != Mode::None) continue;
        if (reattach) ResolveAttachment(p);
        BodyProxy* b = p.desiredBody;
        Mode mode = Mode::Static;
        if (b) {
            const bool ownObject = &b->body->gameObject() == &p.collider->gameObject();
            mode = (!b->body->isKinematic() && ownObject && !trigger) ? Mode::CompoundChild : Mode::Kinematic;
        }
        // A new lookup with the same outcome leaves the Bullet objects alone, so a structural
        // change elsewhere does not cost this collider its contacts or its previous pose.
        if (mode == p.mode && b == p.body && trigger == p.trigger) continue;
        // Must come before the assignments below: it uses the old mode and body to take the
        // collider out of its former compound.
        Unbuild(p);
        p.mode = mode;
        p.body = b;
        p.ownerId = b ? b->id : 0;
        p.trigger = trigger;
        if (mode == Mode::CompoundChild) {
            p.childIndex = static_cast<int>(b->children.size());
            b->children.push_back(&p);
            b->compoundDirty = true;
        }
    }
    // Cleared only after the loop, since every collider has to see the flag.
    structureDirty = false;
    for (auto& b : bodies) SyncBody(*b);
    for (auto& p : colliders)
        if (p->mode == Mode::Static || p->mode == Mode::Kinematic) SyncPose(*p);
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& up : bodies) {
        BodyProxy& b = *up;
        if (!b.rb || !b.inWorld || b.kinematic) continue;
        Rigidbody& r = *b.body;
        Transform& t = r.transform();
        const btTransform& w = b.rb->getWorldTransform();
        // Stored before the early exit below, so a body that came to rest during the step reports
        // its new velocity too.
        r.velocity_ = ToGlm(b.rb->getLinearVelocity());
        // A body at rest (one carried along, with no velocity and no gravity)
        // keeps its transform untouched: no write, no rounding through the
        // parent's inverse, no dirty subtree.
        const bool moved = !SameVec(w.getOrigin(), b.stepStart.getOrigin());
        const bool turned = !r.freezeRotation && !SameBasis(w.getBasis(), b.stepStart.getBasis());
        if (!moved && !turned && b.hasWritten) continue;
        // Position and rotation are written separately, so a body that only slides keeps its exact
        // rotation.
        if (moved) t.SetPosition(ToGlm(w.getOrigin()));
        if (turned) t.SetRotation(ToGlm(w.getRotation()));
        // Read back rather than computed from Bullet's pose, because going through the parent can
        // round differently. SyncBody would otherwise take this write for a move by game code.
        b.written = t.localToWorldMatrix();
        b.hasWritten = true;
    }
}

}  // namespace platform
