// HitCheck's contact routing: by the other object's tag, for notes of the
// stack, loose notes and the rider's own HitCheck; the conveyor hand-off on
// both "FinishAnimationAB" paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/ex_time_manager.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/services/services.hpp"
#include "run/destroy_ground_moneys.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/case_name.hpp"

namespace {

// One step of a 60 Hz run, for loops that must look at the scene after every frame.
constexpr float kFrame = 1.f / 60.f;
using platform::HapticKind;

// The order matters: MakeNote compares the number of a tier with the index of its model, cash,
// gold, gem.
enum class Tier { Money, Gold, Gem };

// Drives HitCheck by calling its trigger handler directly, so a test decides which contacts happen
// and in what order. Objects are kept far apart so that the physics of the frames in between adds
// no contacts of its own.
class ContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Managers and services are global, so they are cleared before the new ones are made and
        // again in TearDown, which gtest runs before it destroys the engine member.
        ResetSingletonsForTests();
        platform::Services::Reset();
        // Services takes ownership of the recorder. The pointer kept here only reads its counts
        // and must not be used after the reset in TearDown.
        haptics = &platform::Services::Install(std::make_unique<platform::RecordingHaptics>());
        engine.CreateGameObject("time").AddComponent<EX_TimeManager>();
        gm = engine.CreateGameObject("gm").AddComponent<EX_GameManager>();
        gm->cashBase = &engine.CreateGameObject("cashBase");
        gm->cashParent = &engine.CreateGameObject("cashParent");
        platform::GameObject& place = engine.CreateGameObject("playerFinishPlace");
        place.transform().SetPosition({0, 2, 300});
        gm->playerFinishPlace = &place.transform();
        platform::GameObject& sweeper = engine.CreateGameObject("sweeper");
        // Far below everything, so arming the sweeper destroys none of the notes under test; the
        // tests only look at whether its box is enabled.
        sweeper.transform().SetPosition({0, -500, 0});
        sweepBox = sweeper.AddComponent<platform::BoxCollider>();
        sweepBox->isTrigger = true;
        sweepBox->SetEnabled(false);
        sweeper.AddComponent<DestroyGroundMoneys>();
        // The order is money, gold, gem, and MakeNote picks the templates by these indices.
        for (const char* fx : {"fx_money", "fx_gold", "fx_gem"}) effects.push_back(&engine.CreateTemplate(fx));
        // A frame of zero length runs the engine once without moving any timer forward.
        engine.Frame(0.f);
    }
    void TearDown() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
    }

    // A note with its three tier models, far from everything else so that
    // only the contacts a test sends reach it.
    HitCheck& MakeNote(Tier tier, glm::vec3 at) {
        platform::GameObject& go = engine.CreateGameObject("note");
        go.tag = "Cash";
        // The note stays inactive until its models, effects and tier flags are all in place, so it
        // never takes part in a frame half built.
        go.SetActive(false);
        go.transform().SetPosition(at);
        auto* body = go.AddComponent<platform::Rigidbody>();
        body->SetKinematic(true);
        go.AddComponent<platform::BoxCollider>()->isTrigger = true;
        HitCheck* hc = go.AddComponent<HitCheck>();
        hc->moneyParticle = effects[0];
        hc->goldParticle = effects[1];
        hc->gemParticle = effects[2];
        const char* names[] = {"cash", "gold", "gem"};
        platform::Ref<platform::GameObject>* slots[] = {&hc->cash, &hc->gold, &hc->gem};
        for (int i = 0; i < 3; ++i) {
            platform::GameObject& model = engine.CreateGameObject(names[i]);
            model.transform().SetParent(&go.transform(), false);
            model.transform().SetLocalScale(glm::vec3(10.f));
            // Exactly one model is shown, and it has to agree with the two flags set below. Money
            // is the tier with both flags false.
            model.SetActive(i == static_cast<int>(tier));
            *slots[i] = &model;
        }
        hc->goldCheck = tier == Tier::Gold;
        hc->gemCheck = tier == Tier::Gem;
        go.SetActive(true);
        return *hc;
    }
    // A note taken into the stack.
    HitCheck& StackNote(Tier tier = Tier::Money) {
        // Taking a note appends it to moneys and adds its worth, 1, 2 or 4 at the default income.
        // The note taken last is therefore the front one, which the tests send into machines and
        // obstacles.
        HitCheck& hc = MakeNote(tier, {0, 0, 0});
        gm->TakeCash(hc.gameObject());
        return hc;
    }
    // Something tagged `tag` with a trigger box, far off.
    platform::GameObject& Thing(const std::string& tag, bool machine = false) {
        platform::GameObject& go = engine.CreateGameObject(tag);
        go.tag = tag;
        // The counter moves each new thing 10 units further along x, so that several of them in
        // one test do not overlap.
        go.transform().SetPosition({100.f + 10.f * static_cast<float>(things++), 0, 0});
        go.AddComponent<platform::BoxCollider>()->isTrigger = true;
        if (machine) {
            HitCheck* hc = go.AddComponent<HitCheck>();
            hc->atm = true;
            platform::GameObject& slot = engine.CreateGameObject("slot");
            // The slot must be parented before the label: the test of the finish machine finds it
            // as child 0.
            slot.transform().SetParent(&go.transform(), false);
            slot.transform().SetLocalPosition({0, 1, 0});
            platform::GameObject& label = engine.CreateGameObject("label");
            label.transform().SetParent(&go.transform(), false);
            hc->scoreText = label.AddComponent<platform::TextMesh>();
        }
        return go;
    }
    static void Touch(HitCheck& self, platform::GameObject& other) {
        // Only self is told of the contact; the other object's handler does not run. The other
        // object needs a collider, since the result is dereferenced, while self can do without
        // one.
        self.OnTriggerEnter(*other.GetComponent<platform::Collider>());
    }
    int EffectCount(const std::string& name) const {
        int n = 0;
        // Spawned copies carry the " (Clone)" suffix and templates do not, so only effects present
        // in the scene at this moment are counted.
        for (auto* go : engine.AllGameObjects())
            if (go->name == name + " (Clone)") ++n;
        return n;
    }
    // Adding 0.5 rounds to the nearest frame where the cast alone would cut off: 2.2 s gives 132
    // frames even if the float product falls just short.
    void Frames(float seconds) { engine.StepFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    platform::Engine engine;
    platform::RecordingHaptics* haptics = nullptr;
    EX_GameManager* gm = nullptr;
    platform::BoxCollider* sweepBox = nullptr;
    std::vector<platform::GameObject*> effects;
    int things = 0;
};

