#pragma once
// Transform: placement of a GameObject in its parent's space.
//
// Axes: x across the track (right), y up, z forward, as in a left-handed
// mainstream engine; the renderer shows +x on the right when looking along +z.
// Euler angles are degrees, applied Z first, then X, then Y
// (rotation = Ry * Rx * Rz), and read back wrapped into [0, 360).
//
// World matrices are cached. A change marks the node and its subtree dirty;
// marking stops at nodes already dirty (a dirty node's subtree is always
// dirty), so moving the root of an n-deep chain and reading every world
// position costs O(n) per frame. The local matrix (position, rotation and
// scale multiplied out, most of a rebuild's work) is cached too, and made
// again only after a local write: a node rebuilt because an ancestor moved
// (a stack under its moving parent, the interpolation putting a parent on
// its physics pose and back every frame) costs one matrix product. The world
// rotation is made from the parent's when it is asked for.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/component.hpp"

namespace platform {

class Transform final : public Component {
public:
    PLATFORM_COMPONENT(Transform)
    Transform() = default;
    // A copied transform is not attached anywhere; Instantiate rebuilds the tree.
    Transform(const Transform& o);

    // Local space.
    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    // World space.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;
    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    // Turns so that forward points at `worldPoint` and up is as close to `worldUp` as it can be.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }
    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;

    // The world pose as the last physics step left it (interpolation.hpp):
    // equal to position()/rotation() unless this transform or an ancestor is
    // interpolated and shows a pose between two steps. Per-frame game code
    // whose outcome must not depend on the display rate reads these.
    glm::vec3 physicsPosition() const;
    glm::quat physicsRotation() const;
    // The same in the parent's space: localPosition()/localRotation() unless
    // this transform itself shows an interpolated pose.
    glm::vec3 physicsLocalPosition() const;
    glm::quat physicsLocalRotation() const;
    // Moves the physics pose (world position) without a teleport: an
    // interpolated transform keeps gliding from the last step's pose to it.
    // Same as SetPosition where nothing up the chain is interpolated, and
    // during the physics step.
    void SetPhysicsPosition(const glm::vec3& p);
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays: keep world position, rotation and scale (else keep the local values).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    // First direct or deeper child with that name (depth first), or nullptr.
    Transform* Find(std::string_view childName) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class TransformInterpolation;
    static glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s);
    // World matrix with every interpolated transform of the chain at its physics pose.
    glm::mat4 PhysicsMatrix() const;
    bool InterpolatedChain() const;  // this or an ancestor has an interpolation record
    // Local pose set bit for bit (no normalisation): the interpolation puts
    // the physics pose back exactly as the step left it.
    void SetLocalPoseExact(const glm::vec3& p, const glm::quat& q);
    void MarkDirty();
    void UpdateWorld() const;
    void DetachChild(Transform* c);

    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable bool localDirty_ = true;  // local_ is out of date (a local value was written)
    mutable glm::mat4 local_{1.f};    // LocalMatrix of the local values, while !localDirty_
    mutable glm::mat4 world_{1.f};
    mutable bool rotationDirty_ = true;  // worldRotation_ is out of date (the world matrix was rebuilt since)
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    int interpolationIndex_ = -1;  // record in TransformInterpolation, -1: none
};

// Euler helpers (degrees, Z-X-Y order), shared by tweens and the asset loader.
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);  // each angle in [0, 360)
float WrapDegrees360(float a);

}  // namespace platform
