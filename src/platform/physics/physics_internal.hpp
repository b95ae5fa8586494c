#pragma once
// Internal records of the physics world (not for game code).
//
// Every registered collider has a ColliderProxy and every registered rigid
// body a BodyProxy. How a collider appears in Bullet depends on the body it is
// attached to:
//   Static         no body: a btCollisionObject in the static filter group;
//   Kinematic      a kinematic body, or a trigger / child collider of a
//                  dynamic body: a kinematic btRigidBody (mass 0) whose pose
//                  is read from the transform before each step;
//   CompoundChild  a solid collider on a dynamic body's own object: one child
//                  shape of that body's compound, moved by Bullet.
// Every Bullet object carries the id of the body that owns it (0: none) in its
// user index, and an overlap filter keeps two parts of one body from pairing.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace platform::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool IsFinite(const glm::mat4& m);

// Which kind of record a Bullet object's user pointer holds.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

enum class Mode { None, Static, Kinematic, CompoundChild };

struct BodyProxy;

struct ColliderProxy {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, fixed for its lifetime
    uint64_t serial = 0;  // registration order; orders events
    size_t index = 0;     // slot in Impl::colliders

    // Attachment, resolved when the parent chain or the set of bodies changes.
    static constexpr int kChainCache = 8;
    std::array<ObjectHandle, kChainCache> chain{};  // own object, parent, ... up to the body's object
    int chainLength = 0;
    bool chainTruncated = false;  // deeper than the cache: resolved every step
    BodyProxy* desiredBody = nullptr;

    // What is built in Bullet now.
    Mode mode = Mode::None;
    BodyProxy* body = nullptr;  // owner (null for Static)
    int ownerId = 0;            // body id, 0 for none
    bool trigger = false;
    int childIndex = -1;  // CompoundChild: index in body->children

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // Static / Kinematic only
    glm::vec3 worldSize{0.f};  // applied: box full extents or (r, r, r), world units
    // The collider's own values the built shape and pose were made from
    // (ShapeSize() and center, compared bitwise): game code may change them at
    // any time without touching the transform.
    glm::vec3 shapeSize{0.f};
    glm::vec3 center{0.f};

    // Pose bookkeeping (Static / Kinematic: read from the transform).
    glm::mat4 lastMatrix{0.f};
    bool hasMatrix = false;
    btTransform pose = btTransform::getIdentity();      // at this step's detection
    btTransform prevPose = btTransform::getIdentity();  // at the previous step's
    bool hasPose = false;
    bool hasPrevPose = false;
    bool warnedNotFinite = false;
};

struct BodyProxy {
    Rigidbody* body = nullptr;
    int id = 0;
    size_t index = 0;

    bool kinematic = false;  // applied
    std::unique_ptr<btRigidBody> rb;  // dynamic only
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // shape of a body without solid colliders
    std::vector<ColliderProxy*> children;        // compound children, in child order
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // left the compound, freed at its rebuild
    bool compoundDirty = true;
    float appliedMass = -1.f;
    float seenMass = 1.f;  // last value of Rigidbody::mass looked at, bitwise (warns once per bad value)
    bool appliedGravity = true;
    bool appliedFreeze = false;
    bool inWorld = false;

    btTransform stepStart = btTransform::getIdentity();  // Bullet pose handed to the step
    glm::mat4 written{0.f};  // transform matrix after our last write
    bool hasWritten = false;
    bool warnedNotFinite = false;
};

struct TouchPair {
    uint64_t a = 0, b = 0;  // serials, a < b
    Ref<Collider> ca, cb;
    friend bool operator<(const TouchPair& x, const TouchPair& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    }
    friend bool operator==(const TouchPair& x, const TouchPair& y) { return x.a == y.a && x.b == y.b; }
};

// Keeps the parts of one body apart and otherwise applies the group / mask test.
struct OwnerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's dispatcher, but a pair whose objects both sleep (unmoved
// colliders, see PhysicsWorld::Impl::Impl) is still tested: sleep only
// spares their broadphase boxes, and contacts come out as they would
// awake (a trigger resting in another keeps being reported the same way).
struct AwakeDispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override {
        return body0->checkCollideWith(body1) && body1->checkCollideWith(body0);
    }
};

}  // namespace platform::physics_detail

namespace platform {

struct PhysicsWorld::Impl {
    explicit Impl(Engine& engine);
    ~Impl();

    Engine& engine;
    std::vector<std::unique_ptr<physics_detail::ColliderProxy>> colliders;
    std::vector<std::unique_ptr<physics_detail::BodyProxy>> bodies;
    uint64_t nextSerial = 1;
    int nextBodyId = 1;
    bool structureDirty = false;
    glm::vec3 gravity{0.f, -9.81f, 0.f};

    std::vector<physics_detail::TouchPair> touching;  // sorted, after the last step
    std::vector<physics_detail::TouchPair> current;   // scratch for this step
    std::vector<physics_detail::TouchPair> enters, exits;
    std::vector<Ref<Component>> receivers;  // scratch for one delivery
    std::vector<std::pair<const btCollisionObject*, int>> sweepHits;
    bool aabbsFresh = false;
    PhysicsStats stats;

    // Bullet; destroyed after every object has been taken out (see ~Impl).
    btDefaultCollisionConfiguration config;
    physics_detail::AwakeDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_detail::OwnerFilter filter;

    // physics_sync.cpp
    void Sync();
    void ResolveAttachment(physics_detail::ColliderProxy& p);
    bool ChainChanged(const physics_detail::ColliderProxy& p) const;
    void Unbuild(physics_detail::ColliderProxy& p);
    void Build(physics_detail::ColliderProxy& p);
    void SyncPose(physics_detail::ColliderProxy& p);
    void SyncBody(physics_detail::BodyProxy& b);
    void RebuildCompound(physics_detail::BodyProxy& b);
    void DestroyBodyObject(physics_detail::BodyProxy& b);
    void WriteBack();
    void ReplaceShape(physics_detail::ColliderProxy& p, const glm::vec3& worldSize);

    // physics_contacts.cpp
    void CollectSweeps();
    void SweepOne(physics_detail::ColliderProxy& p, const btCollisionObject* self);
    void Deliver(const physics_detail::TouchPair& pair, bool enter);
    void Send(Collider& receiver, Collider& other, bool enter);
    void CollectManifolds();
    void DiffAndDeliver();
    void DropPairsOf(uint64_t serial);
    bool Qualifies(const physics_detail::ColliderProxy& a, const physics_detail::ColliderProxy& b) const;
    void PushPair(physics_detail::ColliderProxy& a, physics_detail::ColliderProxy& b);
    physics_detail::ColliderProxy* ProxyOf(const btCollisionObject* o, int childIndex) const;
};

}  // namespace platform
