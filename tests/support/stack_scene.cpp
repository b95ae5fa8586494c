/*
 * Builds game objects in an engine's scene so that a test can begin from a known stack.
 * Constructing a scene wires a manager to an anchor and a stack parent; its note methods then make
 * loose notes and either pass them through the manager's own take call or place them in its list
 * directly. Two readers report a note's tier, one from its flags and one from its models, so a
 * test can check that they agree. The references and pointers handed out do not own their objects.
 */
#include "support/stack_scene.hpp"

#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"

namespace support {

namespace {
platform::GameObject& Model(platform::Engine& engine, platform::GameObject& note, const char* name, bool active) {
    platform::GameObject& m = engine.CreateGameObject(name);
    m.transform().SetParent(&note.transform(), false);
    m.transform().SetLocalScale(glm::vec3(HitCheck::kModelRestScale));
    m.SetActive(active);
    return m;
}
}  // namespace

platform::GameObject& MakeNote(platform::Engine& engine, glm::vec3 position, NoteOptions options) {
    platform::GameObject& note = engine.CreateGameObject("Note");
    note.tag = "Cash";
    note.transform().SetPosition(position);
    auto* hc = note.AddComponent<HitCheck>();
    // Money has no flag of its own: both flags false means Money, which is how TierOf reads it
    // back.
    hc->goldCheck = options.tier == Tier::Gold;
    hc->gemCheck = options.tier == Tier::Gem;
    // The three comparisons exclude each other, so one model starts active: for Tier::Gold they
    // give false, true, false, and ActiveModel returns "gold".
    hc->cash = &Model(engine, note, "cash", options.tier == Tier::Money);
    hc->gold = &Model(engine, note, "gold", options.tier == Tier::Gold);
    hc->gem = &Model(engine, note, "gem", options.tier == Tier::Gem);
    if (options.physics) {
        auto* body = note.AddComponent<platform::Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* box = note.AddComponent<platform::BoxCollider>();
        box->size = glm::vec3(0.8f, 0.1f, 0.25f);
    }
    return note;
}

// Gold is tested first, so a note with both flags set reads as Gold.
Tier TierOf(const HitCheck& note) {
    if (note.goldCheck) return Tier::Gold;
    if (note.gemCheck) return Tier::Gem;
    return Tier::Money;
}

// Counts the active models and keeps the last name found; null references are skipped. With cash
// and gem active n is 2 and the result is "several"; with none active the string stays empty.
std::string ActiveModel(const HitCheck& note) {
    std::string found;
    int n = 0;
    auto check = [&](const platform::Ref<platform::GameObject>& m, const char* name) {
        if (m && m->activeSelf()) {
            found = name;
            ++n;
        }
    };
    check(note.cash, "cash");
    check(note.gold, "gold");
    check(note.gem, "gem");
    return n > 1 ? "several" : found;
}

// Members are initialised in the order the class declares them, and gm is made from managerObject,
// so managerObject must stay declared before gm.
StackScene::StackScene(platform::Engine& e, glm::vec3 anchorPosition)
    : engine(e),
      managerObject(e.CreateGameObject("GameManager")),
      gm(*managerObject.AddComponent<EX_GameManager>()),
      anchor(e.CreateGameObject("CashBase")),
      stackParent(e.CreateGameObject("CashParent")) {
    anchor.transform().SetPosition(anchorPosition);
    stackParent.transform().SetPosition(anchorPosition);
    gm.cashBase = &anchor;
    gm.cashParent = &stackParent;
}

std::vector<platform::GameObject*> StackScene::TakeNotes(int n, NoteOptions options) {
    std::vector<platform::GameObject*> out;
    // Read once, before any note is taken. Starting points run forward from here: the third note
    // (i = 2) starts 5.6 ahead of the anchor in z.
    const glm::vec3 ahead = anchor.transform().position() + glm::vec3(0.f, 0.f, 5.f);
    for (int i = 0; i < n; ++i) {
        platform::GameObject& note = MakeNote(engine, ahead + glm::vec3(0.f, 0.f, 0.3f * i), options);
        gm.TakeCash(note);
        out.push_back(&note);
    }
    return out;
}

std::vector<platform::GameObject*> StackScene::LayOutNotes(int n, NoteOptions options) {
    std::vector<platform::GameObject*> out;
    for (int i = 0; i < n; ++i) {
        platform::GameObject& note = MakeNote(engine, anchor.transform().position(), options);
        note.GetComponent<HitCheck>()->hit = true;
        // The count is read before this note is appended, so a second call carries on from the
        // existing stack: with two notes in moneys, the next gets kStackFirstZ + 2 *
        // kStackSpacingZ.
        const float z = EX_GameManager::kStackFirstZ + EX_GameManager::kStackSpacingZ * static_cast<float>(gm.moneys.size());
        note.transform().SetParent(&stackParent.transform(), true);
        note.transform().SetLocalPosition(glm::vec3(anchor.transform().position().x, 0.f, z));
        // The box is missing when options.physics is false, hence the null check.
        if (auto* box = note.GetComponent<platform::BoxCollider>()) box->isTrigger = true;
        gm.moneys.emplace_back(&note);
        out.push_back(&note);
    }
    return out;
}

platform::GameObject& StackScene::MakeCashMachine(glm::vec3 position) {
    platform::GameObject& machine = engine.CreateGameObject("Atm");
    machine.tag = "Atm";
    machine.transform().SetPosition(position);
    platform::GameObject& slot = engine.CreateGameObject("Slot");
    // The slot is parented before the glow and the label, which makes it the first child; keep
    // this order when adding parts.
    slot.transform().SetParent(&machine.transform(), false);
    slot.transform().SetLocalPosition(glm::vec3(0.f, 1.f, 0.f));
    platform::GameObject& glow = engine.CreateGameObject("Glow");
    glow.transform().SetParent(&machine.transform(), false);
    auto* glowPs = glow.AddComponent<platform::ParticleSystem>();
    platform::GameObject& glow2 = engine.CreateGameObject("Glow2");
    glow2.transform().SetParent(&glow.transform(), false);
    glow2.AddComponent<platform::ParticleSystem>();
    platform::GameObject& label = engine.CreateGameObject("Counter");
    label.transform().SetParent(&machine.transform(), false);
    auto* text = label.AddComponent<platform::TextMesh>();

    auto* hc = machine.AddComponent<HitCheck>();
    hc->atm = true;
    hc->scoreText = text;
    hc->atmGlowParticle = glowPs;
    auto* box = machine.AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    return machine;
}

platform::GameObject& StackScene::MakeObstacle(glm::vec3 position, const std::string& tag) {
    platform::GameObject& obstacle = engine.CreateGameObject(tag);
    obstacle.tag = tag;
    obstacle.transform().SetPosition(position);
    auto* box = obstacle.AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    return obstacle;
}

}  // namespace support
