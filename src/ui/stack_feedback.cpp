#include "ui/stack_feedback.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "camera/camera_shake.hpp"
#include "core/game_state.hpp"
#include "core/pretty_currency.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/camera_projection.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "run/run_seams.hpp"

PLATFORM_REGISTER_COMPONENT(StackFeedback, PLATFORM_FIELD(StackFeedback, floaterFontSize),
                            PLATFORM_FIELD(StackFeedback, gainColor), PLATFORM_FIELD(StackFeedback, lossColor),
                            PLATFORM_FIELD(StackFeedback, floaterRise), PLATFORM_FIELD(StackFeedback, floaterTime),
                            PLATFORM_FIELD(StackFeedback, mergeWindow), PLATFORM_FIELD(StackFeedback, floaterCount),
                            PLATFORM_FIELD(StackFeedback, lift), PLATFORM_FIELD(StackFeedback, flash),
                            PLATFORM_FIELD(StackFeedback, flashAlpha), PLATFORM_FIELD(StackFeedback, flashTime),
                            PLATFORM_FIELD(StackFeedback, shakeAmplitude), PLATFORM_FIELD(StackFeedback, shakeTime));

namespace {

constexpr float kFadeShare = 0.4f;           // last part of a floater's life spent fading
constexpr glm::vec2 kFallback{0.5f, 0.42f};  // screen fractions when the stack is out of sight
constexpr glm::vec2 kFloaterSize{480.f, 110.f};

// Asset values reach here unfiltered; NaN reads `lo`.
float Clamp(float v, float lo, float hi) { return v > lo ? std::min(v, hi) : lo; }

std::string FloaterText(long long amount) {
    const long long size = amount < 0 ? -amount : amount;
    return (amount < 0 ? "-" : "+") + EX_GameManager::prettyCurrency(size, "$");
}

// Where a world point is on the screen as fractions (0, 0 bottom left),
// seen through the camera as the renderer draws it; false at or behind the
// eye. A point off the picture gives fractions outside 0..1 (clamped by the
// caller), not nothing.
bool ToScreen(platform::Engine& engine, const platform::Camera& cam, glm::vec3 world, glm::vec2& out) {
    const int w = engine.input().screenWidth(), h = engine.input().screenHeight();
    const std::optional<glm::vec3> ndc =
        w > 0 && h > 0 ? platform::CameraProjection(cam, w, h).Ndc(world) : platform::CameraProjection(cam, 1080, 1920).Ndc(world);
    if (!ndc) return false;
    out = (glm::vec2(*ndc) + 1.f) * 0.5f;
    return true;
}

}  // namespace

void StackFeedback::Start() {
    MakePool();
    if (flash) flash->gameObject().SetActive(false);
}

void StackFeedback::MakePool() {
    const int n = std::clamp(floaterCount, 1, 16);
    pool_.clear();
    for (int i = 0; i < n; ++i) {
        platform::GameObject& go = engine().CreateGameObject("Floater");
        go.transform().SetParent(&transform(), false);
        auto* rect = go.AddComponent<platform::ui::RectTransform>();
        rect->sizeDelta = kFloaterSize;
        auto* text = go.AddComponent<platform::ui::Text>();
        text->fontSize = floaterFontSize;
        go.SetActive(false);
        Floater f;
        f.go = &go;
        f.rect = rect;
        f.text = text;
        pool_.push_back(f);
    }
}

glm::vec2 StackFeedback::SpawnAnchor() {
    const auto* gm = static_cast<const EX_GameManager*>(gameManager_.Get());
    if (!gm) return kFallback;
    glm::vec3 base;
    if (gm->cashBase) base = gm->cashBase->transform().position();
    else if (gm->playerRunnerController) base = gm->playerRunnerController->transform().position();
    else return kFallback;
    // Found once per camera (a walk over the scene), not per floater.
    auto* cam = static_cast<platform::Camera*>(camera_.Get());
    if (!cam || !cam->isActiveAndEnabled()) {
        cam = platform::Camera::main(engine());
        camera_ = cam;
    }
    glm::vec2 at;
    if (!cam || !ToScreen(engine(), *cam, base + glm::vec3(0.f, Clamp(lift, -10.f, 10.f), 0.f), at)) return kFallback;
    // Kept on the screen, clear of its edges.
    return glm::clamp(at, glm::vec2(0.15f, 0.1f), glm::vec2(0.85f, 0.85f));
}

