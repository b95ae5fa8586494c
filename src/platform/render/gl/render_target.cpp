/*
 * Keeps a picture in renderbuffers and brings it back to the CPU as RGBA bytes. Create builds the
 * GL objects, Bind directs drawing to them, and Read first resolves a multisampled picture into a
 * second framebuffer before ReadFramebuffer fetches and flips it. All of this needs the GL context
 * to be current.
 */
#include "platform/render/gl/render_target.hpp"

#include <algorithm>

namespace platform::render {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    fbo_ = color_ = depth_ = resolveFbo_ = resolveColor_ = 0;
}

bool RenderTarget::Create(int width, int height, int samples, std::string& error) {
    // A second Create replaces the earlier target. This comes before the size check, so a refused
    // size also leaves no target behind.
    Release();
    GLint maxSize = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        error = "render: image size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported (at most " +
                std::to_string(maxSize) + " a side)";
        return false;
    }
    width_ = width;
    height_ = height;
    // Too high a sample count is lowered to the driver's limit: 16 becomes 8 where the limit is 8.
    // With 0 there is no multisampling and no resolve framebuffer.
    samples_ = std::clamp(samples, 0, static_cast<int>(maxSamples));
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth must have the same sample count as colour, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "render: cannot make an offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height);
        Release();
        return false;
    }
    // glReadPixels cannot read a multisampled framebuffer, so Read needs a single-sample copy to
    // blit into.
    if (samples_ > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    }
    // Setting up the resolve framebuffer changed the binding, so the one to draw into is bound
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

ImageRGBA ReadFramebuffer(int width, int height) {
    ImageRGBA img;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> rows(img.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first, so row y is taken from row height - 1 - y: with 4 rows, row
    // 0 comes from row 3.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * row], row, &img.pixels[static_cast<size_t>(y) * row]);
    // The picture is opaque; blending into the alpha channel is not part of it.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

ImageRGBA RenderTarget::Read() const {
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // A resolving blit needs source and destination of the same size.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    }
    ImageRGBA img = ReadFramebuffer(width_, height_);
    // The read leaves this target bound for drawing and reading, whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return img;
}

}  // namespace platform::render
