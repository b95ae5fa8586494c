/*
 * Builds a small demo world out of simple meshes and gives it four components that keep it moving.
 * BuildShowcaseScene creates the objects and stores Refs to them in the components, so the rider
 * has to exist before the HUD and the camera follower are attached. During play
 * ShowcaseRider::Update turns presses and drags into a position, and its LateUpdate moves loose
 * notes within reach of the stack's front into the stack. The HUD and the camera read the rider's
 * state and position, while the tap and boost buttons write started and speed back to it.
 */
#include "platform/render/gl/showcase_scene.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

namespace platform::render {

namespace {

// Shared by the scene layout, the rider's stopping point (160 - 4 = 156) and the HUD's progress
// divisor, so a change here moves them together.
constexpr float kTrackLength = 160.f;
constexpr glm::vec3 kNoteSize{0.75f, 0.16f, 0.36f};

// Makes a new Material on every call. Objects share one only if the caller keeps the pointer and
// passes it on, as the note materials do.
MaterialPtr Mat(glm::vec4 color, std::string texture = {}, float emission = 0.f, bool transparent = false) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->mainTexture = std::move(texture);
    m->emission = emission;
    m->transparent = transparent;
    return m;
}

GameObject& Mesh(Engine& e, const char* name, MeshKind kind, const MaterialPtr& mat, glm::vec3 pos, glm::vec3 scale,
                 Transform* parent = nullptr) {
    GameObject& go = e.CreateGameObject(name);
    // The parent goes first, so the position and scale written below are local to it and have the
    // last word.
    if (parent) go.transform().SetParent(parent, false);
    go.transform().SetLocalPosition(pos);
    go.transform().SetLocalScale(scale);
    auto* r = go.AddComponent<MeshRenderer>();
    r->mesh = kind;
    r->SetSharedMaterial(mat);
    return go;
}

void Label(Engine& e, const char* name, const std::string& text, glm::vec3 pos, float size, glm::vec4 color, Transform* parent = nullptr) {
    GameObject& go = e.CreateGameObject(name);
    if (parent) go.transform().SetParent(parent, false);
    go.transform().SetLocalPosition(pos);
    auto* t = go.AddComponent<TextMesh>();
    t->text = text;
    t->characterSize = size;
    t->color = color;
}

// Both anchors take the same point, which pins the element to one spot of its parent; the
// full-screen tap area calls Stretch() afterwards to replace that.
GameObject& UiElement(Engine& e, const char* name, Transform& parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    GameObject& go = e.CreateGameObject(name);
    go.transform().SetParent(&parent, false);
    auto* rt = go.AddComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

ui::Text& UiText(GameObject& go, const char* text, float size, glm::vec4 color = glm::vec4(1.f)) {
    auto* t = go.AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return *t;
}

// Creates the canvas and connects it both ways: the HUD gets Refs to the rider and the widgets it
// updates, and the buttons get listeners that change the rider.
void BuildUi(Engine& e, ShowcaseRider& rider) {
    GameObject& canvasGo = e.CreateGameObject("Canvas");
    canvasGo.AddComponent<ui::Canvas>();
    Transform& root = canvasGo.transform();
    auto* hud = canvasGo.AddComponent<ShowcaseHud>();
    hud->rider = &rider;

    GameObject& level = UiElement(e, "LevelText", root, {0.5f, 1.f}, {0.f, -120.f}, {800.f, 100.f});
    UiText(level, "LEVEL 1", 72.f);
    GameObject& bar = UiElement(e, "Progress", root, {0.5f, 1.f}, {0.f, -200.f}, {640.f, 30.f});
    auto* slider = bar.AddComponent<ui::Slider>();
    slider->backgroundColor = {0.f, 0.f, 0.f, 0.3f};
    slider->fillColor = {1.f, 0.82f, 0.2f, 1.f};
    hud->progress = slider;

    // The whole screen is the first tap's button; the hint sits in the lower third.
    GameObject& tap = UiElement(e, "TapToPlay", root, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    tap.GetComponent<ui::RectTransform>()->Stretch();
    auto* tapButton = tap.AddComponent<ui::Button>();
    // UiRenderer::Draw shrinks a pressed button only if pressedColor differs from normalColor, so
    // this value decides whether the full-screen area shrinks under a press.
    tapButton->pressedColor = glm::vec4(1.f);
    auto* shade = tap.AddComponent<ui::Image>();
    shade->color = {0.f, 0.f, 0.f, 0.12f};
    // The listeners run long after this function has returned, so they capture Refs by value and
    // test Get() on each click instead of holding the local references.
    Ref<ShowcaseRider> riderRef(&rider);
    Ref<GameObject> tapRef(&tap);
    tapButton->onClick.AddListener([riderRef, tapRef] {
        if (ShowcaseRider* r = riderRef.Get()) r->started = true;
        // The hint pill and its texts are descendants of this object, so switching it off hides
        // them too.
        if (GameObject* t = tapRef.Get()) t->SetActive(false);
    });
    hud->tapToPlay = &tap;
    GameObject& pill = UiElement(e, "HintBack", tap.transform(), {0.5f, 0.3f}, {0.f, 0.f}, {760.f, 210.f});
    auto* pillImage = pill.AddComponent<ui::Image>();
    pillImage->sprite = "@round";
    pillImage->color = {0.f, 0.f, 0.f, 0.45f};
    // Keeps the pill out of hit tests, leaving a press on the hint to the full-screen button
    // behind it.
    pillImage->raycastTarget = false;
    hud->hint = &pill;
    GameObject& hint = UiElement(e, "Hint", pill.transform(), {0.5f, 0.5f}, {0.f, 26.f}, {760.f, 110.f});
    UiText(hint, "TAP TO PLAY", 84.f);
    GameObject& sub = UiElement(e, "HintSub", pill.transform(), {0.5f, 0.5f}, {0.f, -52.f}, {760.f, 70.f});
    UiText(sub, "drag to steer", 46.f, {1.f, 0.92f, 0.6f, 1.f});

    // A round button with a label, for the pressed look.
    GameObject& boost = UiElement(e, "BoostButton", root, {1.f, 0.f}, {-150.f, 170.f}, {200.f, 200.f});
    auto* boostImage = boost.AddComponent<ui::Image>();
    boostImage->sprite = "@circle";
    boostImage->color = {0.2f, 0.7f, 0.35f, 1.f};
    auto* boostButton = boost.AddComponent<ui::Button>();
    boostButton->onClick.AddListener([riderRef] {
        // Toggles between two speeds: from the default 6 the first click gives 9, the next gives 6
        // again. The threshold 7 lies between them, so no exact float comparison is needed.
        if (ShowcaseRider* r = riderRef.Get()) r->speed = r->speed > 7.f ? 6.f : 9.f;
    });
    GameObject& boostText = UiElement(e, "BoostLabel", boost.transform(), {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 200.f});
    UiText(boostText, "x2", 80.f);
}

}  // namespace

void ShowcaseHud::Update() {
    ShowcaseRider* r = rider.Get();
    if (!r) return;
    // Uses the same end point as the rider's clamp, so the bar is full exactly when the rider
    // stops: z = 78 gives 0.5 and z = 156 gives 1.
    if (ui::Slider* s = progress.Get()) s->SetValue(r->transform().position().z / (kTrackLength - 4.f));
    if (GameObject* h = hint.Get()) {
        // Unscaled time keeps the hint pulsing when game time is slowed or paused. The scale
        // swings between 0.96 and 1.04, about once in 1.26 seconds.
        const float pulse = 1.f + 0.04f * std::sin(engine().time().unscaledTime * 5.f);
        h->transform().SetLocalScale({pulse, pulse, 1.f});
    }
    // The rider also sets started from raw input, without the button's listener, so the HUD polls
    // the flag. The activeSelf() test avoids switching the object off again on later frames.
    if (r->started)
        if (GameObject* t = tapToPlay.Get(); t && t->activeSelf()) t->SetActive(false);
}

// Each call returns three new materials, so keep the result and reuse it where notes should share
// them.
ShowcaseMaterials NoteMaterials() {
    return {Mat({0.36f, 0.74f, 0.34f, 1.f}), Mat({1.f, 0.8f, 0.25f, 1.f}, {}, 0.08f), Mat({0.45f, 0.82f, 1.f, 1.f}, {}, 0.12f)};
}

// Reads the position once, changes x by dragging and z by speed, and writes it back once. The z
// step needs started; steering does not depend on it directly, but a press sets both.
void ShowcaseRider::Update() {
    Input& in = engine().input();
    // The floor of 1 keeps the drag division below valid when the screen reports no width.
    const float width = static_cast<float>(std::max(in.screenWidth(), 1));
    Transform& t = transform();
    glm::vec3 p = t.position();
    // Any press starts the ride and opens a drag, wherever on the screen it lands.
    if (in.GetMouseButtonDown(0)) {
        started = true;
        dragging_ = true;
        dragStartX_ = in.mousePosition().x;
        // Remembers where the rider was at the press. Later frames compute x from this and the
        // pointer's total travel, so no error builds up and moving the pointer back brings the
        // rider back.
        dragStartRider_ = p.x;
    }
    // With a 1000 pixel wide screen and a sensitivity of 7, a drag of 200 pixels moves the rider
    // 1.4 units. From the centre, 400 pixels would give 2.8, which is clamped to 2.4.
    if (dragging_ && in.GetMouseButton(0))
        p.x = std::clamp(dragStartRider_ + (in.mousePosition().x - dragStartX_) / width * sensitivity, -halfWidth, halfWidth);
    // The second test ends the drag even if the frame with the release event was never seen.
    if (in.GetMouseButtonUp(0) || !in.GetMouseButton(0)) dragging_ = false;
    if (started) p.z = std::min(p.z + speed * engine().time().deltaTime, kTrackLength - 4.f);
    t.SetPosition(p);
    // The animator is optional. Both flags are written each frame as opposites, so they cannot be
    // set together.
    if (auto* a = GetComponent<Animator>()) {
        a->SetBool("Run", started);
        a->SetBool("Idle", !started);
    }
}

void ShowcaseRider::LateUpdate() {
    GameObject* root = stackRoot.Get();
    if (!root) return;
    // Each note eases sideways after the one before it, the first after the root.
    const float dt = engine().time().deltaTime;
    float prevX = root->transform().position().x;
    for (size_t i = 0; i < stack.size(); ++i) {
        GameObject* n = stack[i].Get();
        // A note that no longer exists leaves prevX as it was, so the next one takes its target
        // from the last note still there.
        if (!n) continue;
        glm::vec3 lp = n->transform().localPosition();
        const float target = prevX - root->transform().position().x;
        // Covers a share of the remaining distance that grows with frame time, about 23% at 60
        // frames per second. The cap at 1 stops frames longer than 1/14 second from overshooting.
        lp.x += (target - lp.x) * std::min(1.f, dt * 14.f);
        n->transform().SetLocalPosition(lp);
        prevX = n->transform().position().x;
    }
    // Taken once before the pick-up loop, so a note collected in this frame extends the reach only
    // from the next frame on. An empty stack, or a last note that is gone, falls back to the root.
    const glm::vec3 front = stack.empty() ? root->transform().position()
                                          : (stack.back() ? stack.back()->transform().position() : root->transform().position());
    for (auto& r : loose) {
        GameObject* n = r.Get();
        // Collected notes stay in the loose list. Having a parent is what marks them as taken and
        // prevents a second pick-up.
        if (!n || n->transform().parent()) continue;
        const glm::vec3 d = n->transform().position() - front;
        // A box test, not a circle. With three carried notes the front is 0.2 + 0.5 + 0.6 = 1.3
        // ahead of the rider, so a note comes into reach 2.2 units ahead of it.
        if (std::abs(d.x) < pickRadius && std::abs(d.z) < pickRadius && std::abs(d.y) < 1.5f) {
            n->transform().SetParent(&root->transform(), false);
            // The slot depends on the size before push_back: with three notes carried the new one
            // goes to 0.5 + 0.9 = 1.4. BuildShowcaseScene spaces the first notes by the same
            // formula, so change both together.
            n->transform().SetLocalPosition({0.f, 0.f, 0.5f + 0.3f * static_cast<float>(stack.size())});
            // The identity rotation (w comes first) removes the slight turn that loose notes are
            // built with.
            n->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
            stack.push_back(r);
            ++collected;
            if (auto* fx = pickEffect.Get()) {
                // The note has already moved by now, so the burst appears above its new slot in
                // the stack and not where it lay on the track.
                fx->transform().SetPosition(n->transform().position() + glm::vec3(0, 0.4f, 0));
                fx->Emit(8);
            }
        }
    }
}

void ShowcaseBelt::Update() {
    // The offset keeps growing and is never wrapped here, so the texture must repeat;
    // TextureCache::Load registers "@stripes" that way.
    if (auto* r = GetComponent<MeshRenderer>()) r->material().mainTextureOffset += speed * engine().time().deltaTime;
}

void ShowcaseFollow::LateUpdate() {
    Transform* t = target.Get();
    if (!t) return;
    // Follows along the track and half of the sideways motion, so steering reads on screen.
    const glm::vec3 p = t->position();
    // Dropping y keeps the camera's height steady. With the default offsets, a target at x = 2, z
    // = 10 gives the anchor (1, 0, 10), the camera at (1, 7.5, 1.5) and a view towards (1, 0.5,
    // 17).
    const glm::vec3 anchor(p.x * 0.5f, 0.f, p.z);
    transform().SetPosition(anchor + offset);
    transform().LookAt(anchor + lookAhead);
}

// Only adds objects and clears nothing that is already in the scene. A note count of zero or less
// simply skips its loop.
ShowcaseRider& BuildShowcaseScene(Engine& e, const ShowcaseOptions& o) {
    // One set for the whole scene: carried, loose and piled notes all take their material from
    // these three.
    const ShowcaseMaterials notes = NoteMaterials();

    GameObject& cam = e.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    auto* camera = cam.AddComponent<Camera>();
    camera->fieldOfView = 60.f;
    camera->backgroundColor = {0.62f, 0.82f, 0.98f, 1.f};

    GameObject& sun = e.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({50.f, -30.f, 0.f});
    sun.AddComponent<Light>();

    // Ground, track, kerbs, the belt near the finish.
    Mesh(e, "Ground", MeshKind::Plane, Mat({0.55f, 0.78f, 0.45f, 1.f}), {0, -0.05f, kTrackLength * 0.5f}, {120.f, 1.f, kTrackLength + 80.f});
    Mesh(e, "Track", MeshKind::Box, Mat({0.93f, 0.9f, 0.86f, 1.f}), {0, -0.1f, kTrackLength * 0.5f - 5.f}, {5.6f, 0.2f, kTrackLength + 10.f});
    for (float side : {-1.f, 1.f})
        Mesh(e, "Kerb", MeshKind::Box, Mat({1.f, 0.55f, 0.3f, 1.f}), {side * 2.95f, 0.05f, kTrackLength * 0.5f - 5.f}, {0.3f, 0.3f, kTrackLength + 10.f});
    auto belt = Mat({0.45f, 0.47f, 0.52f, 1.f}, "@stripes");
    belt->mainTextureScale = {8.f, 1.f};
    GameObject& beltGo = Mesh(e, "Belt", MeshKind::Box, belt, {0, 0.02f, kTrackLength - 18.f}, {5.f, 0.06f, 12.f});
    beltGo.AddComponent<ShowcaseBelt>()->speed = {0.f, -1.f};

    // Rider with its stack root in front.
    GameObject& rider = e.CreateGameObject("Rider");
    rider.tag = "Player";
    rider.transform().SetPosition({0, 0, 0});
    auto* runner = rider.AddComponent<ShowcaseRider>();
    GameObject& model = Mesh(e, "Model", MeshKind::Rider, Mat({0.95f, 0.3f, 0.35f, 1.f}), {0, 0, 0}, glm::vec3(1.6f), &rider.transform());
    (void)model;
    auto* anim = rider.AddComponent<Animator>();
    // Matches started = false, so the animator has its idle flag before the rider's first Update.
    anim->SetBool("Idle", true);
    GameObject& stackRoot = e.CreateGameObject("Stack");
    stackRoot.transform().SetParent(&rider.transform(), false);
    stackRoot.transform().SetLocalPosition({0, 0.6f, 0.2f});
    runner->stackRoot = &stackRoot;

    GameObject& fx = e.CreateGameObject("PickEffect");
    auto* pick = fx.AddComponent<ParticleSystem>();
    pick->effect = "money";
    pick->speed = 3.f;
    pick->size = 0.22f;
    runner->pickEffect = pick;

    // The gem test comes first and wins where both match. Notes 0, 1 and 3 become money, gold and
    // gem, and note 10, which fits both patterns, is a gem.
    auto noteMat = [&](int i) { return i % 7 == 3 ? notes.gem : (i % 3 == 1 ? notes.gold : notes.money); };
    for (int i = 0; i < o.stackNotes; ++i) {
        GameObject& n = Mesh(e, "Note", MeshKind::Note, noteMat(i), {0, 0, 0.5f + 0.3f * i}, kNoteSize, &stackRoot.transform());
        n.tag = "Cash";
        runner->stack.push_back(&n);
    }

    // Loose notes in rows ahead, slightly turned so they catch the light.
    for (int i = 0; i < o.looseNotes; ++i) {
        // Normally 2.2 units apart, so 24 notes run from z = 8 to 58.6. The heavy layout fits any
        // count between z = 6 and 136, moving the notes closer as the count grows.
        const float z = o.heavyLoose ? 6.f + (kTrackLength - 30.f) * i / std::max(o.looseNotes, 1) : 8.f + 2.2f * i;
        // Both formulas depend on the index alone, so a rebuild gives the same layout. The heavy
        // one scatters x in steps of 0.4 from -2 to 2 (note 1 lands at -0.4); the other weaves
        // within 1.6 of the centre.
        const float x = o.heavyLoose ? -2.f + 4.f * ((i * 37) % 11) / 10.f : std::sin(i * 0.7f) * 1.6f;
        // Must stay without a parent, since ShowcaseRider::LateUpdate ignores loose notes that
        // have one.
        GameObject& n = Mesh(e, "Note", MeshKind::Note, noteMat(i), {x, 0.15f, z}, kNoteSize);
        // Yields whole degrees from -20 to 19; note 1 gets 3.
        n.transform().SetLocalEulerAngles({0.f, static_cast<float>((i * 23) % 40) - 20.f, 0.f});
        n.tag = "Cash";
        runner->loose.push_back(&n);
    }

    // Gates: upgrade (blue-green) and downgrade (red), see-through panels with labels.
    struct GateDef { float z; float x; glm::vec4 color; const char* text; };
    for (const GateDef& g : {GateDef{30.f, -1.4f, {0.2f, 0.75f, 1.f, 0.55f}, "GOLD"}, GateDef{30.f, 1.4f, {1.f, 0.25f, 0.25f, 0.55f}, "-1"},
                             GateDef{70.f, 0.f, {0.25f, 1.f, 0.55f, 0.5f}, "GEM"}}) {
        GameObject& gate = e.CreateGameObject("Gate");
        gate.transform().SetPosition({g.x, 0, g.z});
        Mesh(e, "Panel", MeshKind::Box, Mat(g.color, {}, 0.25f, true), {0, 1.2f, 0}, {2.6f, 2.4f, 0.08f}, &gate.transform());
        for (float side : {-1.f, 1.f})
            Mesh(e, "Post", MeshKind::Cylinder, Mat({0.95f, 0.95f, 0.97f, 1.f}), {side * 1.35f, 1.25f, 0}, {0.18f, 2.5f, 0.18f}, &gate.transform());
        // Sits at z = -0.1, just in front of the 0.08 thick panel on the side the camera sees.
        Label(e, "GateLabel", g.text, {0, 1.4f, -0.1f}, 0.7f, {1, 1, 1, 1}, &gate.transform());
        GameObject& glow = e.CreateGameObject("GateGlow");
        glow.transform().SetParent(&gate.transform(), false);
        glow.transform().SetLocalPosition({0, 0.1f, 0});
        auto* ps = glow.AddComponent<ParticleSystem>();
        ps->effect = "glow";
        ps->loop = true;
        ps->rate = 10.f;
        ps->speed = 1.2f;
        ps->size = 0.5f;
        ps->lifetime = 1.2f;
        // Takes the gate's tint but full alpha, as the panel's own alpha is there for its
        // see-through look.
        ps->color = {g.color.r, g.color.g, g.color.b, 1.f};
    }

    // Cash machine with its counter, and an obstacle.
    GameObject& atm = e.CreateGameObject("CashMachine");
    atm.transform().SetPosition({2.0f, 0, 50.f});
    Mesh(e, "Body", MeshKind::Box, Mat({0.25f, 0.55f, 0.95f, 1.f}), {0, 1.2f, 0}, {1.4f, 2.4f, 1.2f}, &atm.transform());
    Mesh(e, "Screen", MeshKind::Box, Mat({0.08f, 0.1f, 0.14f, 1.f}), {0, 1.75f, -0.61f}, {1.0f, 0.55f, 0.04f}, &atm.transform());
    // Layered towards the camera: the body's face is at -0.6, the screen is centred at -0.61 and
    // the digits at -0.66, so none hides the next.
    Label(e, "Counter", "$120", {0, 1.75f, -0.66f}, 0.38f, {0.4f, 1.f, 0.5f, 1.f}, &atm.transform());
    Mesh(e, "Obstacle", MeshKind::Box, Mat({0.9f, 0.15f, 0.2f, 1.f}), {-1.5f, 0.5f, 58.f}, {1.6f, 1.f, 0.5f});
    // Slightly wider and deeper than the obstacle, so its faces stand 0.01 outside and do not
    // flicker against those beneath.
    Mesh(e, "ObstacleStripe", MeshKind::Box, Mat({1.f, 1.f, 1.f, 1.f}), {-1.5f, 0.5f, 58.f}, {1.62f, 0.22f, 0.52f});
    Mesh(e, "Trap", MeshKind::Cylinder, Mat({0.3f, 0.3f, 0.34f, 1.f}), {1.2f, 0.08f, 64.f}, {1.6f, 0.16f, 1.6f});

    // A heap of notes beside the finish: rows of bundles stacked in layers.
    for (int i = 0; i < o.pileNotes; ++i) {
        // A layer holds 8 by 8 notes. Note 70 is in layer 1 at place 6, which gives x = 1.36, y =
        // 0.25 and z = 148. The 0.17 layer step just clears the note height of 0.16.
        const int layer = i / 64, inLayer = i % 64;
        const float x = -2.f + 0.8f * (inLayer % 8) * 0.7f, z = kTrackLength - 12.f + 0.42f * (inLayer / 8);
        Mesh(e, "PileNote", MeshKind::Note, noteMat(i), {x, 0.08f + 0.17f * layer, z}, kNoteSize);
    }

    // The camera sits behind and above the rider, as a runner camera does.
    if (o.withUi) BuildUi(e, *runner);
    auto* follow = cam.AddComponent<ShowcaseFollow>();
    follow->target = &rider.transform();
    // Places the camera at once, so the first picture is already framed. The target must be set
    // before this call, or it returns without moving anything.
    follow->LateUpdate();
    return *runner;
}

}  // namespace platform::render
