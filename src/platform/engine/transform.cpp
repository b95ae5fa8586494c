#include "platform/engine/transform.hpp"

#define GLM_ENABLE_EXPERIMENTAL
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"

namespace platform {

float WrapDegrees360(float a) {
    if (!std::isfinite(a)) return 0.f;
    float w = a - 360.f * std::floor(a / 360.f);
    if (w >= 360.f) w -= 360.f;  // rounding of tiny negatives
    if (w < 0.f) w = 0.f;
    return w;
}

glm::quat QuatFromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz, column-major m[column][row]:
    //   m[2] = (sy cx, -sx, cy cx)   m[0][1] = cx sz   m[1][1] = cx cz
    // Worked in double. Pitch comes from atan2 of -sx over cx rather than
    // asin(-m[2][1]): asin loses half the digits near +-90 degrees (0.02 degrees
    // from float rounding alone). Roll is then solved from the first row of
    // Ry^-1 * R = Rx * Rz, which holds for every pitch, so yaw and roll always
    // rebuild the rotation together even where each alone is ill-defined.
    const glm::dquat dq = glm::normalize(glm::dquat(q.w, q.x, q.y, q.z));
    const glm::dmat3 m = glm::mat3_cast(dq);
    const double cx = std::hypot(m[2][0], m[2][2]);
    const double x = std::atan2(-m[2][1], cx);
    double y, z;
    // Within ~1e-4 degrees of the pole yaw and roll turn about one axis: all
    // of it goes into yaw (the error of that choice is below the cut-off).
    constexpr double kPole = 2e-6;  // cos(pitch)
    if (cx > kPole) {
        y = std::atan2(m[2][0], m[2][2]);
    } else {
        // At the pole m[0] = (cos(y -+ z), 0, -sin(y -+ z)) with z = 0.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    const double sy = std::sin(y), cyaw = std::cos(y);
    z = std::atan2(sy * m[1][2] - cyaw * m[1][0], cyaw * m[0][0] - sy * m[0][2]);
    return {WrapDegrees360(static_cast<float>(glm::degrees(x))), WrapDegrees360(static_cast<float>(glm::degrees(y))),
            WrapDegrees360(static_cast<float>(glm::degrees(z)))};
}

Transform::Transform(const Transform& o)
    : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

void Transform::MarkDirty() {
    if (dirty_) return;  // its subtree is dirty already
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

glm::mat4 Transform::LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.f), s);
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    if (localDirty_) {
        local_ = LocalMatrix(localPosition_, localRotation_, localScale_);
        localDirty_ = false;
    }
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local_;
    } else {
        world_ = local_;
    }
    rotationDirty_ = true;  // made when asked: most rebuilds are read for the matrix only
    dirty_ = false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    localDirty_ = true;
    dirty_ = false;  // force the walk: children may be clean
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    localDirty_ = true;
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    localDirty_ = true;
    dirty_ = false;
    MarkDirty();
}
glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(QuatFromEuler(d)); }

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}
glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const {
    UpdateWorld();
    if (rotationDirty_) {
        // The parent's own world rotation, then this one's: the same products, in the same order, as an eager rebuild.
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        rotationDirty_ = false;
    }
    return worldRotation_;
}
glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
glm::vec3 Transform::lossyScale() const {
    const glm::mat4& m = localToWorldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_)
        SetLocalPosition(glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.f)));
    else
        SetLocalPosition(p);
}
void Transform::SetRotation(const glm::quat& q) {
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        SetLocalRotation(q);
}
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(QuatFromEuler(d)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& l) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(l, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& w) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(w, 1.f));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 f = worldPoint - position();
    if (glm::dot(f, f) < 1e-12f) return;  // looking at itself: keep the rotation
    f = glm::normalize(f);
    glm::vec3 up = worldUp;
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 x = glm::normalize(glm::cross(up, f));
    const glm::vec3 y = glm::cross(f, x);
    SetRotation(glm::quat_cast(glm::mat3(x, y, f)));
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}
Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (c->gameObject().name == childName) return c;
        if (Transform* d = c->Find(childName)) return d;
    }
    return nullptr;
}

void Transform::DetachChild(Transform* c) {
    children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Would make a cycle; engines refuse too. Only an object with children
    // can be an ancestor of the new parent, so a leaf skips the walk up.
    if (newParent && (newParent == this || (!children_.empty() && newParent->IsChildOf(*this)))) return;
    // A removed object (its memory lasts to the end of the frame) joins no hierarchy.
    if (gameObject().released_ || (newParent && newParent->gameObject().released_)) return;
    // The world placement is read only when it is to be kept.
    glm::mat4 world(1.f);
    glm::quat worldRot(1.f, 0.f, 0.f, 0.f);
    if (worldPositionStays) {
        world = localToWorldMatrix();
        worldRot = rotation();
    }
    if (parent_) parent_->DetachChild(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    GameObject& go = gameObject();
    const bool wasActive = go.activeInHierarchy_;
    const int wasScene = go.scene_;
    if (parent_ && go.scene_ != parent_->gameObject().scene_) {
        go.scene_ = parent_->gameObject().scene_;
        go.engine().SceneMembership(go, wasScene);
    }
    if (worldPositionStays) {
        glm::mat4 local = parent_ ? glm::inverse(parent_->localToWorldMatrix()) * world : world;
        localPosition_ = glm::vec3(local[3]);
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot);
        // Scale: what remains of the local matrix once rotation is taken out.
        const glm::mat3 unrot = glm::mat3_cast(glm::inverse(localRotation_)) * glm::mat3(local);
        localScale_ = {glm::length(unrot[0]), glm::length(unrot[1]), glm::length(unrot[2])};
        for (int i = 0; i < 3; ++i)
            if (unrot[i][i] < 0.f) localScale_[i] = -localScale_[i];
        localDirty_ = true;
    }
    dirty_ = false;
    MarkDirty();
    // Every flag below this object follows from its own activity and scene
    // (each object's is kept in step with its parent's), so when neither
    // changes the subtree needs no walk: reparenting inside one active scene,
    // as building a chain does, costs nothing per descendant here.
    const bool nowActive = go.activeSelf_ && (!parent_ || parent_->gameObject().activeInHierarchy_);
    if (nowActive != wasActive || go.scene_ != wasScene) go.RefreshActiveInHierarchy();
    // Moving under an inactive parent switches the subtree off (OnDisable),
    // and out from under one switches it on (Awake, OnEnable), as engines do.
    // A template (or part of one) moved under a scene object joins that
    // scene: its components join the update lists and wake as a copy's do.
    const bool joined = wasScene == kNoScene && go.scene_ != kNoScene;
    if (joined) go.engine().ListSubtree(go);
    if (joined || go.activeInHierarchy_ != wasActive) go.engine().SyncSubtree(go);
}

}  // namespace platform
