// tillrider check [PATH...]: validates the asset files (all of assets/ when no
// path is given). Every problem goes to stderr, one per line; the exit status
// is 1 when there is any, else 0 with a one-line summary on stdout.
#include <cstdio>

#include "app/commands.hpp"
#include "platform/assets/asset_check.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/log.hpp"

namespace app {

int RunCheck(const std::vector<std::string>& paths) {
    // Component constructors may log; the report is what counts here.
    const bool logWas = platform::log::Enabled();
    platform::log::SetEnabled(false);
    const auto root = platform::assets::DefaultAssetsRoot();
    const platform::assets::CheckReport report = platform::assets::CheckAssets(root, paths);
    platform::log::SetEnabled(logWas);
    for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    if (!report.errors.empty()) {
        std::fprintf(stderr, "%s\n", report.Summary().c_str());
        return 1;
    }
    std::printf("%s\n", report.Summary().c_str());
    return 0;
}

}  // namespace app
