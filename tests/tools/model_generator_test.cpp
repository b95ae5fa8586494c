// The model generator: its output is what assets/ holds, byte for byte, and
// running it twice gives the same bytes (so the committed files are its own
// and a change to it shows as a change of the files).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int Generate(const fs::path& out) {
    const int st = std::system((std::string(TILLRIDER_MODEL_GENERATOR) + " '" + out.string() + "' 2>&1").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Every file the generator writes, relative to its output folder.
std::vector<std::string> Written(const fs::path& out) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(out).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ModelGenerator, WritesTheCommittedAssetsByteForByte) {
    const std::string pid = std::to_string(getpid());
    const fs::path a = fs::temp_directory_path() / ("tillrider_models_a_" + pid), b = fs::temp_directory_path() / ("tillrider_models_b_" + pid);
    fs::remove_all(a);
    fs::remove_all(b);
    ASSERT_EQ(Generate(a), 0);
    ASSERT_EQ(Generate(b), 0);
    const std::vector<std::string> files = Written(a);
    ASSERT_GE(files.size(), 13u) << "twelve models and the note print";
    EXPECT_EQ(files, Written(b));
    const fs::path assets = TILLRIDER_ASSETS_DIR;
    for (const std::string& f : files) {
        const std::string mine = Bytes(a / f);
        EXPECT_EQ(mine, Bytes(b / f)) << f << " differs from run to run";
        EXPECT_EQ(mine, Bytes(assets / f)) << f << " differs from the committed assets/" << f
                                           << " (regenerate: cmake --build build --target models)";
    }
    // Every committed model is one the generator makes.
    for (const auto& e : fs::directory_iterator(assets / "models"))
        EXPECT_TRUE(fs::exists(a / "models" / e.path().filename())) << e.path() << " is not made by the generator";
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(ModelGenerator, ABadOutputFolderIsAnError) {
    EXPECT_EQ(Generate("/proc/no/such/folder"), 1);
    const int st = std::system((std::string(TILLRIDER_MODEL_GENERATOR) + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2) << "no folder: a usage error";
}

}  // namespace
