#include "app/game_session.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/ads_options.hpp"
#include "app/analytics_setup.hpp"
#include "camera/camera_follow.hpp"
#include "camera/conveyer_belt.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/services/services.hpp"
#include "platform/services/simulated_ads.hpp"
#include "levels/scene_index.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"
#include "stack/ex_game_manager.hpp"
#include "ui/ex_ui_manager.hpp"
#include "track/player_runner_controller.hpp"

namespace app {

// ---------------------------------------------------------------- traces

namespace {

using Kind = platform::Input::EventKind;

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool ToLong(std::string_view w, long& out) {
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ToFloat(std::string_view w, float& out) {
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

bool ParseInputTrace(std::string_view text, const std::string& name, InputTrace& out, std::string& error) {
    InputTrace t;
    int lineNo = 0;
    bool screenSeen = false;
    std::set<std::string> headerSeen;
    long lastFrame = std::numeric_limits<long>::min();
    int lastFrameLine = 0;
    auto fail = [&](const std::string& msg) {
        error = fmt::format("{}:{}: {}", name, lineNo, msg);
        return false;
    };
    // Events come in frame order; `took` notes the frame of one just read.
    auto misordered = [&](long frame) {
        return fail(fmt::format("frame {} comes after frame {} of line {} (frames must not decrease)", frame, lastFrame,
                                lastFrameLine));
    };
    auto took = [&](long frame) {
        lastFrame = frame;
        lastFrameLine = lineNo;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = Words(line);
        if (w.empty()) continue;

        // The rest of the line after the first word, trimmed: names and values may hold spaces.
        auto restAfter = [&line](std::string_view word) {
            std::string_view rest = line.substr(static_cast<size_t>(word.data() + word.size() - line.data()));
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
            return std::string(rest);
        };
        if (w[0] == "seed" || w[0] == "set" || w[0] == "stored" || w[0] == "ads" || w[0] == "scene" || w[0] == "assets" ||
            w[0] == "adsclose" || w[0] == "loading" || w[0] == "frames") {
            const std::string word(w[0]);
            if (!t.events.empty()) return fail(fmt::format("'{}' must come before the first event", word));
            const bool once = word != "set" && word != "stored";
            if (once && !headerSeen.insert(word).second)
                return fail(fmt::format("a second '{}' line (give it once)", word));
            const std::string rest = restAfter(w[0]);
            if (word == "seed") {
                long seed = 0;
                if (w.size() != 2 || !ToLong(w[1], seed) || seed < 0 || seed > 4294967295L)
                    return fail("expected 'seed N' with N a whole number from 0 to 4294967295");
                t.seed = static_cast<unsigned>(seed);
            } else if (word == "set" || word == "stored") {
                const size_t eq = rest.find('=');
                if (eq == std::string::npos || eq == 0) return fail(fmt::format("expected '{} KEY=VALUE'", word));
                SettingValue v;
                std::string why;
                if (!ParseSettingValue(rest.substr(0, eq), rest.substr(eq + 1), v, why))
                    return fail(why.rfind("--set ", 0) == 0 ? word + " " + why.substr(6) : why);  // the line's own word
                (word == "set" ? t.sets : t.stored).emplace_back(rest.substr(0, eq), rest.substr(eq + 1));
            } else if (word == "ads") {
                platform::SimulatedAdsOptions ads;
                std::string why;
                if (rest.empty() || !ParseAdsOption(rest, ads, why)) return fail(rest.empty() ? "expected 'ads fill=F,latency=S,show=S'" : why);
                t.ads = rest;
            } else if (word == "scene") {
                if (rest.empty()) return fail("expected 'scene PATH' with the scene file under assets/");
                t.scene = rest;
            } else if (word == "assets") {
                if (w.size() != 2) return fail("expected 'assets DIGEST' (one word)");
                t.assets = std::string(w[1]);
            } else if (word == "adsclose") {
                if (w.size() != 2 || (w[1] != "auto" && w[1] != "button"))
                    return fail("expected 'adsclose auto' or 'adsclose button'");
                t.adsAutoClose = w[1] == "auto";
            } else {
                long n = 0;
                if (w.size() != 2 || !ToLong(w[1], n) || n < 0 || n > 100000000L)
                    return fail(word == "loading"
                                    ? "expected 'loading N' with N the frames before the game scene's first, 0 or more"
                                    : "expected 'frames N' with N the game frames the recorded run ran, 0 or more");
                (word == "loading" ? t.loading : t.frames) = n;
            }
            if (word != "assets" && word != "loading" && word != "frames") t.namesOptions = true;
            continue;
        }
        if (w[0] == "screen") {
            if (screenSeen) return fail("a second 'screen' line (give the screen size once)");
            if (!t.events.empty()) return fail("'screen' must come before the first event");
            long width = 0, height = 0;
            if (w.size() != 3 || !ToLong(w[1], width) || !ToLong(w[2], height))
                return fail("expected 'screen WIDTH HEIGHT' in whole pixels");
            if (width < 16 || height < 16 || width > 16384 || height > 16384)
                return fail(fmt::format("screen {} x {} is out of range (16 to 16384 pixels a side)", width, height));
            t.width = static_cast<int>(width);
            t.height = static_cast<int>(height);
            screenSeen = true;
            continue;
        }

        long frame = 0;
        if (!ToLong(w[0], frame))
            return fail(fmt::format(
                "unknown word '{}' (a line is 'screen W H', a header such as 'seed N', 'FRAME down|move|up X Y', "
                "'FRAME dt SECONDS' or 'FRAME press NAME')",
                w[0]));
        if (frame < 0 && t.loading < 0) return fail(fmt::format("frame {} is negative (frames count from 0)", frame));
        if (t.loading >= 0 && frame < -t.loading)
            return fail(fmt::format("frame {} comes before the loading screen's first frame ({} with 'loading {}')", frame,
                                    -t.loading, t.loading));
        if (w.size() < 2) return fail("expected 'FRAME down|move|up X Y', the event word is missing");
        if (w[1] == "dt") {
            float seconds = 0.f;
            // 0 is a frame in which no time passed (two frames within the
            // clock's resolution); the engine runs such a frame too.
            if (w.size() != 3 || !ToFloat(w[2], seconds) || seconds < 0.f || seconds > 60.f)
                return fail("expected 'FRAME dt SECONDS' with SECONDS from 0 to 60");
            if (frame < lastFrame) return misordered(frame);
            took(frame);
            TraceEvent e;
            e.frame = frame;
            e.line = lineNo;
            e.isDelta = true;
            e.delta = seconds;
            t.events.push_back(std::move(e));
            continue;
        }
        if (w[1] == "press") {
            // The name is the rest of the line: object names may hold spaces.
            const size_t at = static_cast<size_t>(w[1].data() + w[1].size() - line.data());
            std::string_view rest = line.substr(at);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
            if (rest.empty()) return fail("expected 'FRAME press NAME' with the name of a button's object");
            if (frame < lastFrame) return misordered(frame);
            took(frame);
            TraceEvent e;
            e.frame = frame;
            e.line = lineNo;
            e.button = std::string(rest);
            t.events.push_back(std::move(e));
            continue;
        }
        Kind kind;
        if (w[1] == "down") kind = Kind::Down;
        else if (w[1] == "move") kind = Kind::Move;
        else if (w[1] == "up") kind = Kind::Up;
        else return fail(fmt::format("unknown word '{}' (expected 'down', 'move', 'up' or 'press')", w[1]));
        float x = 0.f, y = 0.f;
        if (w.size() != 4 || !ToFloat(w[2], x) || !ToFloat(w[3], y))
            return fail(fmt::format("expected 'FRAME {} X Y' with X and Y in pixels", w[1]));
        if (frame < lastFrame) return misordered(frame);
        if (x < 0.f || y < 0.f || x > static_cast<float>(t.width) || y > static_cast<float>(t.height))
            return fail(fmt::format("position ({}, {}) is off the {} x {} screen", x, y, t.width, t.height));
        took(frame);
        t.events.push_back({frame, kind, {x, y}, lineNo, {}});
    }
    t.name = name;
    out = std::move(t);
    return true;
}

bool LoadInputTrace(const std::string& path, InputTrace& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot read the input trace ({})", path, std::strerror(errno));
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseInputTrace(ss.str(), path, out, error);
}

InputTrace DefaultInputTrace() {
    InputTrace t;
    const glm::vec2 middle(t.width * 0.5f, t.height * 0.5f);
    t.events = {{0, Kind::Down, middle, 0, {}}, {1, Kind::Up, middle, 0, {}}, {2, Kind::Down, middle, 0, {}}};
    return t;
}

namespace {

// The button that a press at `pixel` would go to, as the UI system decides:
// the top-most element that takes the pointer there, or its nearest ancestor
// with an enabled button (not past its canvas). The element hit is left in `hit`.
platform::ui::Button* ButtonPressedAt(platform::ui::UISystem& ui, glm::vec2 pixel, platform::GameObject*& hit) {
    hit = ui.Raycast(pixel);
    for (platform::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        platform::GameObject& go = t->gameObject();
        if (auto* b = go.GetComponent<platform::ui::Button>(); b && b->enabled()) return b;
        if (auto* c = go.GetComponent<platform::ui::Canvas>(); c && c->enabled()) break;
    }
    return nullptr;
}

}  // namespace

bool FindButtonCentre(platform::Engine& engine, const std::string& name, glm::vec2& centre, std::string& known,
                      std::string* blocked) {
    auto& ui = engine.GetModule<platform::ui::UISystem>();
    known.clear();
    std::string firstBlocked;
    for (platform::ui::Button* b : engine.FindObjectsOfType<platform::ui::Button>()) {
        if (!b->enabled()) continue;
        const std::optional<platform::ui::Rect> r = ui.ScreenRect(b->gameObject());
        if (!r) continue;
        // A button that would not take a press at its centre (not
        // interactable, or under another element such as an open ad) is no
        // more pressable than a hidden one.
        const glm::vec2 middle = (r->min + r->max) * 0.5f;
        platform::GameObject* hit = nullptr;
        std::string why;
        if (!b->interactable) why = "is not interactable";
        else if (ButtonPressedAt(ui, middle, hit) != b)
            why = hit ? "is covered by '" + hit->name + "'" : "takes no press at its centre";
        if (b->gameObject().name == name) {
            if (why.empty()) {
                centre = middle;
                return true;
            }
            if (firstBlocked.empty()) firstBlocked = "'" + name + "' " + why;
            continue;
        }
        if (why.empty()) known += (known.empty() ? "'" : ", '") + b->gameObject().name + "'";
    }
    if (blocked) *blocked = firstBlocked;
    return false;
}

std::string NoButtonError(const InputTrace& trace, const TraceEvent& e, const std::string& known,
                          const std::string& blocked) {
    const std::string active = known.empty() ? "no button is active" : "active buttons: " + known;
    return fmt::format("{}:{}: no active button named '{}' on the screen at frame {} ({})", trace.name, e.line,
                       e.button, e.frame, blocked.empty() ? active : blocked + "; " + active);
}

// ---------------------------------------------------------------- --set

bool SplitSetOption(const std::string& argument, std::string& key, std::string& value, std::string& error) {
    const auto eq = argument.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected KEY=VALUE, got '" + argument + "'";
        return false;
    }
    key = argument.substr(0, eq);
    value = argument.substr(eq + 1);
    return true;
}

bool ParseSettingValue(const std::string& key, const std::string& text, SettingValue& out, std::string& error) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (text.find('.') != std::string::npos) {
        float f = 0.f;
        auto [p, ec] = std::from_chars(b, e, f);
        if (ec != std::errc() || p != e || !std::isfinite(f)) {
            error = fmt::format("--set {}={}: '{}' is not a number (an int, or a float such as 2.5)", key, text, text);
            return false;
        }
        out = {true, 0, f};
        return true;
    }
    int i = 0;
    auto [p, ec] = std::from_chars(b, e, i);
    if (ec == std::errc::result_out_of_range) {
        error = fmt::format("--set {}={}: {} does not fit an int", key, text, text);
        return false;
    }
    if (ec != std::errc() || p != e) {
        error = fmt::format("--set {}={}: '{}' is not a number (an int, or a float such as 2.5)", key, text, text);
        return false;
    }
    out = {false, i, 0.f};
    return true;
}

// ---------------------------------------------------------------- scene requirements

void CheckSceneRequirements(const std::string& sceneFile, const std::vector<platform::GameObject*>& objects,
                            std::vector<platform::assets::AssetError>& out) {
    auto need = [&](bool ok, const platform::Component& c, const char* field, const char* what) {
        if (ok) return;
        platform::assets::AssetError e;
        e.file = sceneFile;
        e.object = platform::assets::ObjectPath(&c.gameObject());
        e.field = std::string(c.TypeName()) + "." + field;
        e.message = what;
        out.push_back(std::move(e));
    };
    const char* ref = "required reference is missing; set it in the scene file";
    for (platform::GameObject* go : objects) {
        for (auto* gm : go->GetComponents<EX_GameManager>()) {
            need(bool(gm->cashBase), *gm, "cashBase", ref);
            need(bool(gm->cashParent), *gm, "cashParent", ref);
            need(bool(gm->cashGO), *gm, "cashGO", ref);
            need(bool(gm->playerRunnerController), *gm, "playerRunnerController", ref);
            need(bool(gm->playerFinishPlace), *gm, "playerFinishPlace", ref);
            need(bool(gm->finishAtm), *gm, "finishAtm", ref);
            need(bool(gm->rewardedMoney), *gm, "rewardedMoney", ref);
        }
        for (auto* rig : go->GetComponents<CameraFollow>()) {
            need(bool(rig->target), *rig, "target", ref);
            need(bool(rig->playPos), *rig, "playPos", ref);
            need(bool(rig->facPos), *rig, "facPos", ref);
            need(bool(rig->cam), *rig, "cam", ref);
        }
        for (auto* rider : go->GetComponents<PlayerRunnerController>()) {
            need(rider->GetComponent<platform::Rigidbody>() != nullptr, *rider, "rb",
                 "the rider needs a Rigidbody on its own object");
            need(bool(rider->currentCharacterSkin), *rider, "currentCharacterSkin", ref);
        }
        for (auto* belt : go->GetComponents<ConveyerBelt>())
            need(belt->GetComponent<platform::Renderer>() != nullptr, *belt, "material",
                 "a belt scrolls its own renderer's material: add a MeshRenderer to its object");
        for (auto* screens : go->GetComponents<EX_UIManager>()) {
            // Without these a player could not start the run or leave an end screen.
            need(bool(screens->playButton), *screens, "playButton", ref);
            need(!screens->playButton || screens->playButton->GetComponent<platform::ui::Button>(), *screens, "playButton",
                 "the play button needs a Button on its object");
            need(bool(screens->levelCompletePanel), *screens, "levelCompletePanel", ref);
            need(bool(screens->nextLevelButton), *screens, "nextLevelButton", ref);
            need(bool(screens->gameOverPanel), *screens, "gameOverPanel", ref);
        }
    }
}

namespace {
// Every scene file the game loads or `tillrider check` validates gets these
// checks (the program registers them once, at start).
const bool kRequirementsRegistered = (platform::assets::AddSceneValidator(CheckSceneRequirements), true);
}  // namespace

// ---------------------------------------------------------------- session

GameSession::GameSession() = default;

GameSession::~GameSession() {
    if (engine_) engine_->Quit();
    engine_.reset();
    ShutDownAnalytics();  // after the last frame and quit: their events are written too
    ResetSingletonsForTests();
}

bool GameSession::Start(const RunOptions& o, std::string& error, int screenWidth, int screenHeight) {
    std::vector<SettingValue> values;
    for (const auto& [key, text] : o.sets) {
        if (key.empty()) {
            error = fmt::format("--set ={}: the key is missing (KEY=VALUE)", text);
            return false;
        }
        SettingValue v;
        if (!ParseSettingValue(key, text, v, error)) return false;
        values.push_back(v);
    }

    // A session starts from clean class-wide state: the single-instance
    // accessors must not hand out anything of an earlier engine.
    platform::SimulatedAdsOptions ads;
    ads.seed = o.seed;
    ads.autoClose = o.adsAutoClose;
    if ((o.adsGiven || !o.ads.empty()) && !ParseAdsOption(o.ads, ads, error)) return false;

    ResetSingletonsForTests();
    platform::Services::Reset();
    haptics_ = &platform::Services::Install(std::make_unique<platform::RecordingHaptics>());
    // The ads SDK of every run: the simulated one, seeded by --seed.
    platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(ads));
    platform::log::KeepOn(o.log);
    if (!InstallAnalytics(o, error)) return false;

