#pragma once
// An offscreen framebuffer (colour + depth), multisampled when asked and
// resolved on read. Used by shots, tests and the benchmark.
#include <epoxy/gl.h>

#include <string>

#include "platform/render/gl/image_file.hpp"

namespace platform::render {

class RenderTarget {
public:
    ~RenderTarget();
    // False with a message when the driver refuses the size or sample count.
    bool Create(int width, int height, int samples, std::string& error);
    void Bind() const;
    // Resolves and reads the picture, rows top first.
    ImageRGBA Read() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // Frees the GL objects (needs the context; the destructor calls it too).
    void Release();

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
};

// Reads the bound read framebuffer's pixels (rows top first).
ImageRGBA ReadFramebuffer(int width, int height);

}  // namespace platform::render