TEST_F(ContactsTest, ALooseNoteReactsToNothing) {
    HitCheck& loose = MakeNote(Tier::Money, {0, 0, 50});
    HitCheck& other = MakeNote(Tier::Money, {0, 0, 60});
    Touch(loose, other.gameObject());
    // The two machine tags get a real machine with slot and label, so a wrong reaction would have
    // something to act on and would show up in the checks below.
    for (const char* tag : {"Atm", "FinishAtm", "Change", "ChangeLow", "Conveyer", "CreditCard", "hand"})
        Touch(loose, Thing(tag, std::string(tag) == "Atm" || std::string(tag) == "FinishAtm"));
    EXPECT_TRUE(gm->moneys.empty());
    EXPECT_EQ(gm->handScore, 0.f);
    EXPECT_FALSE(gm->conveyer);
    EXPECT_FALSE(loose.goldCheck);
    EXPECT_EQ(haptics->total(), 0);
}

TEST_F(ContactsTest, AStackNoteCollectsALooseNoteWithASoftPulse) {
    HitCheck& front = StackNote();
    HitCheck& loose = MakeNote(Tier::Gold, {0, 0, 50});
    Touch(front, loose.gameObject());
    ASSERT_EQ(gm->moneys.size(), 2u);
    EXPECT_EQ(gm->moneys.back().Get(), &loose.gameObject());
    // Money 1 plus gold 2.
    EXPECT_FLOAT_EQ(gm->handScore, 3.f);
    EXPECT_EQ(haptics->count(HapticKind::SoftImpact), 1);
    // Two notes of the stack touching: the other's hit is set, nothing happens.
    Touch(front, loose.gameObject());
    EXPECT_EQ(gm->moneys.size(), 2u);
    EXPECT_EQ(haptics->count(HapticKind::SoftImpact), 1);
}

TEST_F(ContactsTest, AtmTakesTheFrontNoteIntoTheMachine) {
    StackNote();
    HitCheck& front = StackNote(Tier::Gold);
    platform::GameObject& atm = Thing("Atm", true);
    Touch(front, atm);
    // The note leaves the stack and its 2 goes into the deposit, while the hand score stays at 1 +
    // 2.
    EXPECT_EQ(gm->moneys.size(), 1u);
    EXPECT_FLOAT_EQ(gm->atmCollectedMoney, 2.f);
    EXPECT_FLOAT_EQ(gm->handScore, 3.f);  // deposits keep counting
}

