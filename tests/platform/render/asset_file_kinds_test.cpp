// Asset files read by the renderer and the audio (models, images and fonts,
// particle looks, sounds and the cue table) may come from an assets folder outside the repository: what lies
// under an asset's name is read only when it is a regular file. A FIFO would
// block the loader for good and a link to a device would be read for ever;
// both are refused at once with a message naming the asset.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/cue_table.hpp"
#include "platform/audio/wav.hpp"
#include "platform/render/data/particle_look.hpp"
#include "platform/render/gl/image_file.hpp"
#include "platform/render/model/model.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Loads `name` from `root`, the error (empty on success) in `error`.
using Loader = std::function<void(const fs::path& root, const std::string& name, std::string& error)>;

struct KindCase {
    const char* name;
    const char* file;  // under the assets folder
    Loader load;
};

class AssetFileKinds : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }
    support::TempDir temp{"tillrider-asset-kinds"};
    fs::path root{temp.path()};
};

TEST_P(AssetFileKinds, AFifoIsRefusedAtOnceWithItsName) {
    const KindCase& c = GetParam();
    const fs::path file = root / c.file;
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Should the loader block on the FIFO (the fault), a writer that comes
    // and goes lets it go, so the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread release([&] {
        for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
            if (const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    c.load(root, c.file, error);
    done = true;
    release.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the loader waited on the FIFO";
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file (a FIFO)"), std::string::npos) << error;
}

TEST_P(AssetFileKinds, ALinkToADeviceIsRefusedUnread) {
    const KindCase& c = GetParam();
    const fs::path file = root / c.file;
    fs::create_directories(file.parent_path());
    fs::create_symlink("/dev/zero", file);
    std::string error;
    c.load(root, c.file, error);
    EXPECT_NE(error.find("not a regular file (a character device)"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, AssetFileKinds,
    ::testing::Values(
        KindCase{"Model", "models/rider.glb",
                 [](const fs::path& root, const std::string& name, std::string& error) {
                     platform::render::Model m;
                     if (platform::render::LoadModelFile(root, name, m, error)) error.clear();
                 }},
        KindCase{"Image", "textures/belt.png",
                 [](const fs::path& root, const std::string& name, std::string& error) {
                     platform::render::ImageRGBA img;
                     if (platform::render::LoadImageFile((root / name).string(), img, error)) error.clear();
                 }},
        KindCase{"ParticleLook", "fx/sparks.json",
                 [](const fs::path& root, const std::string& name, std::string& error) {
                     platform::ParticleLook look;
                     std::vector<std::string> errors;
                     if (!platform::LoadParticleLook(root, name, look, errors) && !errors.empty()) error = errors[0];
                 }},
        KindCase{"Sound", "sounds/collect.wav",
                 [](const fs::path& root, const std::string& name, std::string& error) {
                     platform::audio::SoundData sound;
                     std::string why;
                     if (!platform::audio::LoadWavFile(root / name, sound, why)) error = name + ": " + why;
                 }},
        KindCase{"CueTable", "sounds/cues.json",
                 [](const fs::path& root, const std::string& name, std::string& error) {
                     platform::audio::CueTable table;
                     std::vector<platform::audio::SoundData> bank;
                     std::vector<platform::audio::TableProblem> problems;
                     if (!platform::audio::LoadCueTable(root, name, table, bank, problems) && !problems.empty())
                         error = problems[0].file + ": " + problems[0].message;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