    engine_ = std::make_unique<platform::Engine>();
    // Play keeps the player's settings in the user's data folder; the tools
    // run on memory only (reproducible) unless --data-dir names a folder. A
    // corrupt settings file is kept aside by the store itself and the run
    // goes on with defaults (the store logs it).
    if (!o.dataDir.empty())
        engine_->SetSettings(std::make_unique<platform::SettingsStore>(o.dataDir));
    else if (o.persistSettings)
        engine_->SetSettings(std::make_unique<platform::SettingsStore>(platform::SettingsStore::DefaultFolder(kAppName, kDataDirVariable)));
    // A replay's stored settings stand for the recorded player's file; a
    // folder of the command line's has its own.
    if (o.dataDir.empty() && !o.persistSettings)
        for (const auto& [key, text] : o.storedAtStart) {
            SettingValue v;
            if (!ParseSettingValue(key, text, v, error)) return false;
            if (v.isFloat) engine_->settings().SetFloat(key, v.f);
            else engine_->settings().SetInt(key, v.i);
        }
    // --set is for this run only: it never changes the stored file.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& key = o.sets[i].first;
        if (values[i].isFloat) engine_->settings().OverrideFloat(key, values[i].f);
        else engine_->settings().OverrideInt(key, values[i].i);
    }
    engine_->random().InitState(o.seed);
    engine_->input().SetScreenSize(screenWidth, screenHeight);

