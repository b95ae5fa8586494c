#pragma once
// Picture: a pixel buffer of our own that the designers' tools (map, balance
// chart) draw into and write as PNG (stb_image_write, through the render
// layer's image file). Coordinates are pixels, x right, y down; shapes are
// filled with coverage-free "centre inside" sampling and blended by the
// colour's alpha. Text is DejaVu Sans from assets/fonts, baked once with the
// render layer's glyph atlas and scaled per call.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/gl/glyph_atlas.hpp"
#include "platform/render/gl/image_file.hpp"

namespace app {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};
// "#rrggbb" (or "#rrggbbaa"); black for anything else.
Rgba HexColour(std::string_view hex);
Rgba FromFloat(const glm::vec4& c);
Rgba WithAlpha(Rgba c, uint8_t a);

class Picture {
public:
    Picture(int width, int height, Rgba background);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const platform::render::ImageRGBA& image() const { return image_; }

    // Drawing outside the clip rectangle is left out (the whole picture by default).
    void SetClip(int x0, int y0, int x1, int y1);
    void ClearClip() { SetClip(0, 0, width(), height()); }

    void Rect(float x0, float y0, float x1, float y1, Rgba c);
    void Frame(float x0, float y0, float x1, float y1, float thickness, Rgba c);
    void Disc(glm::vec2 centre, float radius, Rgba c);
    void Ring(glm::vec2 centre, float radius, float thickness, Rgba c);
    void Line(glm::vec2 a, glm::vec2 b, float width, Rgba c);
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba colour);
    void Cross(glm::vec2 centre, float size, float width, Rgba c);

    // Text with its baseline at y; `size` in pixels of line height. False (and
    // nothing drawn) when the font is missing; the first failure is kept in fontError().
    bool Text(float x, float y, std::string_view text, float size, Rgba c,
              platform::render::TextAlign align = platform::render::TextAlign::Left);
    float TextWidth(std::string_view text, float size);
    const std::string& fontError() const { return fontError_; }

    bool Save(const std::string& path, std::string& error) const;

private:
    void Blend(int x, int y, Rgba c, float coverage = 1.f);
    bool Font();

    platform::render::ImageRGBA image_;
    int clip_[4];
    platform::render::GlyphAtlas font_;
    bool fontTried_ = false;
    std::string fontError_;
};

}  // namespace app
