/*
 * Lets a handle configure, finish or query a tween that may already have ended, or whose manager
 * may be gone. Each call first looks the manager up among the live ones, then has it resolve slot
 * and generation to a tween. If either step fails, setters and commands do nothing and IsActive()
 * returns false. Setters return the handle either way, so a chain can go on.
 */
#include "platform/tween/tween_record.hpp"

namespace platform::tween {

// Compares the stored pointer without dereferencing it, as it may dangle. The serial tells apart a
// later manager allocated at the same address.
TweenManager* TweenRef::Manager() const {
    if (!manager_) return nullptr;
    for (const auto& l : detail::LiveManagers())
        if (l.manager == manager_ && l.serial == serial_) return manager_;
    return nullptr;
}

// Also declares m_, which is non-null whenever the tween is, so callers test just the tween.
#define TWEEN_REF_RESOLVE(name)                                                     \
    TweenManager* m_ = Manager();                                                   \
    detail::Tween* name = m_ ? m_->impl_->Resolve(slot_, generation_) : nullptr

TweenRef& TweenRef::SetEase(Ease e) {
    TWEEN_REF_RESOLVE(t);
    if (t) t->ease = e;
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    TWEEN_REF_RESOLVE(t);
    if (t) m_->impl_->SetDelay(*t, seconds);
    return *this;
}

TweenRef& TweenRef::SetId(std::string_view id) {
    TWEEN_REF_RESOLVE(t);
    if (t) m_->impl_->SetStringId(slot_, id);
    return *this;
}

TweenRef& TweenRef::SetId(int id) {
    TWEEN_REF_RESOLVE(t);
    if (t) m_->impl_->SetIntId(slot_, id);
    return *this;
}

TweenRef& TweenRef::SetRelative(bool relative) {
    TWEEN_REF_RESOLVE(t);
    // Has no effect once the tween has left Newborn.
    if (t && t->state == detail::State::Newborn) t->relative = relative;
    return *this;
}

TweenRef& TweenRef::OnUpdate(Callback cb) {
    TWEEN_REF_RESOLVE(t);
    if (t) {
        t->onUpdate = std::move(cb);
        t->callables |= detail::kHasOnUpdate;
    }
    return *this;
}

TweenRef& TweenRef::OnComplete(Callback cb) {
    TWEEN_REF_RESOLVE(t);
    if (t) {
        t->onComplete = std::move(cb);
        t->callables |= detail::kHasOnComplete;
    }
    return *this;
}

bool TweenRef::IsActive() const {
    TWEEN_REF_RESOLVE(t);
    return t != nullptr;
}

void TweenRef::Kill() {
    TWEEN_REF_RESOLVE(t);
    if (t) m_->impl_->KillSlot(slot_);
}

void TweenRef::Complete() {
    TWEEN_REF_RESOLVE(t);
    if (t) m_->impl_->CompleteSlot(slot_);
}

#undef TWEEN_REF_RESOLVE

}  // namespace platform::tween
