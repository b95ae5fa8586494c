// balance --chart: the report drawn as a PNG beside the table, and a chart
// file that is not a PNG refused as a usage error before any run.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/gl/image_file.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace {

TEST(BalanceChart, IsWrittenBesideTheTable) {
    const support::TempDir tmp("chart");
    const std::string out = tmp.File("chart.png");
    const support::ToolRun r = support::RunTool("balance --levels 1-3 --bot careful greedy --runs 2 --chart '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("lv policy"), std::string::npos) << "the table stays: " << r.out;
    platform::render::ImageRGBA img;
    std::string error;
    ASSERT_TRUE(platform::render::LoadImageFile(out, img, error)) << error;
    EXPECT_GT(img.width, 800);
    EXPECT_GT(img.height, 600);
    // The two policies' colours (blue careful, orange greedy) are drawn.
    long careful = 0, greedy = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            careful += p[0] == 0x1f && p[1] == 0x77 && p[2] == 0xd0;
            greedy += p[0] == 0xe8 && p[1] == 0x59 && p[2] == 0x0c;
        }
    EXPECT_GT(careful, 500);
    EXPECT_GT(greedy, 500);
}

TEST(BalanceChart, OnlyAsAPng) {
    const support::ToolRun r = support::RunTool("balance --levels 1 --chart chart.svg");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("PNG"), std::string::npos) << r.err;
}

}  // namespace
