#pragma once
// DebugOverlay: lines of text the window shows over the game while F1 is on.
// Anything with the engine at hand can add a line, for example
//
//   engine.GetModule<platform::render::DebugOverlay>().SetLine(
//       "hand score", [&] { return std::to_string(handScore); });
//
// Providers are called only while the overlay is shown, once per drawn frame;
// a provider must not hold raw pointers to scene objects (use Ref) because
// lines outlive scene loads. Header only: game code may fill it without
// linking the GL back end.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine_module.hpp"

namespace platform {
class Engine;
}

namespace platform::render {

class DebugOverlay : public EngineModule {
public:
    explicit DebugOverlay(Engine&) {}

    // Adds a line, or replaces the provider of the line with the same label.
    void SetLine(std::string label, std::function<std::string()> provider) {
        for (auto& [l, p] : lines_)
            if (l == label) {
                p = std::move(provider);
                return;
            }
        lines_.emplace_back(std::move(label), std::move(provider));
    }
    void RemoveLine(const std::string& label) {
        std::erase_if(lines_, [&](const auto& e) { return e.first == label; });
    }
    // "label: text" for every line, in the order they were added.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& [l, p] : lines_) out.push_back(l + ": " + (p ? p() : std::string()));
        return out;
    }
    bool visible = false;  // toggled by F1 in the window

private:
    std::vector<std::pair<std::string, std::function<std::string()>>> lines_;
};

}  // namespace platform::render
