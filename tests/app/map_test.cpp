// tillrider map: every level of the catalogue drawn to a PNG that reads back
// with the track (its material's colour, in long runs down the sheet) and
// the finish line across it; the autopilot's ride drawn over one; and the
// level names it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/level_map.hpp"
#include "platform/render/gl/image_file.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;


struct Rgb {
    int r, g, b;
};
Rgb Hex(const std::string& s) {
    const long v = std::strtol(s.c_str() + 1, nullptr, 16);
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}
bool Is(const uint8_t* p, Rgb c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; }
// The colour, or the colour under a faint line drawn over it (the distance marks).
bool Near(const uint8_t* p, Rgb c) { return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 90; }

struct Found {
    long track = 0, finish = 0, ride = 0;
    int longestTrackRun = 0;   // the longest vertical run of track pixels
    bool finishOnTrack = false;  // a finish pixel with track before and after it along the track
};

Found Scan(const platform::render::ImageRGBA& img) {
    const Rgb track = Hex("#d5dbe6");  // materials/track.json
    const Rgb finish = Hex(app::kMapFinish), ride = Hex(app::kMapRide);
    Found f;
    for (int x = 0; x < img.width; ++x) {
        int run = 0;
        for (int y = 0; y < img.height; ++y) {
            const uint8_t* p = img.At(x, y);
            run = Near(p, track) ? run + 1 : 0;
            f.longestTrackRun = std::max(f.longestTrackRun, run);
            f.track += Is(p, track);
            f.ride += Is(p, ride);
            if (Is(p, finish)) {
                ++f.finish;
                bool before = false, after = false;
                for (int d = 1; d < 40; ++d) {
                    before = before || (y + d < img.height && Is(img.At(x, y + d), track));
                    after = after || (y - d >= 0 && Is(img.At(x, y - d), track));
                }
                f.finishOnTrack = f.finishOnTrack || (before && after);
            }
        }
    }
    return f;
}

class MapOfLevel : public ::testing::TestWithParam<int> {};

TEST_P(MapOfLevel, ShowsTheTrackAndTheFinish) {
    const support::TempDir tmp("map");
    const fs::path out = tmp.File("map.png");
    const support::ToolRun r = support::RunTool("map " + std::to_string(GetParam()) + " --out '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("levels/level_"), std::string::npos) << r.out;
    platform::render::ImageRGBA img;
    std::string error;
    ASSERT_TRUE(platform::render::LoadImageFile(out.string(), img, error)) << error;
    const Found f = Scan(img);
    // 8 pixels a unit: a column shows at least 80 units of track.
    EXPECT_GT(f.longestTrackRun, 500);
    EXPECT_GT(f.track, 30000);
    EXPECT_GT(f.finish, 100);
    EXPECT_TRUE(f.finishOnTrack);
    EXPECT_LT(f.ride, 500) << "no ride without --bot (the legend's swatch only)";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, MapOfLevel, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(MapCommand, DrawsTheAutopilotsRideAndCountsItsLosses) {
    const support::TempDir tmp("map");
    const fs::path out = tmp.File("ride.png");
    const support::ToolRun r = support::RunTool("map 10 --bot greedy --out '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The greedy policy rides into cards and machines on the tenth level.
    EXPECT_NE(r.out.find("ride: greedy Win"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" 0 notes lost"), std::string::npos) << r.out;
    platform::render::ImageRGBA img;
    std::string error;
    ASSERT_TRUE(platform::render::LoadImageFile(out.string(), img, error)) << error;
    EXPECT_GT(Scan(img).ride, 2000) << "the ride's line";
}

struct RefusedCase {
    const char* name;
    const char* args;
    int status;
    const char* says;
};
class MapRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MapRefuses, WithAStatusAndAReason) {
    const RefusedCase& c = GetParam();
    const support::TempDir tmp("map");
    const support::ToolRun r = support::RunTool(std::string("map ") + c.args + " --out '" + tmp.File("refused.png") + "'");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapRefuses,
    ::testing::Values(RefusedCase{"PastTheCatalogue", "11", 2, "has levels 1 to 10"},
                      RefusedCase{"NoSuchFile", "levels/level_99.json", 1, "level_99.json"},
                      RefusedCase{"UnknownPolicy", "1 --bot reckless", 2, "no such policy"},
                      RefusedCase{"FileOutsideTheCatalogueWithBot", "templates/note.json --bot careful", 2,
                                  "is not one of them"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
