/*
 * Shows moving transforms smoothly between fixed steps: each record holds the last two physics
 * poses, and a mix of them is written into the transform for the frame. BeforeFixedSteps puts the
 * physics poses back, AfterFixedStep records the new ones, and AfterFixedSteps writes the mix. A
 * transform's own fields may therefore hold either pose, and the physics getters of Transform look
 * up its record to tell which.
 */
#include "platform/engine/interpolation.hpp"

#include <algorithm>
#include <cstring>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"

namespace platform {

namespace {

// Compares bits, not values, to tell whether the pose was written since. A NaN pose equals itself
// here, where == would take it for a new write each time.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof(glm::vec3)) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof(glm::quat)) == 0; }

}  // namespace

// ---------------------------------------------------------------- records

TransformInterpolation::Record* TransformInterpolation::Find(const Transform& t) {
    // The index alone is not proof: it must lie in range and its record must point back at this
    // transform.
    const int i = t.interpolationIndex_;
    if (i < 0 || static_cast<size_t>(i) >= records_.size() || records_[static_cast<size_t>(i)].t != &t) return nullptr;
    return &records_[static_cast<size_t>(i)];
}
const TransformInterpolation::Record* TransformInterpolation::Find(const Transform& t) const {
    return const_cast<TransformInterpolation*>(this)->Find(t);
}

bool TransformInterpolation::IsInterpolated(const Transform& t) const { return Find(t) != nullptr; }

// Resolving the handle tells whether the transform is gone without touching the pointer, so the
// frame loops call this before they use r.t.
bool TransformInterpolation::Alive(const Record& r) const { return detail::Objects().Resolve(r.handle) == r.t; }

void TransformInterpolation::Begin(Transform& t) {
    if (Record* r = Find(t)) {
        ++r->askers;
        Snap(t);
        return;
    }
    Record r;
    r.t = &t;
    r.handle = t.handle();
    r.askers = 1;
    r.prevPos = r.physPos = r.shownPos = t.localPosition_;
    r.prevRot = r.physRot = r.shownRot = t.localRotation_;
    r.snap = engine_.time().inFixedStep;
    t.interpolationIndex_ = static_cast<int>(records_.size());
    records_.push_back(r);
}

void TransformInterpolation::End(Transform& t) {
    Record* r = Find(t);
    // Each Begin needs one End: with two askers the first End only lowers the count to 1, and the
    // second removes the record.
    if (!r || --r->askers > 0) return;
    Reconcile(*r);
    if (r->showing) t.SetLocalPoseExact(r->physPos, r->physRot);
    Drop(static_cast<size_t>(t.interpolationIndex_));
}

void TransformInterpolation::Snap(Transform& t) {
    Record* r = Find(t);
    if (!r) return;
    Reconcile(*r);
    if (r->showing) t.SetLocalPoseExact(r->physPos, r->physRot);
    r->showing = false;
    r->prevPos = r->physPos;
    r->prevRot = r->physRot;
    // Inside a step the pose is still to move: the record taken at its end starts afresh.
    r->snap = engine_.time().inFixedStep;
}

// Fills the gap with the last record and corrects that record's index. The loops below run from
// the end, so the record moved into slot i was already visited and none is skipped or done twice.
void TransformInterpolation::Drop(size_t i) {
    if (Alive(records_[i])) records_[i].t->interpolationIndex_ = -1;
    if (i + 1 != records_.size()) {
        records_[i] = records_.back();
        if (Alive(records_[i])) records_[i].t->interpolationIndex_ = static_cast<int>(i);
    }
    records_.pop_back();
}

void TransformInterpolation::OnComponentDestroyed(Component& c) {
    // Every component of every removed object passes here: the cached cast,
    // not dynamic_cast (a scene teardown is thousands of them).
    auto* t = detail::ComponentCast<Transform>(&c);
    if (!t) return;
    if (Find(*t)) Drop(static_cast<size_t>(t->interpolationIndex_));
}

// ---------------------------------------------------------------- the frame

void TransformInterpolation::Reconcile(Record& r) {
    const Transform& t = *r.t;
    // The pose the engine last placed: the mix if one is showing, else the physics pose. With
    // physPos.x 10 and shownPos.x 9.5, a transform now at 3 was written by others; both poses
    // become 3, so no slide from 10 to 3 is shown.
    const glm::vec3& pos = r.showing ? r.shownPos : r.physPos;
    const glm::quat& rot = r.showing ? r.shownRot : r.physRot;
    if (SameBits(t.localPosition_, pos) && SameBits(t.localRotation_, rot)) return;
    // Written by game code since the engine placed it: a teleport.
    r.prevPos = r.physPos = t.localPosition_;
    r.prevRot = r.physRot = t.localRotation_;
    r.showing = false;
}

void TransformInterpolation::Show(Record& r) {
    Transform& t = *r.t;
    // Equal poses (a body at rest) are shown as they are, bit for bit.
    const bool samePos = SameBits(r.prevPos, r.physPos);
    const bool sameRot = SameBits(r.prevRot, r.physRot);
    // Example: prevPos.x 1, physPos.x 2 and fraction 0.25 show 1.25, so the picture trails physics
    // by up to one step.
    const glm::vec3 pos = samePos ? r.physPos : r.prevPos + (r.physPos - r.prevPos) * fraction_;
    const glm::quat rot = sameRot ? r.physRot : glm::normalize(glm::slerp(r.prevRot, r.physRot, fraction_));
    const bool atPhysics = SameBits(pos, r.physPos) && SameBits(rot, r.physRot);
    const glm::vec3& want = atPhysics ? r.physPos : pos;
    const glm::quat& wantRot = atPhysics ? r.physRot : rot;
    if (!SameBits(t.localPosition_, want) || !SameBits(t.localRotation_, wantRot)) t.SetLocalPoseExact(want, wantRot);
    r.showing = !atPhysics;
    r.shownPos = pos;
    r.shownRot = rot;
}

void TransformInterpolation::BeforeFixedSteps() {
    for (size_t i = records_.size(); i-- > 0;) {
        Record& r = records_[i];
        if (!Alive(r)) {
            Drop(i);
            continue;
        }
        // Reconcile must come first: restoring the physics pose straight away would wipe out a
        // position that game code set since the last frame.
        Reconcile(r);
        if (r.showing) r.t->SetLocalPoseExact(r.physPos, r.physRot);
        r.showing = false;
    }
}

void TransformInterpolation::AfterFixedStep() {
    // FixedUpdate, the physics write-back and the contact handlers of the
    // step have moved the transform: that is the new physics pose.
    for (size_t i = records_.size(); i-- > 0;) {
        Record& r = records_[i];
        if (!Alive(r)) {
            Drop(i);
            continue;
        }
        const Transform& t = *r.t;
        // With two steps in a frame that move x from 0 to 1 to 2, the record ends with prevPos.x 1
        // and physPos.x 2. After a snap both poses are the step's result, so the jump is not
        // blended.
        r.prevPos = r.snap ? t.localPosition_ : r.physPos;
        r.prevRot = r.snap ? t.localRotation_ : r.physRot;
        r.physPos = t.localPosition_;
        r.physRot = t.localRotation_;
        r.showing = false;
        r.snap = false;
    }
}

void TransformInterpolation::AfterFixedSteps(float fraction) {
    fraction_ = std::clamp(fraction, 0.f, 1.f);
    for (size_t i = records_.size(); i-- > 0;) {
        Record& r = records_[i];
        if (!Alive(r)) {
            Drop(i);
            continue;
        }
        Reconcile(r);
        Show(r);
    }
}

// Moves only the newer pose, so the change is blended in and not taken as a teleport: prevPos.x 0,
// physPos.x 4 and fraction 0.5 show 2, and setting 6 shows 3.
void TransformInterpolation::SetPhysicsLocalPosition(Record& r, const glm::vec3& p) {
    Reconcile(r);
    if (SameBits(p, r.physPos)) return;
    r.physPos = p;
    Show(r);
}

// ---------------------------------------------------------------- transform

// Field reads only: most transforms (every tween's target, each frame) have
// no interpolated transform up their chain and skip the module altogether.
bool Transform::InterpolatedChain() const {
    for (const Transform* a = this; a; a = a->parent_)
        if (a->interpolationIndex_ >= 0) return true;
    return false;
}

namespace {

// True when `t` or one of its ancestors holds a shown pose.
bool Displaced(const TransformInterpolation& m, const Transform& t) {
    for (const Transform* a = &t; a; a = a->parent())
        if (m.IsShowing(*a)) return true;
    return false;
}

}  // namespace

bool TransformInterpolation::Holds(const Record& r) const {
    // A write since (a teleport not yet taken over) makes the transform's own values the physics pose.
    return r.showing && SameBits(r.t->localPosition_, r.shownPos) && SameBits(r.t->localRotation_, r.shownRot);
}

bool TransformInterpolation::IsShowing(const Transform& t) const {
    const Record* r = Find(t);
    return r && Holds(*r);
}

// Goes up the parents, taking the physics pose wherever a shown one is held. For a parent shown at
// x 1.5 with physics x 2, a child at local x 1 gets 3, while localToWorldMatrix gives 2.5 (no
// rotation, scale 1).
glm::mat4 Transform::PhysicsMatrix() const {
    if (!InterpolatedChain()) return localToWorldMatrix();
    const auto* m = engine().FindModule<TransformInterpolation>();
    if (!m || m->records_.empty() || !Displaced(*m, *this)) return localToWorldMatrix();
    const TransformInterpolation::Record* r = m->Find(*this);
    const bool own = r && m->Holds(*r);
    // The same products as UpdateWorld, so that an undisplaced chain gives the same bits.
    const glm::mat4 local = LocalMatrix(own ? r->physPos : localPosition_, own ? r->physRot : localRotation_, localScale_);
    return parent_ ? parent_->PhysicsMatrix() * local : local;
}

glm::vec3 Transform::physicsPosition() const { return glm::vec3(PhysicsMatrix()[3]); }

glm::quat Transform::physicsRotation() const {
    if (!InterpolatedChain()) return rotation();
    const auto* m = engine().FindModule<TransformInterpolation>();
    if (!m || m->records_.empty() || !Displaced(*m, *this)) return rotation();
    const TransformInterpolation::Record* r = m->Find(*this);
    const glm::quat local = r && m->Holds(*r) ? r->physRot : localRotation_;
    return parent_ ? parent_->physicsRotation() * local : local;
}

glm::vec3 Transform::physicsLocalPosition() const {
    if (interpolationIndex_ < 0) return localPosition_;
    const auto* m = engine().FindModule<TransformInterpolation>();
    const TransformInterpolation::Record* r = m ? m->Find(*this) : nullptr;
    return r && m->Holds(*r) ? r->physPos : localPosition_;
}

glm::quat Transform::physicsLocalRotation() const {
    if (interpolationIndex_ < 0) return localRotation_;
    const auto* m = engine().FindModule<TransformInterpolation>();
    const TransformInterpolation::Record* r = m ? m->Find(*this) : nullptr;
    return r && m->Holds(*r) ? r->physRot : localRotation_;
}

void Transform::SetPhysicsPosition(const glm::vec3& p) {
    if (!InterpolatedChain()) {
        SetPosition(p);
        return;
    }
    auto* m = engine().FindModule<TransformInterpolation>();
    // Inside a step the transforms already hold their physics poses, since BeforeFixedSteps put
    // them back, so the plain setter will do.
    if (!m || m->records_.empty() || engine().time().inFixedStep) {
        SetPosition(p);
        return;
    }
    TransformInterpolation::Record* r = m->Find(*this);
    // A transform with its own record goes on even if nothing is displaced, because a plain write
    // would look like a teleport to Reconcile.
    if (!r && !Displaced(*m, *this)) {
        SetPosition(p);
        return;
    }
    // As SetPosition does it, against the parent's physics placement.
    const glm::vec3 local = parent_ ? glm::vec3(glm::inverse(parent_->PhysicsMatrix()) * glm::vec4(p, 1.f)) : p;
    if (r) m->SetPhysicsLocalPosition(*r, local);
    else SetLocalPosition(local);
}

// Plain copies, with no normalizing or conversion: Reconcile and Holds later compare these bits
// with the record.
void Transform::SetLocalPoseExact(const glm::vec3& p, const glm::quat& q) {
    localPosition_ = p;
    localRotation_ = q;
    localDirty_ = true;
    dirty_ = false;
    MarkDirty();
}

// ---------------------------------------------------------------- Interpolator

void Interpolator::OnEnable() {
    if (asking_) return;
    asking_ = true;
    engine().GetModule<TransformInterpolation>().Begin(transform());
}

void Interpolator::OnDisable() {
    if (!asking_) return;
    asking_ = false;
    // FindModule may return null, and then there is no record to end.
    if (auto* m = engine().FindModule<TransformInterpolation>()) m->End(transform());
}

}  // namespace platform