TEST_F(ContactsTest, FinishAtmPaysTheNoteInAndHidesIt) {
    // A preset deposit makes two things visible: the label is shortened to 1.5K, and the gem's 4
    // is not added, which would make 1504.
    gm->atmCollectedMoney = 1500.f;
    StackNote();
    HitCheck& front = StackNote(Tier::Gem);
    platform::GameObject& machine = Thing("FinishAtm", true);
    Touch(front, machine);
    EXPECT_EQ(gm->moneys.size(), 1u);
    EXPECT_FLOAT_EQ(gm->handScore, 5.f);  // unchanged
    EXPECT_FLOAT_EQ(gm->atmCollectedMoney, 1500.f);
    EXPECT_EQ(machine.GetComponent<HitCheck>()->scoreText->text, "1.5K");
    // The pulse is read 0.3 s in, while it still runs. The note's end state is read after 0.8 s in
    // all, once it has reached the slot.
    Frames(0.3f);
    EXPECT_GT(machine.GetComponent<HitCheck>()->atmPulse(), 0.f);  // the receive pulse runs
    Frames(0.5f);
    ASSERT_TRUE(gm->moneys.size() == 1u);
    platform::GameObject& note = front.gameObject();  // hidden, not destroyed
    EXPECT_FALSE(note.activeSelf());
    const glm::vec3 slot = machine.transform().GetChild(0)->position();
    EXPECT_NEAR(glm::distance(note.transform().position(), slot), 0.f, 1e-4f);
    EXPECT_NEAR(note.transform().localScale().x, 1.f, 1e-5f);
}

// One contact of the front note. after is the tier it shows directly afterwards, scoreChange the
// difference in hand score, and a null effect means that none of the three may appear.
struct TierCase {
    Tier tier;
    const char* tag;
    Tier after;
    float scoreChange;
    const char* effect;  // spawned, or nullptr
};
class ContactsTiers : public ContactsTest, public ::testing::WithParamInterface<TierCase> {};

TEST_P(ContactsTiers, GatesAndObstaclesByTier) {
    const TierCase c = GetParam();
    StackNote();
    HitCheck& front = StackNote(c.tier);
    // The score holds the other note's 1 as well, so the change is compared and not the total: a
    // gem meeting ChangeLow goes from 5 to 3, which is -2.
    const float before = gm->handScore;
    const size_t stack = gm->moneys.size();
    Touch(front, Thing(c.tag));
    EXPECT_FLOAT_EQ(gm->handScore - before, c.scoreChange);
    EXPECT_EQ(front.goldCheck, c.after == Tier::Gold);
    EXPECT_EQ(front.gemCheck, c.after == Tier::Gem);
    // Obstacles take the note out of the stack, gates only change its tier. The flags above are
    // read before another frame runs, so the note can still be looked at after an obstacle has
    // taken it.
    const bool obstacle = std::string(c.tag) == "CreditCard" || std::string(c.tag) == "hand";
    EXPECT_EQ(gm->moneys.size(), obstacle ? stack - 1 : stack);
    for (const char* fx : {"fx_money", "fx_gold", "fx_gem"})
        EXPECT_EQ(EffectCount(fx), c.effect && std::string(c.effect) == fx ? 1 : 0) << fx;
    Frames(2.2f);  // effects go after 2 s
    for (const char* fx : {"fx_money", "fx_gold", "fx_gem"}) EXPECT_EQ(EffectCount(fx), 0) << fx;
}

// Gates move a note by one tier and change the score by the difference. At the ends nothing
// happens: a gem stays a gem on Change, and money stays money on ChangeLow with no effect.
// Obstacles cost the full worth, 1, 2 or 4, and spawn the effect of the tier the note had.
INSTANTIATE_TEST_SUITE_P(
    Tags, ContactsTiers,
    ::testing::Values(TierCase{Tier::Money, "Change", Tier::Gold, 1.f, nullptr},
                      TierCase{Tier::Gold, "Change", Tier::Gem, 2.f, nullptr},
                      TierCase{Tier::Gem, "Change", Tier::Gem, 0.f, nullptr},
                      TierCase{Tier::Gem, "ChangeLow", Tier::Gold, -2.f, "fx_gem"},
                      TierCase{Tier::Gold, "ChangeLow", Tier::Money, -1.f, "fx_gold"},
                      TierCase{Tier::Money, "ChangeLow", Tier::Money, 0.f, nullptr},
                      TierCase{Tier::Money, "CreditCard", Tier::Money, -1.f, "fx_money"},
                      TierCase{Tier::Gold, "hand", Tier::Gold, -2.f, "fx_gold"},
                      TierCase{Tier::Gem, "CreditCard", Tier::Gem, -4.f, "fx_gem"},
                      TierCase{Tier::Money, "Finish", Tier::Money, 0.f, nullptr},  // not a note's business
                      TierCase{Tier::Money, "Untagged", Tier::Money, 0.f, nullptr}),
    // ContactsTiers/GoldOnChangeLow: the note's tier and the tag it meets
    [](const ::testing::TestParamInfo<TierCase>& i) {
        std::string tag = i.param.tag;
        // Turns "hand" into "Hand" for the test name. The cast to unsigned char is required, as
        // toupper is undefined for negative values.
        tag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[0])));
        const Tier t = i.param.tier;
        return std::string(t == Tier::Money ? "Money" : t == Tier::Gold ? "Gold" : "Gem") + "On" + tag;
    });

TEST_F(ContactsTest, TheRidersOwnHitCheckOnlyCollects) {
    platform::GameObject& rider = engine.CreateGameObject("rider");
    rider.AddComponent<platform::BoxCollider>()->isTrigger = true;
    HitCheck* own = rider.AddComponent<HitCheck>();
    own->main = true;
    // The rider is marked as hit just like a note of the stack, so main is what has to keep it out
    // of the machine, gate and obstacle branches.
    own->hit = true;
    StackNote();
    for (const char* tag : {"Atm", "CreditCard", "hand", "Conveyer", "Change", "ChangeLow"})
        Touch(*own, Thing(tag, std::string(tag) == "Atm"));
    // The one note in the stack is what a wrong reaction would cost: an Atm or an obstacle would
    // take it or lower the score of 1.
    EXPECT_EQ(gm->moneys.size(), 1u);
    EXPECT_FLOAT_EQ(gm->handScore, 1.f);
    EXPECT_FLOAT_EQ(gm->atmCollectedMoney, 0.f);
    EXPECT_FALSE(gm->conveyer);
    EXPECT_FALSE(own->goldCheck);
    EXPECT_EQ(EffectCount("fx_money"), 0);
    // A loose note is collected by the rider itself.
    HitCheck& loose = MakeNote(Tier::Money, {0, 0, 50});
    // The same component that ignored every tag above still adds a loose note to the stack, with
    // one soft pulse.
    Touch(*own, loose.gameObject());
    EXPECT_EQ(gm->moneys.size(), 2u);
    EXPECT_EQ(haptics->count(HapticKind::SoftImpact), 1);
}

// A rider paid into the finish machine would shrink away and the run would
// never end: its own HitCheck passes the machine by.
TEST_F(ContactsTest, TheRiderIsNeverPaidIntoTheFinishMachine) {
    platform::GameObject& rider = engine.CreateGameObject("rider");
    HitCheck* own = rider.AddComponent<HitCheck>();
    own->main = true;
    own->hit = true;
    platform::GameObject& machine = Thing("FinishAtm", true);
    const glm::vec3 at = rider.transform().position();
    Touch(*own, machine);
    // Longer than the 0.8 s after which a note paid into this machine is found hidden, so a late
    // reaction would be caught too.
    Frames(1.f);
    EXPECT_TRUE(rider.activeSelf());
    EXPECT_EQ(rider.transform().localScale(), glm::vec3(1.f));
    EXPECT_EQ(rider.transform().position(), at);
}

// Pairs a value of the setting with the path it selects: the finish place, or a slide to the side.
struct ConveyerCase {
    int finishAnimationAB;
    bool toFinishPlace;
};
class ContactsConveyer : public ContactsTest, public ::testing::WithParamInterface<ConveyerCase> {};

