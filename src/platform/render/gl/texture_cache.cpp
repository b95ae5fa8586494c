/*
 * Keeps one GL texture per name in a map and creates it when first asked for. Load gets the pixels
 * from a file or from BuiltinTexture, Register uploads them, and Get hands out the id or falls
 * back to the white texture. Failures are stored as entries too, so a bad path is tried and logged
 * only once. Uploads and the destructor call GL, so they need the context that owns the textures
 * to be current.
 */
#include "platform/render/gl/texture_cache.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.hpp"

namespace platform::render {

namespace {

// Clamps before converting, since a float outside the byte range has no defined conversion. Adding
// 0.5 rounds to nearest: 0.45 becomes 115.
void Put(ImageRGBA& img, int x, int y, float r, float g, float b, float a = 1.f) {
    uint8_t* p = img.At(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(r, 0.f, 1.f) * 255.f + 0.5f);
    p[1] = static_cast<uint8_t>(std::clamp(g, 0.f, 1.f) * 255.f + 0.5f);
    p[2] = static_cast<uint8_t>(std::clamp(b, 0.f, 1.f) * 255.f + 0.5f);
    p[3] = static_cast<uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f);
}

// Fills every channel with 255, so the result is opaque white and serves as "@white" unchanged.
ImageRGBA Blank(int w, int h) {
    ImageRGBA img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    return img;
}

}  // namespace

ImageRGBA BuiltinTexture(const std::string& name) {
    if (name == "@white") return Blank(1, 1);
    if (name == "@stripes") {
        ImageRGBA img = Blank(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The pattern repeats every 32 pixels, twice per image, so it tiles without a
                // seam: 6 dark columns, 2 in between as a soft edge, 24 light.
                const float l = (x % 32) < 6 ? 0.45f : ((x % 32) < 8 ? 0.7f : 0.88f);
                Put(img, x, y, l, l, l);
            }
        return img;
    }
    if (name == "@checker") {
        ImageRGBA img = Blank(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The XOR is 1 where just one of the two cell indices is odd: pixel (40, 10) is
                // grey, (40, 40) is white.
                const float l = ((x / 32) ^ (y / 32)) ? 0.82f : 1.f;
                Put(img, x, y, l, l, l);
            }
        return img;
    }
    if (name == "@circle" || name == "@round") {
        ImageRGBA img = Blank(128, 128);
        const bool disc = name == "@circle";
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // Measures from the pixel's centre to the image's centre; taking absolute values
                // lets one quadrant's formula serve all four.
                const float px = std::abs(x + 0.5f - 64.f), py = std::abs(y + 0.5f - 64.f);
                float d;  // signed distance to the outline in pixels, negative inside
                if (disc) {
                    d = std::sqrt(px * px + py * py) - 62.f;
                } else {
                    // Distance to a box with corner radius 28 and half width 62. At (60, 0) qx is
                    // 26 and d is -2, inside; at (60, 60) d is about 8.8, outside.
                    const float r = 28.f, qx = std::max(px - (62.f - r), 0.f), qy = std::max(py - (62.f - r), 0.f);
                    d = std::sqrt(qx * qx + qy * qy) - r;
                }
                // Fades alpha over one pixel: d = -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. The
                // colour stays white outside too, so filtering does not darken the edge.
                Put(img, x, y, 1, 1, 1, std::clamp(0.5f - d, 0.f, 1.f));
            }
        return img;
    }
    // No pixels is what Load takes as an unknown name.
    return {};
}

TextureCache::~TextureCache() {
    // Entries of failed loads may have no GL texture, hence the id test.
    for (auto& [name, e] : entries_)
        if (e.id) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::Register(const std::string& name, const ImageRGBA& image, bool repeat) {
    Entry& e = entries_[name];
    // Registering a name again reuses its id, so ids handed out earlier stay valid and show the
    // new picture.
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    // Neither this setting nor the texture binding is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows arrive top first; GL's v runs bottom up, so flip on upload.
    std::vector<uint8_t> flipped(image.pixels.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * row], row, &flipped[static_cast<size_t>(image.height - 1 - y) * row]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level per sample: smooth enough for prints and stripes, and a
    // third of the cost of trilinear on software rasterisers.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.size = {image.width, image.height};
    // A successful upload also clears an earlier failure under the same name.
    e.failed = false;
    return e.id;
}

// Returns null on failure. The pointer stays good while other entries are added, because
// unordered_map does not move its elements when it grows.
TextureCache::Entry* TextureCache::Load(const std::string& path, std::string* error) {
    auto it = entries_.find(path);
    if (it != entries_.end()) {
        if (it->second.failed && error) *error = "assets: " + path + ": could not be loaded";
        return it->second.failed ? nullptr : &it->second;
    }
    ImageRGBA img;
    std::string why;
    bool ok;
    if (!path.empty() && path[0] == '@') {
        img = BuiltinTexture(path);
        ok = !img.pixels.empty();
        if (!ok) why = path + ": no built-in texture of that name";
    } else if (path.find("..") != std::string::npos) {
        // Two dots anywhere are refused, so a name like a..b.png is rejected as well.
        ok = false;
        why = path + ": texture paths stay inside assets/";
    } else {
        ok = LoadImageFile(assetsDir_ + "/" + path, img, why);
    }
    if (!ok) {
        entries_[path].failed = true;
        if (error) *error = "assets: " + why;
        return nullptr;
    }
    // The two shapes clamp so that their opposite edges do not blend; other textures repeat for
    // tiling.
    Register(path, img, path != "@circle" && path != "@round");
    return &entries_[path];
}

bool TextureCache::Preload(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    return Load(path, &error) != nullptr;
}

GLuint TextureCache::Get(const std::string& path) {
    if (path.empty()) return Get("@white");
    auto it = entries_.find(path);
    if (it != entries_.end() && !it->second.failed) return it->second.id;
    // A known failure goes straight to white without reading the file or logging again. The
    // recursion ends because "@white" is built in code.
    if (it != entries_.end()) return Get("@white");
    std::string error;
    if (Entry* e = Load(path, &error)) return e->id;
    log::Error(error + " (drawn plain)");
    return Get("@white");
}

glm::ivec2 TextureCache::Size(const std::string& path) {
    auto it = entries_.find(path);
    // Does not trigger a load, so ask for the texture first if the real size matters.
    return it == entries_.end() ? glm::ivec2(1) : it->second.size;
}

}  // namespace platform::render
