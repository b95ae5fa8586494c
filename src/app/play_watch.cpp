#include "app/play_watch.hpp"

#include <algorithm>
#include <cstdio>

#include "core/dp_manager.hpp"
#include "levels/ex_level_manager.hpp"
#include "platform/assets/asset_check.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/debug_overlay.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr size_t kOverlayColumns = 44;  // characters a line of the overlay shows in a 540 px wide window

// Breaks `text` into lines of at most `columns`, at spaces where it can, each indented.
std::string Wrap(const std::string& text, size_t columns) {
    std::string out, line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = std::min(text.size(), i + columns);
        if (end < text.size()) {
            const size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > i) end = space + 1;
        }
        out += (out.empty() ? "  " : "\n  ") + text.substr(i, end - i);
        i = end;
    }
    return out;
}

}  // namespace

FileWatch::FileWatch(fs::path root) : root_(std::move(root)), seen_(Scan()) {}

std::map<std::string, FileWatch::Stamp> FileWatch::Scan() const {
    std::map<std::string, Stamp> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        Stamp s;
        s.time = it->last_write_time(ec);
        s.size = it->file_size(ec);
        // Editors save through hidden temporary files; what they leave is the saved file.
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.back() == '~') continue;
        out[it->path().lexically_relative(root_).generic_string()] = s;
    }
    return out;
}

std::vector<std::string> FileWatch::Changed() {
    std::map<std::string, Stamp> now = Scan();
    std::vector<std::string> changed;
    for (const auto& [path, stamp] : now)
        if (auto it = seen_.find(path); it == seen_.end() || !(it->second == stamp)) changed.push_back(path);
    for (const auto& [path, stamp] : seen_)
        if (!now.count(path)) changed.push_back(path);
    seen_ = std::move(now);
    return changed;
}

PlayWatch::PlayWatch(platform::Engine& engine, fs::path root)
    : engine_(engine), root_(std::move(root)), files_(root_), next_(std::chrono::steady_clock::now() + kInterval) {
    std::fprintf(stderr, "tillrider play: watch: watching %s; a saved file reloads the game scene\n", root_.string().c_str());
}

void PlayWatch::Poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    // While a scene load is under way the changes wait: that load may have
    // read a file before it was saved, so they are taken once it is done.
    if (engine_.scenes().loading()) return;
    const std::vector<std::string> changed = files_.Changed();
    if (!changed.empty()) Reload(changed);
}

void PlayWatch::Reload(const std::vector<std::string>& changed) {
    std::string what = changed.front();
    if (changed.size() > 1) what += " and " + std::to_string(changed.size() - 1) + " more";
    auto& overlay = engine_.GetModule<platform::render::DebugOverlay>();
    const platform::assets::CheckReport report = platform::assets::CheckAssets(root_, {});
    if (!report.errors.empty()) {
        std::fprintf(stderr, "tillrider play: watch: %s changed: not reloaded, the running scene goes on: %s\n", what.c_str(),
                     report.Summary().c_str());
        for (const auto& e : report.errors) std::fprintf(stderr, "  %s\n", e.ToString().c_str());
        std::fflush(stderr);
        // The first problem, wrapped to the width of a phone's portrait window.
        const std::string first = Wrap(report.errors.front().ToString(), kOverlayColumns);
        const size_t count = report.errors.size();
        overlay.SetLine("not reloaded", [first, count] {
            return std::to_string(count) + (count > 1 ? " problems (see the terminal):\n" : " problem:\n") + first;
        });
        if (!showing_) overlayWasVisible_ = overlay.visible;
        overlay.visible = true;
        showing_ = true;
        return;
    }
    const int index = engine_.scenes().activeBuildIndex();
    if (index < 0) return;
    // Forget what was read, so that the load reads the saved files.
    auto& lib = engine_.GetModule<platform::assets::AssetLibrary>();
    lib.SetRoot(lib.root());
    if (!engine_.scenes().LoadScene(index)) {
        std::fprintf(stderr, "tillrider play: watch: %s changed: the scene did not load: %s\n", what.c_str(),
                     platform::assets::JoinErrors(lib.lastSceneErrors()).c_str());
        std::fflush(stderr);
        return;
    }
    if (showing_) {
        overlay.RemoveLine("not reloaded");
        overlay.visible = overlayWasVisible_;
        showing_ = false;
    }
    // The new scene's catalogue starts its level before the first frame,
    // from the stored level number; say that one.
    if (engine_.FindObjectOfType<EX_LevelManager>())
        std::fprintf(stderr, "tillrider play: watch: %s changed: reloaded the game scene at level %d\n", what.c_str(),
                     engine_.settings().GetInt(settings_keys::level, 0) + 1);
    else
        std::fprintf(stderr, "tillrider play: watch: %s changed: reloaded %s\n", what.c_str(),
                     engine_.scenes().SceneName(index).c_str());
    std::fflush(stderr);
}

}  // namespace app