TEST_P(ContactsConveyer, HandsTheNotesOffByTheVariant) {
    // Set before the first contact, since the hand-off picks its path by this value.
    engine.settings().SetInt("FinishAnimationAB", GetParam().finishAnimationAB);
    gm->cashBase->transform().SetPosition({0, 1, 140});
    gm->cashParent->transform().SetPosition({0, 1, 140});
    HitCheck& a = StackNote(Tier::Gold);
    HitCheck& b = StackNote(Tier::Gem);
    // a: kinematic with a stored velocity; b: under physics (no gravity).
    auto* bodyA = a.GetComponent<platform::Rigidbody>();
    // A velocity left on the note would carry on after the hand-off, so it has to read zero once
    // the note is released from its parent.
    bodyA->SetVelocity({0, 0, 8});
    auto* bodyB = b.GetComponent<platform::Rigidbody>();
    // b differs from a on purpose. The way to the finish place must make it kinematic, while the
    // sideways slide must leave it under physics. Gravity is off so that it does not drop during
    // the run.
    bodyB->SetKinematic(false);
    bodyB->SetUseGravity(false);
    platform::GameObject& belt = Thing("Conveyer");
    // Taken before the contact, because the slide may change x only; y and z are compared with
    // this at the end.
    const glm::vec3 startA = a.transform().position();
    Touch(a, belt);
    EXPECT_TRUE(gm->conveyer);
    EXPECT_TRUE(sweepBox->enabled());  // the remover of loose notes is armed
    Touch(b, belt);  // each note runs its own hand-off

    // Collecting has ended: a touch on a loose note still pulses, adds nothing.
    HitCheck& loose = MakeNote(Tier::Money, {0, 0, 50});
    Touch(b, loose.gameObject());
    EXPECT_EQ(haptics->count(HapticKind::SoftImpact), 1);
    // The loose note must stay unmarked as well as uncounted, as a marked one would pass for a
    // note of the stack.
    EXPECT_FALSE(loose.hit);
    // Gold 2 plus gem 4 make 6. The way to the finish place turns both notes into money, and the
    // score must still be 6 afterwards.
    const float score = gm->handScore;

    Frames(0.15f);
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), nullptr);
    EXPECT_EQ(bodyA->velocity(), glm::vec3(0.f));
    // The notes are still in the stack's list, so the sway pulls a note that
    // slid aside back towards the anchor once its slide is over (at the
    // finish the finish machine takes them during the slide): track the
    // furthest point of each slide.
    float minXA = 1e9f, minXB = 1e9f;
    // Runs another 1.2 s frame by frame, because the furthest point lies in the middle of the run
    // and would be missed by looking only at the end. The minimums start at 1e9, so the first
    // frame replaces them.
    for (int i = 0; i < 72; ++i) {
        engine.Frame(kFrame);
        minXA = std::min(minXA, a.transform().position().x);
        minXB = std::min(minXB, b.transform().position().x);
    }
    if (GetParam().toFinishPlace) {
        for (HitCheck* n : {&a, &b}) {
            // The target is the playerFinishPlace that SetUp put at (0, 2, 300), and both notes
            // end on the same spot.
            EXPECT_NEAR(glm::distance(n->transform().position(), glm::vec3(0, 2, 300)), 0.f, 1e-4f);
            EXPECT_FALSE(n->goldCheck);
            EXPECT_FALSE(n->gemCheck);
            EXPECT_TRUE(n->change);  // money for good
            EXPECT_TRUE(n->GetComponent<platform::Rigidbody>()->isKinematic());
        }
    } else {
        // Both slides go to x = -5, whether the body is kinematic or under physics.
        EXPECT_NEAR(minXA, -5.f, 1e-4f);
        EXPECT_NEAR(minXB, -5.f, 1e-4f);
        EXPECT_NEAR(a.transform().position().y, startA.y, 1e-4f);
        EXPECT_NEAR(a.transform().position().z, startA.z, 1e-4f);
        EXPECT_TRUE(a.goldCheck);  // tiers kept
        EXPECT_TRUE(b.gemCheck);
        EXPECT_FALSE(bodyB->isKinematic());  // left to physics
    }
    EXPECT_FLOAT_EQ(gm->handScore, score);
}

// 0 is the only one of the three values that slides the notes aside; 1 and 2 share the way to the
// finish place.
INSTANTIATE_TEST_SUITE_P(Variants, ContactsConveyer,
                         ::testing::Values(ConveyerCase{0, false}, ConveyerCase{1, true}, ConveyerCase{2, true}),
                         [](const ::testing::TestParamInfo<ConveyerCase>& i) {
                             return "FinishAnimation" + support::NameToken(i.param.finishAnimationAB);
                         });

}  // namespace
