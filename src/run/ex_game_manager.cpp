// EX_GameManager: per-frame step, sway of the stack, first tap, haptics
// switch and the utility operations that scene events may call.
#include "run/ex_game_manager.hpp"
#include "run/run_seams.hpp"

#include <algorithm>

#include "core/dp_manager.hpp"
#include "core/scene_checks.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/services/services.hpp"
#include "run/player_runner_controller.hpp"

PLATFORM_REGISTER_COMPONENT(EX_GameManager,
    PLATFORM_FIELD(EX_GameManager, stageCount),
    PLATFORM_FIELD(EX_GameManager, cashBase),
    PLATFORM_FIELD(EX_GameManager, cashParent),
    PLATFORM_FIELD(EX_GameManager, cashGO),
    PLATFORM_FIELD(EX_GameManager, moneys),
    PLATFORM_FIELD(EX_GameManager, moneysGround),
    PLATFORM_FIELD(EX_GameManager, moneyAtm),
    PLATFORM_FIELD(EX_GameManager, finishLine),
    PLATFORM_FIELD(EX_GameManager, conveyer),
    PLATFORM_FIELD(EX_GameManager, handScore),
    PLATFORM_FIELD(EX_GameManager, rewardedMoney),
    PLATFORM_FIELD(EX_GameManager, finishAtm),
    PLATFORM_FIELD(EX_GameManager, playerRunnerController),
    PLATFORM_FIELD(EX_GameManager, atmCollectedMoney),
    PLATFORM_FIELD(EX_GameManager, playerFinishPlace),
    PLATFORM_FIELD(EX_GameManager, counter),
    PLATFORM_FIELD(EX_GameManager, moneyHs));

PLATFORM_METHOD(EX_GameManager, FirstTap);
PLATFORM_METHOD(EX_GameManager, DestroyMoneys);

namespace {

// Scene events bind these with an object argument: the template for
// InitCurrency, the character root for the ragdoll pair (its object or its
// transform).
platform::Transform* TransformOf(platform::Object* o) {
    if (auto* t = dynamic_cast<platform::Transform*>(o)) return t;
    if (auto* go = dynamic_cast<platform::GameObject*>(o)) return &go->transform();
    if (auto* c = dynamic_cast<platform::Component*>(o)) return &c->transform();
    return nullptr;
}
platform::Object* ObjectArg(const platform::MethodArg& a) {
    auto* const* p = std::get_if<platform::Object*>(&a);
    return p ? *p : nullptr;
}

const platform::detail::MethodRegistrar kInitCurrency(
    "EX_GameManager", "InitCurrency", [](platform::Component& c, const platform::MethodArg& a) {
        if (auto* prefab = dynamic_cast<platform::GameObject*>(ObjectArg(a)))
            static_cast<EX_GameManager&>(c).InitCurrency(*prefab);
    });
const platform::detail::MethodRegistrar kRagdoll(
    "EX_GameManager", "CharacterRagdoll", [](platform::Component& c, const platform::MethodArg& a) {
        if (auto* t = TransformOf(ObjectArg(a))) static_cast<EX_GameManager&>(c).CharacterRagdoll(*t);
    });
const platform::detail::MethodRegistrar kUnRagdoll(
    "EX_GameManager", "CharacterUnRagdoll", [](platform::Component& c, const platform::MethodArg& a) {
        if (auto* t = TransformOf(ObjectArg(a))) static_cast<EX_GameManager&>(c).CharacterUnRagdoll(*t);
    });
const platform::assets::detail::MethodArgRegistrar kInitCurrencyArg("EX_GameManager", "InitCurrency",
                                                                    platform::assets::MethodArgKind::Object);
const platform::assets::detail::MethodArgRegistrar kRagdollArg("EX_GameManager", "CharacterRagdoll",
                                                              platform::assets::MethodArgKind::Object);
const platform::assets::detail::MethodArgRegistrar kUnRagdollArg("EX_GameManager", "CharacterUnRagdoll",
                                                                platform::assets::MethodArgKind::Object);

// u + (v - u) t with t clamped to [0, 1]: a factor above 1 (outside Play with
// a long stack) snaps onto the target instead of overshooting it.
inline float Lerp(float u, float v, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return u + (v - u) * t;
}

}  // namespace

void EX_GameManager::Update() {
    GameManager<EX_GameManager>::Update();
    // The sway uses the factor left by the previous frame (or lowered since by
    // a removal); the recomputation below is for the next frame.
    SetBalance();
    followDelay = kFollowDelayBase + kFollowDelayPerBill * static_cast<float>(moneys.size());
    if (state != STATE::Play) return;  // outside Play the factor stays unclamped
    if (followDelay <= kFollowDelayBase) followDelay = kFollowDelayBase;
    else if (followDelay >= kFollowDelayMax) followDelay = kFollowDelayMax;

    const platform::Input& input = engine().input();
    if (input.GetMouseButtonDown(0)) platform::Services::haptics().Pulse(platform::HapticKind::LightImpact);
    if (input.GetMouseButtonUp(0)) platform::Services::haptics().Pulse(platform::HapticKind::Selection);
}