    int index = 0;
    if (o.scene.empty()) {
        // As the application starts: the scene list, then its first scene.
        std::vector<platform::assets::AssetError> listErrors;
        std::vector<std::string> paths;
        if (!platform::assets::LoadSceneList(*engine_, kSceneList, listErrors, &paths)) {
            error = platform::assets::JoinErrors(listErrors);
            return false;
        }
        if (engine_->scenes().sceneCountInBuildSettings() <= Game_Scene) {
            error = fmt::format("assets: {}: the scene list names {} scene(s); the game needs the start scene and the "
                                "game scene (build indices 0 and 1)",
                                kSceneList, engine_->scenes().sceneCountInBuildSettings());
            return false;
        }
        startScene_ = paths[persistantScene];
        gameSceneIndex_ = Game_Scene;
        index = persistantScene;
    } else {
        index = platform::assets::AddSceneFile(*engine_, o.scene);
        startScene_ = o.scene;
        gameSceneIndex_ = index;
    }
    if (!engine_->scenes().LoadScene(index)) {
        const auto& errors = engine_->GetModule<platform::assets::AssetLibrary>().lastSceneErrors();
        error = errors.empty() ? fmt::format("{}: the scene could not be loaded", startScene_)
                               : platform::assets::JoinErrors(errors);
        return false;
    }
    return true;
}