void StackFeedback::LateUpdate() {
    // After the frame's contacts and updates: the score the frame ends with.
    auto* gm = static_cast<EX_GameManager*>(gameManager_.Get());
    if (!gm || !gm->gameObject().activeInHierarchy()) {
        // Found, never created; looked for again once a load replaced it.
        gm = engine().FindObjectOfType<EX_GameManager>();
        gameManager_ = gm;
        if (gm) lastScore_ = WholeUnits(gm->handScore);  // a new run: its score so far is no change
    }
    const float dt = engine().time().deltaTime;
    if (gm) {
        const long long score = WholeUnits(gm->handScore);
        const long long delta = score - lastScore_;
        lastScore_ = score;
        if (delta != 0 && gm->state == GameState::Play) Show(delta);
    }
    for (Floater& f : pool_) Advance(f, dt);

    if (flashAge_ >= 0.f && flash) {
        flashAge_ += dt;
        const float span = Clamp(flashTime, 0.02f, 2.f);
        if (flashAge_ >= span) {
            flashAge_ = -1.f;
            flash->gameObject().SetActive(false);
        } else {
            flash->color.a = Clamp(flashAlpha, 0.f, 1.f) * (1.f - flashAge_ / span);
        }
    }
}

void StackFeedback::Show(long long delta) {
    if (pool_.empty()) return;
    if (newest_ >= 0) {
        Floater& n = pool_[static_cast<size_t>(newest_)];
        if (n.live && n.go && (n.amount > 0) == (delta > 0) && n.age < Clamp(mergeWindow, 0.f, 5.f)) {
            n.amount += delta;
            Write(n);
            return;
        }
    }
    // A free floater, else the one up longest.
    size_t pick = 0;
    for (size_t i = 0; i < pool_.size(); ++i) {
        if (!pool_[i].live) {
            pick = i;
            break;
        }
        if (pool_[i].age > pool_[pick].age) pick = i;
    }
    Floater& f = pool_[pick];
    if (!f.go || !f.rect || !f.text) return;
    f.live = true;
    f.amount = delta;
    f.age = 0.f;
    const glm::vec2 at = SpawnAnchor();
    f.rect->anchorMin = f.rect->anchorMax = at;
    f.rect->anchoredPosition = glm::vec2(0.f);
    f.go->SetActive(true);
    Write(f);
    newest_ = static_cast<int>(pick);
    ++started_;
}

void StackFeedback::Write(Floater& f) {
    if (!f.text) return;
    f.text->text = FloaterText(f.amount);
    const glm::vec4 c = f.amount < 0 ? lossColor : gainColor;
    f.text->color = glm::vec4(glm::vec3(c), f.text->color.a);
}

void StackFeedback::Advance(Floater& f, float dt) {
    if (!f.live || !f.go || !f.rect || !f.text) return;
    f.age += dt;
    const float life = Clamp(floaterTime, 0.1f, 5.f);
    const float t = std::min(f.age / life, 1.f);
    if (t >= 1.f) {
        f.live = false;
        f.go->SetActive(false);
        return;
    }
    const float eased = 1.f - (1.f - t) * (1.f - t);  // OutQuad
    f.rect->anchoredPosition = glm::vec2(0.f, Clamp(floaterRise, 0.f, 1920.f) * eased);
    const glm::vec4 c = f.amount < 0 ? lossColor : gainColor;
    const float fade = t < 1.f - kFadeShare ? 1.f : (1.f - t) / kFadeShare;
    f.text->color = glm::vec4(glm::vec3(c), c.a * fade);
}

void StackFeedback::StackCut(int notes, bool byObstacle) {
    if (!byObstacle || notes <= 0) return;
    ++cuts_;
    if (flash) {
        flashAge_ = 0.f;
        flash->color.a = Clamp(flashAlpha, 0.f, 1.f);
        flash->gameObject().SetActive(true);
    }
    if (CameraShake* shake = CameraShake::OnMainCamera(engine())) shake->Shake(shakeAmplitude, shakeTime);
}

std::vector<StackFeedback::FloaterView> StackFeedback::floaters() const {
    std::vector<FloaterView> out;
    for (const Floater& f : pool_) out.push_back({f.live, f.amount, f.age});
    return out;
}

// The run's cut (run/run_seams.hpp) reaches the feedback of the scene in use;
// a scene without one shows nothing.
namespace {
const bool kRunSeamsFilled = [] {
    run_seams::hooks().stackCut = [](platform::Engine& engine, int notes, bool byObstacle) {
        for (StackFeedback* f : engine.FindObjectsOfType<StackFeedback>()) f->StackCut(notes, byObstacle);
    };
    return true;
}();
}  // namespace