void EX_GameManager::SetBalance() {
    platform::GameObject* base = cashBase.Get();
    if (!base) return;  // a scene without an anchor has nothing to sway after
    const float f = followDelay;
    // The anchor rides on the rider, whose transform is shown interpolated:
    // the sway and the stack's parent follow its physics pose, so where the
    // notes meet gates and machines does not depend on the display rate. The
    // stack's parent is interpolated as well and so drawn with the rider.
    const glm::vec3 anchor = base->transform().physicsPosition();

    // Each bill eases towards the one before it as already moved in this
    // step, so the lag grows along the stack. Only x moves. A bill destroyed
    // behind the stack's back is skipped and the next one follows the last
    // live one.
    //
    // Hot path (hundreds of bills every frame, no allocation). The handles are
    // resolved a block at a time, through the object table taken once, into a
    // buffer on the stack: the lookups of a block are independent of each
    // other and overlap, instead of each one waiting behind the previous
    // bill's transform write. The pointers live only inside this call.
    const platform::detail::ObjectTable& objects = platform::detail::Objects();
    constexpr size_t kBlock = 64;
    platform::Transform* block[kBlock];
    // The previous bill's local x is carried from its own write (the value
    // SetLocalPosition stored) instead of being read back.
    bool first = true;
    float previousX = 0.f;
    const size_t n = moneys.size();
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t count = std::min(kBlock, n - start);
        for (size_t j = 0; j < count; ++j) {
            auto* bill = static_cast<platform::GameObject*>(objects.Resolve(moneys[start + j].handle()));
            block[j] = bill ? &bill->transform() : nullptr;
        }
        for (size_t j = 0; j < count; ++j) {
            platform::Transform* t = block[j];
            if (!t) continue;
            if (first) {
                const glm::vec3 p = t->physicsPosition();
                t->SetPhysicsPosition(glm::vec3(Lerp(p.x, anchor.x, f), p.y, p.z));
                previousX = t->localPosition().x;
                first = false;
            } else {
                const glm::vec3 q = t->localPosition();
                const float x = Lerp(q.x, previousX, f);
                t->SetLocalPosition(glm::vec3(x, q.y, q.z));
                previousX = x;
            }
        }
    }

    if (platform::GameObject* parent = cashParent.Get()) {
        platform::Transform& pt = parent->transform();
        pt.SetPhysicsPosition(glm::vec3(pt.physicsPosition().x, anchor.y, anchor.z));
    }
}

void EX_GameManager::FirstTap() {
    // ---- camera start: the camera rig's following and play view begin here,
    // before play is set. ----
    run_seams::Call(run_seams::hooks().cameraStart);

    state = STATE::Play;
}

void EX_GameManager::SetHaptics(bool active) {
    engine().settings().SetInt(settings_keys::HapticsActive, active ? 1 : 0);
    platform::Services::haptics().SetActive(active);
}

void EX_GameManager::SetSound(bool active) {
    engine().settings().SetInt(settings_keys::SoundActive, active ? 1 : 0);
    engine().GetModule<platform::audio::AudioModule>().SetSoundActive(active);
}

void EX_GameManager::SetMusic(bool active) {
    engine().settings().SetInt(settings_keys::MusicActive, active ? 1 : 0);
    engine().GetModule<platform::audio::AudioModule>().SetMusicActive(active);
}

void EX_GameManager::DestroyMoneys() {
    for (const auto& bill : moneys)
        if (bill) engine().Destroy(bill);
    handScore = 0.f;
    moneys.clear();
}

void EX_GameManager::InitCurrency(const platform::GameObject& prefab) {
    for (platform::GameObject* found : engine().FindGameObjectsWithTag("Cash")) {
        const platform::Transform& t = found->transform();
        engine().Instantiate(prefab, t.position(), t.rotation());
        engine().Destroy(*found);
    }
}

void EX_GameManager::CharacterRagdoll(platform::Transform& characterParent) {
    std::vector<platform::Rigidbody*> bodies;
    characterParent.gameObject().GetComponentsInChildren(bodies);
    for (auto* body : bodies) body->SetKinematic(false);
    if (auto* animator = characterParent.gameObject().GetComponent<platform::Animator>()) animator->SetEnabled(false);
    if (auto* own = characterParent.gameObject().GetComponent<platform::Rigidbody>()) own->SetKinematic(true);
}

void EX_GameManager::CharacterUnRagdoll(platform::Transform& characterParent) {
    std::vector<platform::Rigidbody*> bodies;
    characterParent.gameObject().GetComponentsInChildren(bodies);
    for (auto* body : bodies) body->SetKinematic(true);
    if (auto* animator = characterParent.gameObject().GetComponent<platform::Animator>()) animator->SetEnabled(true);
    if (auto* own = characterParent.gameObject().GetComponent<platform::Rigidbody>()) own->SetKinematic(false);
}

// What a scene must give it (core/scene_checks.hpp).
namespace {
const bool kSceneNeeds = scene_checks::Add<EX_GameManager>([](const EX_GameManager& gm, scene_checks::Need& need) {
    need.Reference(bool(gm.cashBase), "cashBase");
    need.Reference(bool(gm.cashParent), "cashParent");
    need.Reference(bool(gm.cashGO), "cashGO");
    need.Reference(bool(gm.playerRunnerController), "playerRunnerController");
    need.Reference(bool(gm.playerFinishPlace), "playerFinishPlace");
    need.Reference(bool(gm.finishAtm), "finishAtm");
    need.Reference(bool(gm.rewardedMoney), "rewardedMoney");
});
}  // namespace
