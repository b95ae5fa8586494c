#pragma once
// A copy of the game's assets in a folder of the test's own, for runs of the
// program on assets changed by the test (TILLRIDER_ASSETS=<root>). Copied,
// not linked: the loader refuses files that resolve outside its folder. The
// fonts stay out (the program finds the system's). Removed with the object.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace support {

struct AssetCopy {
    explicit AssetCopy(const std::string& what) {
        namespace fs = std::filesystem;
        static int n = 0;
        root = fs::path(::testing::TempDir()) /
               ("assets_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& e : fs::directory_iterator(TILLRIDER_ASSETS_DIR))
            if (e.path().filename() != "fonts") fs::copy(e.path(), root / e.path().filename(), fs::copy_options::recursive);
    }
    ~AssetCopy() { std::filesystem::remove_all(root); }
    AssetCopy(const AssetCopy&) = delete;
    AssetCopy& operator=(const AssetCopy&) = delete;

    nlohmann::json Read(const std::string& file) const { return nlohmann::json::parse(Slurp(root / file)); }
    void Write(const std::string& file, const nlohmann::json& j) const { std::ofstream(root / file) << j.dump(1); }
    // The environment that points the program at the copy.
    std::string Env() const { return "TILLRIDER_ASSETS='" + root.string() + "'"; }

    std::filesystem::path root;
};

}  // namespace support
