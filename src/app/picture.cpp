/*
 * Rasterises shapes and text into an RGBA buffer in memory and writes it out as a PNG. The shape
 * loops visit the pixels of a bounding box cut to the clip rectangle, work out how far each is
 * covered, and hand it to Blend, which mixes the colour in. Rings and lines get soft edges, while
 * rectangles and triangles take whole pixels. Text loads its font on first use and shrinks glyphs
 * from the baked atlas. Later drawing lies over earlier drawing, so the order of calls decides
 * what shows.
 */
#include "app/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/assets/asset_paths.hpp"

namespace app {

namespace {
constexpr float kFontBakePixels = 48.f;  // baked once, scaled down per call
}

// Only the length and the leading # are checked; a pair that holds no hex digits reads as 0.
// "#ff8000" gives 255, 128, 0 with alpha 255.
Rgba HexColour(std::string_view hex) {
    Rgba c;
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return c;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(std::strtol(std::string(hex.substr(i, 2)).c_str(), nullptr, 16)); };
    c.r = byte(1);
    c.g = byte(3);
    c.b = byte(5);
    c.a = hex.size() == 9 ? byte(7) : 255;
    return c;
}

Rgba FromFloat(const glm::vec4& v) {
    // Clamping first keeps the rounded value within a byte: 0.5 becomes 128, and 1.7 becomes 255.
    auto b = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); };
    return {b(v.r), b(v.g), b(v.b), b(v.a)};
}

Rgba WithAlpha(Rgba c, uint8_t a) {
    c.a = a;
    return c;
}

Picture::Picture(int width, int height, Rgba bg) {
    image_.width = width;
    image_.height = height;
    // Widened before multiplying, so a large picture does not overflow int.
    image_.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image_.pixels.size(); i += 4) {
        image_.pixels[i] = bg.r;
        image_.pixels[i + 1] = bg.g;
        image_.pixels[i + 2] = bg.b;
        image_.pixels[i + 3] = bg.a;
    }
    // Must follow the setting of width and height, which it reads; clip_ has no value until then.
    ClearClip();
}

// The right and bottom edges are exclusive. Clamping to the picture is what lets Blend test the
// clip alone and still stay inside the buffer; a rectangle with x1 <= x0 draws nothing.
void Picture::SetClip(int x0, int y0, int x1, int y1) {
    clip_[0] = std::clamp(x0, 0, width());
    clip_[1] = std::clamp(y0, 0, height());
    clip_[2] = std::clamp(x1, 0, width());
    clip_[3] = std::clamp(y1, 0, height());
}

void Picture::Blend(int x, int y, Rgba c, float coverage) {
    if (x < clip_[0] || y < clip_[1] || x >= clip_[2] || y >= clip_[3]) return;
    uint8_t* p = image_.At(x, y);
    // Coverage and the colour's alpha multiply into one weight: 200 over 100 at weight 0.25 gives
    // 125.
    const float a = std::clamp(coverage, 0.f, 1.f) * static_cast<float>(c.a) / 255.f;
    p[0] = static_cast<uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
    p[1] = static_cast<uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
    p[2] = static_cast<uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
    // Alpha is only ever raised, so a translucent shape leaves an opaque background opaque.
    p[3] = static_cast<uint8_t>(std::max<float>(p[3], a * 255.f));
}

void Picture::Rect(float x0, float y0, float x1, float y1, Rgba c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Pixels whose centre is inside; a rectangle thinner than a pixel still shows one.
    int ix0 = static_cast<int>(std::lround(x0)), ix1 = static_cast<int>(std::lround(x1));
    int iy0 = static_cast<int>(std::lround(y0)), iy1 = static_cast<int>(std::lround(y1));
    // From 2.4 to 5.6 rounds to pixels 2 to 5, but 3.1 to 3.3 rounds to an empty span and is
    // widened to pixel 3.
    if (ix1 == ix0) ++ix1;
    if (iy1 == iy0) ++iy1;
    for (int y = std::max(iy0, clip_[1]); y < std::min(iy1, clip_[3]); ++y)
        for (int x = std::max(ix0, clip_[0]); x < std::min(ix1, clip_[2]); ++x) Blend(x, y, c);
}

