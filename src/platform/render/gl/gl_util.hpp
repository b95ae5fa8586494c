#pragma once
// Small OpenGL helpers: shader programs and buffers. Every function here needs
// a current OpenGL 3.3 core context.
//
// Shaders are written for "#version 330 core"; the prefix is added here so a
// GLES port only swaps it for "#version 300 es" plus a precision line.
#include <epoxy/gl.h>

#include <string>

namespace platform::render {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False with the compiler's log (and the shader's name) in `error`.
    // `defines` goes after the version line of both stages ("#define X\n" lines).
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, std::string& error,
               const char* defines = "");
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void Use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
};

// A GL buffer that grows to what is asked and is refilled every frame.
class StreamBuffer {
public:
    ~StreamBuffer();
    void Create(GLenum target);
    // Binds and uploads `bytes` (orphaning the old storage, so no stall).
    void Upload(const void* data, size_t bytes);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    GLenum target_ = GL_ARRAY_BUFFER;
    size_t capacity_ = 0;
};

// Drains glGetError; returns the first error's name or empty.
std::string TakeGlError();

}  // namespace platform::render
