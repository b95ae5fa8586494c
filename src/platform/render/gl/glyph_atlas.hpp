#pragma once
// Glyph atlas: a TrueType font baked with stb_truetype into one 8-bit
// coverage bitmap, and text layout into quads. CPU only; the GL side uploads
// `bitmap` as a texture.
//
// Layout units are pixels of the baked size, y up, origin on the baseline at
// the start of the first line; callers scale by wantedSize / pixelHeight().
// Text is UTF-8; Latin-1 is baked, anything else shows as '?'. '\n' breaks lines.
#include <glm/glm.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::render {

struct GlyphQuad {
    glm::vec2 p0, p1;    // bottom-left, top-right (layout units)
    glm::vec2 uv0, uv1;  // matching texture corners (v down the bitmap)
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    float width = 0.f;   // widest line
    int lines = 0;
};

enum class TextAlign { Left, Center, Right };

class GlyphAtlas {
public:
    // False with "<path>: <why>" for a missing or corrupt font file.
    bool Load(const std::string& fontPath, float pixelHeight, std::string& error);
    bool LoadFromMemory(std::vector<uint8_t> ttf, const std::string& name, float pixelHeight, std::string& error);

    // Lines are aligned within the widest; line i's baseline is at -i * lineHeight().
    TextLayout Layout(std::string_view utf8, TextAlign align = TextAlign::Left) const;
    float Measure(std::string_view utf8) const { return Layout(utf8).width; }

    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative
    float lineHeight() const { return lineHeight_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& bitmap() const { return bitmap_; }
    bool loaded() const { return !bitmap_.empty(); }

private:
    struct Glyph {
        float x0, y0, x1, y1;  // offsets from the pen, y down (stb's convention)
        float u0, v0, u1, v1;
        float advance;
        bool present = false;
    };
    const Glyph& Find(uint32_t codepoint) const;

    std::vector<uint8_t> ttf_;
    std::vector<uint8_t> bitmap_;
    std::vector<Glyph> glyphs_;  // by codepoint, 0..255
    int width_ = 0, height_ = 0;
    float pixelHeight_ = 0.f, ascent_ = 0.f, descent_ = 0.f, lineHeight_ = 0.f;
};

// Decodes the next UTF-8 code point from s at i (advancing i); bad bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace platform::render
