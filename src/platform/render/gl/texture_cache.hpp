#pragma once
// Textures by asset path (relative to the assets folder), loaded on first use
// with stb_image and kept for the life of the renderer.
//
// Names starting with '@' are plain patterns made in code: "@white",
// "@stripes", "@checker", "@circle" (a soft-edged disc), "@round" (a rounded
// square). What a game looks like is in its PNG files.
//
// Preload reports a missing or corrupt file with its path; a texture that
// first appears in the middle of a run is reported once in the log and drawn
// plain white, so a bad file never stops the frame.
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "platform/render/gl/image_file.hpp"

namespace platform::render {

class TextureCache {
public:
    explicit TextureCache(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads now; false with "assets: <path>: <why>" in `error`.
    bool Preload(const std::string& path, std::string& error);
    // The texture for `path` (the white one for an empty path or a bad file).
    GLuint Get(const std::string& path);
    GLuint white() { return Get("@white"); }
    // Size of a loaded texture (1x1 if unknown).
    glm::ivec2 Size(const std::string& path);

    // Uploads an image under a name (used for the '@' textures and by tests).
    GLuint Register(const std::string& name, const ImageRGBA& image, bool repeat = true);
    const std::string& assetsDir() const { return assetsDir_; }

private:
    struct Entry {
        GLuint id = 0;
        glm::ivec2 size{1, 1};
        bool failed = false;
    };
    Entry* Load(const std::string& path, std::string* error);

    std::string assetsDir_;
    std::unordered_map<std::string, Entry> entries_;
};

// The pictures behind the '@' names (CPU, for tests too); empty for unknown names.
ImageRGBA BuiltinTexture(const std::string& name);

}  // namespace platform::render
