/*
 * Builds the finish scenario in two stages: small helpers each make one object with its children
 * and return a reference, then the constructor's body links these objects to each other and to the
 * game manager. The engine owns the objects and the scene struct keeps only references, so the
 * engine must outlive it. The rider is assembled inactive and switched on once its own parts, the
 * managers and the camera exist. Tests can add trigger objects and multiplier steps afterwards
 * with the same helper that makes the finish line.
 */
#include "support/finish_scene.hpp"

#include "camera/camera_follow.hpp"
#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"

namespace support {

namespace {

// The root carries no mesh; the visible note is a scaled child, so the root's own scale stays
// free.
platform::GameObject& MakePileTemplate(platform::Engine& e) {
    platform::GameObject& t = e.CreateTemplate("PileNote");
    platform::GameObject& bundle = e.CreateTemplate("Bundle");
    bundle.transform().SetParent(&t.transform());
    bundle.transform().SetLocalScale({0.9f, 0.2f, 0.45f});
    bundle.AddComponent<platform::MeshRenderer>()->model = "models/note.glb";
    return t;
}

// Stands 9 units before the finish line (151 against 160). The slot is its first child and, as the
// machine is neither turned nor scaled, ends up at (-5.5, 1.5, 151).
platform::GameObject& MakeFinishMachine(platform::Engine& e) {
    platform::GameObject& m = e.CreateGameObject("FinishAtm");
    m.tag = "FinishAtm";
    m.transform().SetPosition({-5.5f, 0.f, 151.f});
    platform::GameObject& slot = e.CreateGameObject("Slot");
    slot.transform().SetParent(&m.transform(), false);
    slot.transform().SetLocalPosition({0.f, 1.5f, 0.f});
    return m;
}

// Lies 6 units beyond the finish line and is turned half round, to face back along the track.
platform::GameObject& MakeFinishPlace(platform::Engine& e) {
    platform::GameObject& p = e.CreateGameObject("PlayerFinishPlace");
    p.transform().SetPosition({0.f, 1.f, FinishScene::kFinishPlaceZ});
    p.transform().SetEulerAngles({0.f, 180.f, 0.f});
    return p;
}

// Returns the rider still inactive; the constructor activates it later.
platform::GameObject& MakeRider(platform::Engine& e) {
    platform::GameObject& r = e.CreateGameObject("Rider");
    r.SetActive(false);  // wakes finished, as a scene load does
    r.transform().SetPosition({1.f, 0.f, FinishScene::kFinishLineZ - 10.f});  // clear of the line: contacts come from the test
    auto* body = r.AddComponent<platform::Rigidbody>();
    // The rider's only box is a trigger, which holds nothing up, so gravity would make it fall.
    body->SetUseGravity(false);
    body->freezeRotation = true;
    auto* box = r.AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = {1.f, 2.f, 1.f};
    // Lifts the 2 units high box by half its height, so it spans 0 to 2 above the rider's origin.
    box->center = {0.f, 1.f, 0.f};
    r.AddComponent<HitCheck>()->main = true;
    // The order is relied on: child 0 is used as the skin just below, and the constructor takes
    // child 1 as the note anchor.
    for (const char* name : {"Skin", "CashBase", "Shadow"}) {
        platform::GameObject& c = e.CreateGameObject(name);
        c.transform().SetParent(&r.transform(), false);
    }
    r.transform().GetChild(0)->gameObject().AddComponent<platform::Animator>();
    r.transform().GetChild(0)->gameObject().AddComponent<platform::MeshRenderer>();
    auto* runner = r.AddComponent<PlayerRunnerController>();
    runner->xPosClamp = 3.f;
    runner->currentCharacterSkin = &r.transform().GetChild(0)->gameObject();
    return r;
}

}  // namespace

// Members are initialised in the order the struct declares them. The engine comes first because
// MakeThing uses it for the finish line, and riderObject precedes rider, which is looked up on it.
FinishScene::FinishScene(platform::Engine& e)
    : engine(e),
      pileTemplate(MakePileTemplate(e)),
      finishMachine(MakeFinishMachine(e)),
      finishPlace(MakeFinishPlace(e)),
      rewardLabel(*e.CreateGameObject("RewardedMoney").AddComponent<platform::TextMesh>()),
      riderObject(MakeRider(e)),
      rider(*riderObject.GetComponent<PlayerRunnerController>()),
      rig(*e.CreateGameObject("CameraRig").AddComponent<CameraFollow>()),
      mainCamera(e.CreateGameObject("Main Camera")),
      finishLine(MakeThing("Finish", {0.f, 0.f, kFinishLineZ}, {8.f, 3.f, 0.6f})),
      gm(*e.CreateGameObject("GameManager").AddComponent<EX_GameManager>()) {
    e.CreateGameObject("TimeManager").AddComponent<EX_TimeManager>();
    e.CreateGameObject("DPManager").AddComponent<DPManager>();
    mainCamera.tag = "MainCamera";
    mainCamera.AddComponent<platform::Camera>();
    mainCamera.transform().SetParent(&rig.transform(), false);
    mainCamera.transform().SetLocalPosition({0.f, 10.f, -9.f});
    rig.cam = &mainCamera.transform();
    rig.target = &riderObject.transform();
    rig.follow = true;
    // Wakes the rider after its fields, the managers and the camera are in place. The game
    // manager's links are filled in below, before any frame runs.
    riderObject.SetActive(true);

    platform::GameObject& cashBase = riderObject.transform().GetChild(1)->gameObject();
    gm.cashBase = &cashBase;
    gm.cashParent = &e.CreateGameObject("CashParent");
    gm.cashGO = &pileTemplate;
    gm.rewardedMoney = &rewardLabel;
    gm.finishAtm = &finishMachine.transform();
    gm.playerRunnerController = &rider;
    gm.playerFinishPlace = &finishPlace.transform();
}

// Uses the tag as the object's name too. The box is a trigger, so it reports contacts without
// blocking the rider.
platform::GameObject& FinishScene::MakeThing(const std::string& tag, glm::vec3 position, glm::vec3 size) {
    platform::GameObject& go = engine.CreateGameObject(tag);
    go.tag = tag;
    go.transform().SetPosition(position);
    auto* box = go.AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return go;
}

// The Multiplier component is added last, so the trigger box and the coloured renderer already
// exist when it is created.
Multiplier& FinishScene::MakeStep(glm::vec3 position, glm::vec4 color) {
    platform::GameObject& go = MakeThing("Multiplier", position, {2.f, 0.9f, 3.f});
    go.AddComponent<platform::MeshRenderer>()->material().color = color;
    return *go.AddComponent<Multiplier>();
}

}  // namespace support