int GameSession::gameSceneLoads() const { return engine_ ? engine_->scenes().completedLoads(gameSceneIndex_) : 0; }

long GameSession::gameFrame() const {
    if (gameStart_ >= 0) return frame_ - gameStart_;
    return gameSceneLoads() > 0 ? 0 : -1;
}

void GameSession::SetTrace(InputTrace trace) {
    trace_ = std::move(trace);
    nextEvent_ = 0;
    delta_ = kTraceFrameSeconds;
    // Set while the game runs already (--scene): what came before is past.
    const long now = gameFrame();
    while (now >= 0 && nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame < now) {
        if (trace_.events[nextEvent_].isDelta) delta_ = trace_.events[nextEvent_].delta;
        ++nextEvent_;
    }
}

bool GameSession::UseTrace(const std::string& path, std::string& error) {
    InputTrace t;
    if (!LoadInputTrace(path, t, error)) return false;
    SetTrace(std::move(t));
    return true;
}

std::optional<long> GameSession::traceFrame() const {
    if (gameStart_ >= 0) return frame_ - gameStart_;
    if (gameSceneLoads() > 0) return 0;
    if (trace_.loading >= 0 && frame_ < trace_.loading) return frame_ - trace_.loading;
    return std::nullopt;
}

bool GameSession::Step() { return Advance(std::nullopt); }
bool GameSession::Step(float dt) { return Advance(dt); }

