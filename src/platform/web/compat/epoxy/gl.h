#pragma once
// The browser build's OpenGL: WebGL2, which is OpenGL ES 3.0, under the name
// the renderer includes on the desktop (epoxy's loader). The calls the
// renderer makes are the ones both have; the two that differ in name or are
// absent are mapped here, and the renderer's shader prefix says
// "#version 300 es" (gl_util.cpp).
#include <GLES3/gl3.h>

// ES has only the float form.
#define glClearDepth(d) glClearDepthf(static_cast<GLfloat>(d))

// The context is always WebGL2 (the window asks for nothing less).
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
