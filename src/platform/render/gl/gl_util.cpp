/*
 * Wraps shader programs, per-frame buffers and GL error reading. Build compiles both stages
 * through Compile and links them, passing the driver's log out through `error` when a step fails.
 * ShaderProgram and StreamBuffer own their GL objects and delete them in their destructors, so
 * they have to go while the context is still current.
 */
#include "platform/render/gl/gl_util.hpp"

#include <vector>

namespace platform::render {

namespace {

GLuint Compile(GLenum kind, const char* body, const char* defines, const std::string& name, std::string& error) {
#ifdef __EMSCRIPTEN__
    // WebGL2: GLSL ES 3.00, which names its precisions.
    const char* version = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
    const char* version = "#version 330 core\n";
#endif
    // GLSL wants the version line before anything else, so the bodies must not bring their own.
    const char* sources[] = {version, defines, body};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, sources, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length counts the closing zero and may be 0 without a log; one byte at least keeps
        // data() a valid empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = "render: shader '" + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                ") does not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const std::string& name, const char* vs, const char* fs, std::string& error, const char* defines) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, name, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines, name, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        error = "render: shader '" + name + "' does not link: " + log;
        glDeleteProgram(id_);
        // Back to 0, so the destructor does not delete the program again.
        id_ = 0;
        return false;
    }
    return true;
}

StreamBuffer::~StreamBuffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

// Has to run before the first Upload. It makes only the name; the storage comes with the upload.
void StreamBuffer::Create(GLenum target) {
    target_ = target;
    glGenBuffers(1, &id_);
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(target_, id_);
    // Grows with half as much to spare and never shrinks: 1000 bytes reserve 1500, a later 1400
    // fits, and 1600 reserves 2400.
    if (bytes > capacity_) capacity_ = bytes + bytes / 2;
    glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    // With no bytes the buffer is still bound and renewed, and `data` is not read.
    if (bytes) glBufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

std::string TakeGlError() {
    std::string first;
    // GL can hold several errors at once. Reading on until none is left keeps old ones from being
    // blamed on later calls.
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) {
        if (!first.empty()) continue;
        switch (e) {
            case GL_INVALID_ENUM: first = "GL_INVALID_ENUM"; break;
            case GL_INVALID_VALUE: first = "GL_INVALID_VALUE"; break;
            case GL_INVALID_OPERATION: first = "GL_INVALID_OPERATION"; break;
            case GL_OUT_OF_MEMORY: first = "GL_OUT_OF_MEMORY"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: first = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
            default: first = "GL error " + std::to_string(e); break;
        }
    }
    return first;
}

}  // namespace platform::render
