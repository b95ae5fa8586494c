// Shots of a fixture scene of the game's models (scenes/showroom.json)
// compared with reference pictures kept in ref/.
// llvmpipe output is byte-stable on one machine kind; the tolerance allows a
// few edge pixels to differ (other Mesa builds, rounding), not a changed look.
// Run with TILLRIDER_UPDATE_REFS=1 to rewrite the references after a wanted
// change, then look at them before committing.
#include <cstdlib>
#include <filesystem>

#include "platform/render/data/animator.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;

// A channel has to differ by more than this, so 24 still passes and 25 marks the pixel as
// differing.
constexpr int kChannelTolerance = 24;   // of 255
// At 270 x 480 there are 129600 pixels, so up to 518 of them may differ.
constexpr double kDifferingShare = 0.004;  // of the pixels

struct ShotCase {
    const char* name;
    const char* flag;  // the rider's animator flag
    // Moments in seconds; each gives one picture.
    std::vector<float> at;
};

// Built on the plain parameterised test and not on RenderFixture, because the shots need their own
// picture size and a scene loaded from a file.
class Shots : public ::testing::TestWithParam<ShotCase> {};

// Each case loads the showroom afresh, lets TakeShots step the engine at 60 frames a second and
// write its pictures to a temporary folder, then reads every picture back and compares it with its
// reference.
TEST_P(Shots, MatchTheReferences) {
    const ShotCase& c = GetParam();
    UseSoftwareOffscreen();
    OffscreenRenderer out(TILLRIDER_ASSETS_DIR);
    std::string error;
    ASSERT_TRUE(out.Open(270, 480, 4, error)) << error;
    Engine engine;
    engine.input().SetScreenSize(270, 480);
    ASSERT_TRUE(LoadFixtureScene(engine, "showroom.json", error)) << error;
    Animator* anim = engine.FindObjectOfType<Animator>();
    ASSERT_NE(anim, nullptr);
    // The assignment replaces the whole set, so flags the scene may have given the rider do not
    // mix with the case's one.
    anim->flags = {{c.flag, true}};
    auto step = [&] { engine.Frame(1.f / 60.f); };
    const fs::path dir = fs::temp_directory_path() / (std::string("tillrider_shots_") + c.name);
    // Pictures left by an earlier run are removed first, so they cannot stand in for new ones.
    fs::remove_all(dir);
    std::vector<std::string> written;
    ASSERT_TRUE(TakeShots(out, engine, step, c.at, dir.string(), written, error)) << error;
    ASSERT_EQ(written.size(), c.at.size());

    const fs::path refDir = fs::path(TILLRIDER_TEST_DIR) / "platform/render/ref";
    // Being set is what counts; even the value 0 turns updating on.
    const bool update = std::getenv("TILLRIDER_UPDATE_REFS") != nullptr;
    for (size_t i = 0; i < written.size(); ++i) {
        // The case name goes in front, so the "run" case at 0.5 seconds is compared with
        // run_shot_0.50.png.
        const fs::path ref = refDir / (std::string(c.name) + "_" + fs::path(written[i]).filename().string());
        // In update mode the new picture becomes the reference and is then compared with itself,
        // so the test passes whatever it shows.
        if (update) {
            fs::create_directories(refDir);
            fs::copy_file(written[i], ref, fs::copy_options::overwrite_existing);
        }
        ImageRGBA got, want;
        ASSERT_TRUE(LoadImageFile(written[i], got, error)) << error;
        ASSERT_TRUE(LoadImageFile(ref.string(), want, error)) << error << " (TILLRIDER_UPDATE_REFS=1 writes it)";
        // Pictures of different sizes count as 1.0, so a reference of another size fails here
        // instead of being read out of bounds.
        const double share = DifferingShare(got, want, kChannelTolerance);
        EXPECT_LE(share, kDifferingShare) << written[i] << " differs from " << ref << " in " << share * 100 << "% of its pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Showroom, Shots,
                         ::testing::Values(ShotCase{"run", "Run", {0.f, 0.5f}}, ShotCase{"win", "Win", {1.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 60 frames a second, 0.5 seconds is frame 30 and 3 seconds is frame 180. Zero, negative and
// very short moments still give one frame. The file name keeps two decimals, so 1/120, about
// 0.0083, becomes 0.01.
TEST(ShotMoments, FramesAndNames) {
    struct Case { float seconds; long frames; const char* file; };
    const Case cases[] = {{0.f, 1, "shot_0.00.png"}, {0.5f, 30, "shot_0.50.png"}, {1.f / 120.f, 1, "shot_0.01.png"},
                          {3.f, 180, "shot_3.00.png"}, {-1.f, 1, "shot_-1.00.png"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FramesForMoment(c.seconds), c.frames) << c.seconds;
        EXPECT_EQ(ShotFileName(c.seconds), c.file);
    }
}

TEST(ShotMoments, BadMomentsAndFoldersAreRefused) {
    UseSoftwareOffscreen();
    OffscreenRenderer out(TILLRIDER_ASSETS_DIR);
    std::string error;
    ASSERT_TRUE(out.Open(32, 32, 0, error)) << error;
    Engine engine;
    std::vector<std::string> written;
    // The first moment is valid, yet no picture may be written: the bad one refuses the whole
    // list.
    EXPECT_FALSE(TakeShots(out, engine, [&] { engine.Frame(1.f / 60.f); }, {1.f, -2.f}, "/tmp/x", written, error));
    EXPECT_NE(error.find("-2"), std::string::npos) << error;
    // Folders cannot be created under /proc on Linux, so this fails even when the test runs as
    // root.
    EXPECT_FALSE(TakeShots(out, engine, [&] { engine.Frame(1.f / 60.f); }, {1.f}, "/proc/no/such", written, error));
    EXPECT_NE(error.find("/proc/no/such"), std::string::npos) << error;
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace render_test