bool GameSession::Advance(std::optional<float> dt) {
    if (traceFailed_) return false;
    platform::Input& input = engine_->input();
    const glm::vec2 scale(static_cast<float>(input.screenWidth()) / static_cast<float>(trace_.width),
                          static_cast<float>(input.screenHeight()) / static_cast<float>(trace_.height));
    if (gameStart_ < 0 && gameSceneLoads() > 0) {
        gameStart_ = frame_;
        // The loading screen's events not reached (it was shorter than
        // recorded) are dropped; their frame times still count for what follows.
        while (nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame < 0) {
            if (trace_.events[nextEvent_].isDelta) delta_ = trace_.events[nextEvent_].delta;
            ++nextEvent_;
        }
        if (trace_.loading >= 0 && trace_.loading != gameStart_)
            warning_ = fmt::format("{}: the game scene's first frame came after {} loading frame(s), the recorded run's "
                                   "after {} (a changed loading screen or asset set): the replay may end elsewhere",
                                   trace_.name, gameStart_, trace_.loading);
    }
    const std::optional<long> tf = traceFrame();
    // A press clicks only from a released pointer: one still held (a hold
    // the trace never ended) turns the press into nothing at all.
    bool held = input.GetRawButton();
    while (tf && nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame == *tf) {
        const TraceEvent& e = trace_.events[nextEvent_++];
        if (e.isDelta) {
            delta_ = e.delta;
            continue;
        }
        if (e.button.empty()) {
            input.Queue(e.kind, e.position * scale);
            if (e.kind == Kind::Down) held = true;
            if (e.kind == Kind::Up) held = false;
            continue;
        }
        if (held) {
            std::string known, blocked;
            glm::vec2 unused;
            FindButtonCentre(*engine_, e.button, unused, known, &blocked);
            error_ = NoButtonError(trace_, e, known,
                                   "the pointer is still held down: end the hold with an 'up' line before the press");
            traceFailed_ = true;
            return false;
        }
        // A press and a release in one frame, at the button's centre in the
        // engine's own pixels: it clicks at once, wherever the layout put it.
        glm::vec2 centre;
        std::string known, blocked;
        if (!FindButtonCentre(*engine_, e.button, centre, known, &blocked)) {
            error_ = NoButtonError(trace_, e, known, blocked);
            traceFailed_ = true;
            return false;
        }
        input.Queue(Kind::Down, centre);
        input.Queue(Kind::Up, centre);
    }
    engine_->Frame(dt ? *dt : delta_);
    ++frame_;
    // A scene load of the game (the loader's) that failed leaves the running
    // scene in place, with the log switched off: say so, once per failure.
    const auto& failed = engine_->GetModule<platform::assets::AssetLibrary>().lastSceneErrors();
    if (failed.empty()) {
        loadFailureShown_ = false;
    } else if (!loadFailureShown_) {
        loadFailureShown_ = true;
        error_ = platform::assets::JoinErrors(failed);
        return false;
    }
    return true;
}

}  // namespace app