// The border lies inside the given corners. The side bars stop short of the top and bottom ones,
// so a translucent colour is not blended twice at the corners.
void Picture::Frame(float x0, float y0, float x1, float y1, float t, Rgba c) {
    Rect(x0, y0, x1, y0 + t, c);
    Rect(x0, y1 - t, x1, y1, c);
    Rect(x0, y0 + t, x0 + t, y1 - t, c);
    Rect(x1 - t, y0 + t, x1, y1 - t, c);
}

void Picture::Disc(glm::vec2 o, float r, Rgba c) { Ring(o, r, r, c); }

// The band runs inward from r to r - t.
void Picture::Ring(glm::vec2 o, float r, float t, Rgba c) {
    const int x0 = static_cast<int>(std::floor(o.x - r)), x1 = static_cast<int>(std::ceil(o.x + r));
    const int y0 = static_cast<int>(std::floor(o.y - r)), y1 = static_cast<int>(std::ceil(o.y + r));
    for (int y = std::max(y0, clip_[1]); y < std::min(y1 + 1, clip_[3]); ++y)
        for (int x = std::max(x0, clip_[0]); x < std::min(x1 + 1, clip_[2]); ++x) {
            // Distance from the pixel's centre. With r = 10 and t = 2, a pixel at 9 is fully
            // covered, and those at 8 or 10 are half covered.
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - o);
            // Half a pixel of soft edge on each side.
            const float cover = std::clamp(r + 0.5f - d, 0.f, 1.f) * std::clamp(d - (r - t) + 0.5f, 0.f, 1.f);
            if (cover > 0.f) Blend(x, y, c, cover);
        }
}

void Picture::Line(glm::vec2 a, glm::vec2 b, float w, Rgba c) {
    const glm::vec2 lo = glm::min(a, b) - glm::vec2(w), hi = glm::max(a, b) + glm::vec2(w);
    const glm::vec2 d = b - a;
    const float len2 = glm::dot(d, d);
    for (int y = std::max(static_cast<int>(lo.y), clip_[1]); y < std::min(static_cast<int>(hi.y) + 1, clip_[3]); ++y)
        for (int x = std::max(static_cast<int>(lo.x), clip_[0]); x < std::min(static_cast<int>(hi.x) + 1, clip_[2]); ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            // Clamping t to the segment gives round ends. When a equals b, t is 0 and a dot of
            // diameter w is drawn, without dividing by zero.
            const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
            const float dist = glm::length(p - (a + t * d));
            // For w = 2, coverage is 1 up to a distance of 0.5, one half at 1, and 0 from 1.5 on.
            const float cover = std::clamp(w * 0.5f + 0.5f - dist, 0.f, 1.f);
            if (cover > 0.f) Blend(x, y, c, cover);
        }
}

void Picture::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba colour) {
    const glm::vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const float area = edge(a, b, c);
    // Corners on one line enclose nothing, and the weights below divide by area.
    if (area == 0.f) return;
    for (int y = std::max(static_cast<int>(lo.y), clip_[1]); y < std::min(static_cast<int>(hi.y) + 1, clip_[3]); ++y)
        for (int x = std::max(static_cast<int>(lo.x), clip_[0]); x < std::min(static_cast<int>(hi.x) + 1, clip_[2]); ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            // Dividing by the signed area makes either corner order work. For (0,0), (4,0), (0,4)
            // the area term is 16, and the pixel centre (1.5, 0.5) gets 0.5, 0.375 and 0.125: none
            // is negative, so it is inside.
            const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
            if (w0 >= 0.f && w1 >= 0.f && w2 >= 0.f) Blend(x, y, colour);
        }
}

// s is the reach from the centre along each axis, so s = 4 spans 8 pixels before the line width is
// added.
void Picture::Cross(glm::vec2 o, float s, float w, Rgba c) {
    Line(o + glm::vec2(-s, -s), o + glm::vec2(s, s), w, c);
    Line(o + glm::vec2(-s, s), o + glm::vec2(s, -s), w, c);
}

bool Picture::Font() {
    if (!fontTried_) {
        // Set before loading, so a font that fails is not tried again and fontError_ keeps the
        // first message.
        fontTried_ = true;
        const std::string path = (platform::assets::DefaultAssetsRoot() / "fonts" / "DejaVuSans.ttf").string();
        font_.Load(path, kFontBakePixels, fontError_);
    }
    return font_.loaded();
}

float Picture::TextWidth(std::string_view text, float size) {
    if (!Font()) return 0.f;
    // Measured in baked pixels, then scaled: with a pixelHeight() of 48, a width of 200 at size 12
    // becomes 50.
    return font_.Measure(text) * size / font_.pixelHeight();
}

bool Picture::Text(float x, float y, std::string_view text, float size, Rgba c, platform::render::TextAlign align) {
    if (!Font()) return false;
    const float k = size / font_.pixelHeight();
    const platform::render::TextLayout layout = font_.Layout(text, align);
    // x is the anchor of the text: a scaled width of 50 moves the start left by 25 for Center and
    // by 50 for Right.
    if (align == platform::render::TextAlign::Center) x -= layout.width * k * 0.5f;
    if (align == platform::render::TextAlign::Right) x -= layout.width * k;
    const auto& bmp = font_.bitmap();
    const int bw = font_.width(), bh = font_.height();
    for (const auto& q : layout.quads) {
        // Layout is y up from the baseline; the picture is y down.
        const float px0 = x + q.p0.x * k, px1 = x + q.p1.x * k;
        const float py0 = y - q.p1.y * k, py1 = y - q.p0.y * k;
        // Each picture pixel averages the atlas pixels under it (the font is
        // baked larger than it is drawn; one sample a pixel would drop strokes).
        const float du = (q.uv1.x - q.uv0.x) * bw / (px1 - px0), dv = (q.uv0.y - q.uv1.y) * bh / (py1 - py0);
        // These loops ignore the clip rectangle; Blend drops the pixels outside it.
        for (int py = static_cast<int>(std::floor(py0)); py < static_cast<int>(std::ceil(py1)); ++py)
            for (int px = static_cast<int>(std::floor(px0)); px < static_cast<int>(std::ceil(px1)); ++px) {
                const float sx0 = q.uv0.x * bw + (px - px0) * du, sy0 = q.uv1.y * bh + (py - py0) * dv;
                float sum = 0.f, n = 0.f;
                for (int sy = static_cast<int>(std::floor(sy0)); sy < static_cast<int>(std::ceil(sy0 + dv)); ++sy)
                    for (int sx = static_cast<int>(std::floor(sx0)); sx < static_cast<int>(std::ceil(sx0 + du)); ++sx) {
                        // Samples must lie in this glyph's own cell, or neighbours in the atlas
                        // would bleed in. Those outside add 0 but still count in n, which fades
                        // the glyph's border.
                        const bool inside = sx >= 0 && sy >= 0 && sx < bw && sy < bh &&
                                            sx >= static_cast<int>(q.uv0.x * bw) && sx < static_cast<int>(std::ceil(q.uv1.x * bw)) &&
                                            sy >= static_cast<int>(q.uv1.y * bh) && sy < static_cast<int>(std::ceil(q.uv0.y * bh));
                        sum += inside ? bmp[static_cast<size_t>(sy) * bw + sx] / 255.f : 0.f;
                        n += 1.f;
                    }
                // The average is lifted a little and capped: 0.8 becomes 0.92, and 0.9 becomes 1.
                if (n > 0.f && sum > 0.f) Blend(px, py, c, std::min(1.f, sum / n * 1.15f));
            }
    }
    return true;
}

// Writes the whole picture, whatever clip rectangle is set.
bool Picture::Save(const std::string& path, std::string& error) const {
    return platform::render::WritePng(path, image_, error);
}

}  // namespace app
