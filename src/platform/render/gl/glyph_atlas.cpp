/*
 * Bakes the Latin-1 range of a TrueType font into one bitmap and lays out UTF-8 text as textured
 * quads from it. Loading fills the font metrics and a glyph table indexed by code point; Layout
 * decodes the text, looks up each glyph and moves a pen along the line. Glyph boxes are stored
 * with y down and laid out with y up, the first baseline at 0. Loading has to succeed before the
 * table is used, as '?' is the fallback entry.
 */
#include "platform/render/gl/glyph_atlas.hpp"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/render/gl/image_file.hpp"

namespace platform::render {

// Needs `i` inside the string and moves it by at least one byte, so a caller's loop always ends.
// Malformed input gives U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow; a stray continuation byte gives -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. C3 A9 starts as 3,
    // then 3 * 64 + 0x29 is 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts at it and a valid character
        // there is not lost.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool GlyphAtlas::Load(const std::string& fontPath, float pixelHeight, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(fontPath, bytes, error)) return false;
    return LoadFromMemory(std::move(bytes), fontPath, pixelHeight, error);
}

bool GlyphAtlas::LoadFromMemory(std::vector<uint8_t> ttf, const std::string& name, float pixelHeight, std::string& error) {
    // Kept in the member because stb's font info points into these bytes instead of copying them.
    ttf_ = std::move(ttf);
    stbtt_fontinfo info;
    // stb_truetype trusts its input once the tables are found; check the header first.
    const int offset = ttf_.size() >= 12 ? stbtt_GetFontOffsetForIndex(ttf_.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info, ttf_.data(), offset) || info.numGlyphs <= 0) {
        error = name + ": not a TrueType font file (corrupt or wrong format)";
        bitmap_.clear();
        return false;
    }
    pixelHeight_ = pixelHeight;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    // stb gives descent as a negative number, which is why the line height below subtracts it.
    descent_ = desc * scale;
    lineHeight_ = (asc - desc + gap) * scale;

    // 1024x1024 holds Latin-1 at 64 px; the texture is mipmapped, so text
    // drawn smaller than baked stays smooth without oversampling.
    width_ = height_ = pixelHeight > 36.f ? 1024 : 512;
    bitmap_.assign(static_cast<size_t>(width_) * height_, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, bitmap_.data(), width_, height_, 0, 1, nullptr)) {
        error = name + ": cannot pack the glyph atlas";
        bitmap_.clear();
        return false;
    }
    std::vector<stbtt_packedchar> packed(256 - 32);
    // Entry 0 is code point 32, hence the `cp - 32` indexing below. A result of 0 means that some
    // glyph found no room.
    const int ok = stbtt_PackFontRange(&pc, ttf_.data(), 0, pixelHeight, 32, 256 - 32, packed.data());
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = name + ": glyphs do not fit the atlas or the font is corrupt";
        bitmap_.clear();
        return false;
    }
    glyphs_.assign(256, Glyph{});
    for (int cp = 32; cp < 256; ++cp) {
        if (cp >= 127 && cp < 160) continue;  // control codes
        // Index 0 is the font's missing-glyph box. Leaving such entries absent makes Find show '?'
        // instead; the space is exempt because it needs only its advance.
        if (cp != 32 && stbtt_FindGlyphIndex(&info, cp) == 0) continue;
        const stbtt_packedchar& p = packed[cp - 32];
        float x = 0.f, y = 0.f;
        stbtt_aligned_quad q;
        // x and y start at 0 for each glyph, so the corners are offsets from the pen.
        stbtt_GetPackedQuad(packed.data(), width_, height_, cp - 32, &x, &y, &q, 0);
        Glyph& g = glyphs_[cp];
        g = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, p.xadvance, true};
    }
    // Find returns this entry without checking it, so a font lacking it is refused.
    if (!glyphs_['?'].present) {
        error = name + ": the font has no basic Latin glyphs";
        bitmap_.clear();
        return false;
    }
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(uint32_t cp) const {
    if (cp < glyphs_.size() && glyphs_[cp].present) return glyphs_[cp];
    return glyphs_['?'];
}

TextLayout GlyphAtlas::Layout(std::string_view s, TextAlign align) const {
    TextLayout out;
    if (!loaded()) return out;
    std::vector<std::pair<size_t, float>> lineEnds;  // quad count at the end of each line, its width
    float pen = 0.f;
    int line = 0;
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            // Records where the line's quads stop, so that alignment can shift them once the
            // widest line is known.
            lineEnds.push_back({out.quads.size(), pen});
            pen = 0.f;
            ++line;
            continue;
        }
        if (cp == '\r') continue;
        const Glyph& g = Find(cp == '\t' ? ' ' : cp);
        const float baseline = -line * lineHeight_;
        // Glyphs without width, such as the space, only move the pen.
        if (g.x1 > g.x0)
            out.quads.push_back({{pen + g.x0, baseline - g.y1}, {pen + g.x1, baseline - g.y0}, {g.u0, g.v1}, {g.u1, g.v0}});
        pen += g.advance;
    }
    // The last line has no newline to close it; as a result empty text counts as one line of width
    // 0.
    lineEnds.push_back({out.quads.size(), pen});
    out.lines = static_cast<int>(lineEnds.size());
    for (const auto& [end, w] : lineEnds) out.width = std::max(out.width, w);
    if (align != TextAlign::Left) {
        size_t begin = 0;
        for (const auto& [end, w] : lineEnds) {
            const float shift = align == TextAlign::Center ? (out.width - w) * 0.5f : out.width - w;
            for (size_t k = begin; k < end; ++k) {
                out.quads[k].p0.x += shift;
                out.quads[k].p1.x += shift;
            }
            begin = end;
        }
    }
    return out;
}

}  // namespace platform::render
