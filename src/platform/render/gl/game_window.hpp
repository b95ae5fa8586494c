#pragma once
// GameWindow: the SDL window with its OpenGL 3.3 core context, and the
// translation of SDL mouse, touch and window events into platform::Input.
//
// Pointer: the left mouse button and the first finger down are the one
// pointer (button 0); positions are drawable pixels with the origin at the
// bottom left, y up. A second finger is ignored until the first lifts. SDL's
// synthetic mouse-from-touch events are switched off so a touch counts once.
// Losing focus while pressed releases the pointer, so it never sticks down.
//
// The game sees a portrait screen: the view is the largest rectangle of the
// window's drawable with the options' aspect (9:16 by default), centred, with
// bars beside or above it when the window is resized to another shape. The
// screen size and pointer positions are the view's (positions outside it are
// clamped to its edge).
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <string>

namespace platform {
class Input;
}

namespace platform::render {

struct WindowOptions {
    std::string title = "Game";  // the program names its window
    int width = 540, height = 960;  // window size (points); the drawable may be larger on HiDPI
    bool resizable = true;
    bool hidden = false;            // offscreen work (shots, tests)
    int samples = 4;                // multisampling of the window's framebuffer; 0 = none
    bool vsync = true;
    float aspect = 9.f / 16.f;      // width / height of the game's view; 0: the whole window
    bool highDpi = true;            // drawable at the display's pixel density; false: one pixel a point
};

enum class OpenResult { Ok, NoDisplay, Failed };

class GameWindow {
public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // NoDisplay: no video device to show a window on (headless machine);
    // Failed: a display exists but the window or context could not be made.
    // `error` says which and why.
    OpenResult Open(const WindowOptions& o, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    struct PumpResult {
        bool quit = false;          // the window was closed (or Escape on desktop)
        bool toggleOverlay = false; // F1 pressed
        bool resized = false;
        bool focusLost = false;     // the window lost the input focus or was hidden (minimised)
        bool focusGained = false;   // and got it back (the later of the two counts when both come)
    };
    // Reads every pending SDL event; pointer events go to `input` and the
    // screen size follows the drawable size.
    PumpResult Pump(Input& input);
    // Handles one event (Pump calls it; tests may feed events directly).
    void Handle(const SDL_Event& e, Input& input, PumpResult& r);
    void Swap();

    glm::ivec2 drawableSize() const;
    // The game's view in drawable pixels: x, y (bottom left), width, height.
    glm::ivec4 view() const;
    glm::ivec2 windowSize() const;
    SDL_Window* sdl() const { return window_; }
    const char* videoDriver() const { return SDL_GetCurrentVideoDriver(); }

private:
    glm::vec2 ToPixels(float windowX, float windowY) const;
    glm::vec2 ToView(glm::vec2 drawablePixels) const;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    float aspect_ = 9.f / 16.f;
    bool sdlStarted_ = false;
    bool mouseDown_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

// True when SDL would have to fall back to an invisible video driver: no
// display to show a window on. An explicit SDL_VIDEODRIVER counts as a display
// (the caller asked for that driver, e.g. offscreen for tests).
bool NoDisplayAvailable(std::string& why);

}  // namespace platform::render
