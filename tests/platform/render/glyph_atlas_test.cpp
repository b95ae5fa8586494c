// Glyph atlas and text layout (CPU), and the image file helpers' messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/render/gl/glyph_atlas.hpp"
#include "platform/render/gl/image_file.hpp"

using namespace platform::render;

namespace {

// Checks the font and image helpers on the CPU, with no window or GL context in use. The Atlas
// fixture bakes the font before each of its tests, which then read the bitmap, the metrics and the
// quads that Layout returns. The table-driven tests run one check over many inputs: byte strings
// for the UTF-8 decoder, and missing, corrupt or empty files for the two loaders. Those files are
// written to the temp folder first, and the loaders must name the path and the reason in their
// message.
const std::string kFont = std::string(TILLRIDER_ASSETS_DIR) + "/fonts/DejaVuSans.ttf";

// The stream is a temporary, so it is flushed and closed at the end of its statement and a loader
// can read the file as soon as the path is returned. Opening it truncates, so a rerun starts from
// the same bytes.
std::string TempFile(const std::string& name, const std::string& bytes) {
    const auto p = std::filesystem::temp_directory_path() / ("tillrider_render_" + name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

class Atlas : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test lays out text with a
        // font that did not load.
        ASSERT_TRUE(atlas.Load(kFont, 64.f, error)) << error;
    }
    GlyphAtlas atlas;
};

TEST_F(Atlas, BakesCoverageAndMetrics) {
    EXPECT_GT(atlas.lineHeight(), 60.f);
    EXPECT_GT(atlas.ascent(), 0.f);
    EXPECT_LT(atlas.descent(), 0.f);
    size_t inked = 0;
    // The comparison adds 1 or 0, which counts the pixels more than half covered.
    for (uint8_t v : atlas.bitmap()) inked += v > 128;
    EXPECT_GT(inked, 10000u);
}

TEST_F(Atlas, LayoutAdvancesAndAligns) {
    const TextLayout one = atlas.Layout("$1");
    const TextLayout more = atlas.Layout("$1000");
    EXPECT_EQ(one.quads.size(), 2u);
    // Five characters against two: the three zeros alone must add more than the width of "$1".
    EXPECT_GT(more.width, one.width * 2.f);
    EXPECT_EQ(atlas.Layout("a b").quads.size(), 2u);  // a space advances but draws nothing

    const TextLayout two = atlas.Layout("WIDE LINE\nx", TextAlign::Center);
    EXPECT_EQ(two.lines, 2);
    // Spaces and line breaks make no quads, so back() is the "x" of the second line and front() is
    // the "W" of the first.
    const GlyphQuad& x = two.quads.back();
    // The tolerance is needed because a glyph's ink is not exactly centred within its advance.
    EXPECT_NEAR((x.p0.x + x.p1.x) * 0.5f, two.width * 0.5f, atlas.lineHeight() * 0.1f);
    // y grows upwards here: the top edge of the "x" must lie below the bottom edge of the "W".
    EXPECT_LT(x.p1.y, two.quads.front().p0.y);  // the second line sits lower
    const TextLayout right = atlas.Layout("WIDE LINE\nx", TextAlign::Right);
    EXPECT_NEAR(right.quads.back().p1.x, right.width, atlas.lineHeight() * 0.1f);
}

TEST_F(Atlas, UnknownCharactersShowAsQuestionMarks) {
    const TextLayout q = atlas.Layout("?");
    // Three bytes make one code point and so one quad; an equal uv0 means that the quad shows the
    // same place in the atlas as "?".
    const TextLayout cjk = atlas.Layout("\xE4\xB8\xAD");  // U+4E2D, not baked
    ASSERT_EQ(cjk.quads.size(), 1u);
    EXPECT_EQ(cjk.quads[0].uv0, q.quads[0].uv0);
}

TEST(Utf8, DecodesAndRejects) {
    struct Case { std::string text; std::vector<uint32_t> codepoints; };
    const Case cases[] = {
        {"A", {'A'}},
        {"\xC3\x97", {0xD7}},                  // multiplication sign
        {"\xE2\x82\xAC!", {0x20AC, '!'}},     // euro sign
        {"\xF0\x9F\x92\xB5", {0x1F4B5}},      // four bytes
        {"\xC3", {0xFFFD}},                    // cut short
        {"\x80x", {0xFFFD, 'x'}},              // stray continuation
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // The loop has no step of its own: NextCodepoint moves i forward. It must do so for broken
        // bytes too, or the loop would never end. "\x80x" gives 0xFFFD for the first byte and then
        // still reads the 'x'.
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

TEST(BadFiles, FontErrorsNameThePath) {
    struct Case { std::string path; const char* says; };
    const Case cases[] = {
        {"/nonexistent/fonts/Missing.ttf", "cannot open"},
        {TempFile("corrupt.ttf", std::string(4000, 'x')), "not a TrueType font"},
        {TempFile("empty.ttf", ""), "not a TrueType font"},
    };
    for (const Case& c : cases) {
        GlyphAtlas a;
        std::string error;
        EXPECT_FALSE(a.Load(c.path, 64.f, error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(a.loaded());
    }
}

TEST(BadFiles, ImageErrorsNameThePath) {
    struct Case { std::string path; const char* says; };
    const Case cases[] = {
        {"/nonexistent/textures/belt.png", "cannot open"},
        {TempFile("corrupt.png", "\x89PNG\r\n\x1a\n garbage that is no image"), "not a readable image"},
        {TempFile("empty.png", ""), "empty file"},
    };
    for (const Case& c : cases) {
        ImageRGBA img;
        std::string error;
        EXPECT_FALSE(LoadImageFile(c.path, img, error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ImageFiles, PngRoundTrip) {
    ImageRGBA img;
    img.width = 3;
    img.height = 2;
    // Red runs 0, 40 up to 200 while green runs 255 down to 55, so no two pixels are alike and a
    // swapped row, column or channel would show in the comparison.
    for (int i = 0; i < 6; ++i) img.pixels.insert(img.pixels.end(), {uint8_t(i * 40), uint8_t(255 - i * 40), 7, 255});
    // The process id keeps test programs running at the same time from writing the same file.
    const std::string path = (std::filesystem::temp_directory_path() / ("tillrider_render_roundtrip_" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(WritePng(path, img, error)) << error;
    ImageRGBA back;
    ASSERT_TRUE(LoadImageFile(path, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_FALSE(WritePng("/nonexistent/dir/x.png", img, error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace
