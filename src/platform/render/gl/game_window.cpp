/*
 * Owns the SDL window and its GL context and turns mouse, touch and focus events into one pointer
 * inside a centred view of fixed aspect. Pump drains SDL's queue through Handle, which sends
 * positions through ToPixels or ToView to the Input, and then reports the view's size as the
 * screen size. mouseDown_ and fingerDown_ last from one Pump to the next and are never both set:
 * whichever device presses first keeps the pointer until it is released. Open cleans up through
 * Close when a later step fails.
 */
#include "platform/render/gl/game_window.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/engine/input.hpp"

namespace platform::render {

// Goes from the cheapest test to the dearest: the environment first, then a trial start of SDL
// video. `why` is written only when the result is true.
bool NoDisplayAvailable(std::string& why) {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    // An empty value counts as unset.
    if (forced && *forced) return false;
#if defined(__linux__)
    // Without a display server's address there is nothing to show a window
    // on; asking SDL anyway would have it probe (and print about) Wayland.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return true;
    }
#endif
    // SDL quietly falls back to its offscreen driver when no display server
    // answers; ask it which driver it would pick.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                           std::strcmp(driver, "evdev") == 0;
    if (invisible) why = std::string("no display (SDL video driver '") + (driver ? driver : "none") + "')";
    // SDL counts the starts of a subsystem, so this gives back only the start made above and
    // leaves a window that is already open alone.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return invisible;
}

GameWindow::~GameWindow() { Close(); }

// May be called at any stage and more than once: each handle is cleared after its release, and
// sdlStarted_ pairs one quit with the one start in Open. The context goes before the window it was
// made for.
void GameWindow::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlStarted_ = false;
}

OpenResult GameWindow::Open(const WindowOptions& o, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The opposite direction as well: a mouse press must not arrive a second time as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("window: no video device: ") + SDL_GetError();
        return OpenResult::NoDisplay;
    }
    sdlStarted_ = true;
    aspect_ = o.aspect;
#ifdef __EMSCRIPTEN__
    // The browser's canvas: a WebGL2 (OpenGL ES 3.0) context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (o.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    // From 4 this tries 4, 2, 1 and 0 samples; the -1 after 0 ends the loop.
    for (int samples = o.samples; samples >= 0; samples = samples > 0 ? samples / 2 : -1) {
        // Fewer samples on refusal; some drivers have no multisampled visuals.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (window_) break;
        if (samples == 0) break;
    }
    if (!window_) {
        // The message is put together before Close, whose SDL calls could replace the error text.
        error = std::string("window: cannot create a ") + std::to_string(o.width) + "x" + std::to_string(o.height) +
                " window with OpenGL: " + SDL_GetError();
        Close();
        return OpenResult::Failed;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("window: cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return OpenResult::Failed;
    }
#ifndef __EMSCRIPTEN__
    // Needs the context that was just made current. The version is major * 10 + minor, so 3.1
    // comes as 31 and is refused.
    if (epoxy_gl_version() < 33) {
        error = "window: OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        Close();
        return OpenResult::Failed;
    }
#endif
    // -1 asks for adaptive vsync, where a late frame is shown at once instead of waiting for the
    // next refresh. Where that is refused, plain vsync is used.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return OpenResult::Ok;
}

// Gives 0 x 0 without a window, which view and Pump handle as having no picture.
glm::ivec2 GameWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// Cuts the side that is too long for the aspect. At 9:16, a drawable of 1000 x 960 gives a view
// 540 wide at x = 230, and 600 x 1200 gives one 1067 high at y = 66. The half pixel of tolerance
// keeps rounding from making bars: 541 x 961 stays whole.
glm::ivec4 GameWindow::view() const {
    const glm::ivec2 ds = drawableSize();
    if (!(aspect_ > 0.f) || ds.x <= 0 || ds.y <= 0) return {0, 0, ds.x, ds.y};
    int w = ds.x, h = ds.y;
    if (static_cast<float>(w) > h * aspect_ + 0.5f) w = std::max(1, static_cast<int>(std::lround(h * aspect_)));
    else if (static_cast<float>(w) < h * aspect_ - 0.5f) h = std::max(1, static_cast<int>(std::lround(w / aspect_)));
    return {(ds.x - w) / 2, (ds.y - h) / 2, w, h};
}

// Moves the origin to the view's corner. The upper bound is inclusive, so x can equal the view's
// width.
glm::vec2 GameWindow::ToView(glm::vec2 p) const {
    const glm::ivec4 v = view();
    return glm::clamp(p - glm::vec2(v.x, v.y), glm::vec2(0.f), glm::vec2(v.z, v.w));
}

glm::ivec2 GameWindow::windowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

// Mouse events come in window points with y down. With a 540 x 960 window on a 1080 x 1920
// drawable, (100, 50) becomes (200, 1820). A window without a size gets a scale of 1 instead of a
// division by zero.
glm::vec2 GameWindow::ToPixels(float wx, float wy) const {
    const glm::ivec2 ws = windowSize(), ds = drawableSize();
    const float sx = ws.x > 0 ? static_cast<float>(ds.x) / ws.x : 1.f;
    const float sy = ws.y > 0 ? static_cast<float>(ds.y) / ws.y : 1.f;
    return ToView({wx * sx, static_cast<float>(ds.y) - wy * sy});
}

// Adds to `r` without resetting it, so one result can collect a whole batch of events.
void GameWindow::Handle(const SDL_Event& e, Input& input, PumpResult& r) {
    using K = Input::EventKind;
    const glm::ivec2 ds = drawableSize();
    switch (e.type) {
        case SDL_QUIT: r.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
            r.focusLost = true;
            r.focusGained = false;
            break;
        case SDL_KEYDOWN:
            // Key repeats are left out, otherwise holding F1 would make the overlay flicker.
            if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) r.toggleOverlay = true;
            if (e.key.keysym.sym == SDLK_ESCAPE) r.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) r.resized = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                r.focusLost = true;
                r.focusGained = false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                r.focusGained = true;
                r.focusLost = false;
            }
            // The event carries no position, so the release goes where the input last had the
            // pointer. With the flags cleared, the real release that may follow is ignored.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouseDown_ || fingerDown_)) {
                input.Queue(K::Up, input.mousePosition());
                mouseDown_ = fingerDown_ = false;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
            mouseDown_ = true;
            input.Queue(K::Down, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Moves are passed on with no button held too, so the pointer position follows a
            // hovering mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
            input.Queue(K::Move, ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a press that was accepted there is nothing to release, for example after
            // focus loss has already ended it.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            input.Queue(K::Up, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        // Finger positions are 0..1 of the window, y down.
        case SDL_FINGERDOWN:
            if (fingerDown_ || mouseDown_) break;
            fingerDown_ = true;
            // This id means something only while fingerDown_ is set; it tells the pointer's finger
            // from others on the screen.
            finger_ = e.tfinger.fingerId;
            // Already a fraction of the window, so it is scaled straight to the drawable: (0.5,
            // 0.25) on 1080 x 1920 is (540, 1440).
            input.Queue(K::Down, ToView({e.tfinger.x * ds.x, (1.f - e.tfinger.y) * ds.y}));
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            input.Queue(K::Move, ToView({e.tfinger.x * ds.x, (1.f - e.tfinger.y) * ds.y}));
            break;
        case SDL_FINGERUP:
            // Lifting another finger changes nothing. Once the first one lifts, a finger still
            // resting on the screen does not take over; a new touch is needed.
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            fingerDown_ = false;
            input.Queue(K::Up, ToView({e.tfinger.x * ds.x, (1.f - e.tfinger.y) * ds.y}));
            break;
        default: break;
    }
}

GameWindow::PumpResult GameWindow::Pump(Input& input) {
    PumpResult r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, input, r);
    // Taken after the events, so a resize in this batch already counts. With an empty drawable the
    // input keeps its last screen size.
    const glm::ivec4 v = view();
    if (v.z > 0 && v.w > 0) input.SetScreenSize(v.z, v.w);
    return r;
}

void GameWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace platform::render
