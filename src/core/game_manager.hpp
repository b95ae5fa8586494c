#pragma once
// GameManager<T>: the game-state base of the game's manager (T is always
// EX_GameManager). It holds the STATE, formats money for display, clamps
// angles and normalises the pointer position.
//
// Virtual slots, in order: Start (before the first frame), Update (per
// frame), Perfect, Win, Lose. Start, Win and Lose carry out the common part of
// a level's start and end (screens, level catalogue); their bodies live in
// level_outcome.cpp behind the hooks of level_outcome.hpp, so this header
// needs neither the screens nor the catalogue.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "core/game_state.hpp"
#include "core/level_outcome.hpp"
#include "core/pretty_currency.hpp"
#include "core/singleton.hpp"

template <class T>
class GameManager : public Singleton<T> {
public:
    using STATE = GameState;

    STATE state = STATE::Pause;
    // Magnitude suffixes of prettyCurrency, index = thousands group. Read-only
    // and the same for every manager, so class-wide rather than per object.
    static constexpr std::array<std::string_view, 4> suffixes = kCurrencySuffixes;

    void Start() override { level_outcome::BaseStart(); }
    void Update() override {}
    virtual void Perfect() {}
    virtual void Win() { level_outcome::BaseWin(state); }
    virtual void Lose() { level_outcome::BaseLose(state); }

    // Short money text: 1500 -> "1.5K". `prefix` takes no part in the result
    // (callers pass "$"; the text never carries it).
    static std::string prettyCurrency(int64_t cash, std::string_view prefix = {}) {
        (void)prefix;
        return PrettyCurrency(cash);
    }
    // Angle in [0, 360) kept between min and max (degrees; see ClampAngleDegrees).
    static float ClampAngle(float angle, float min, float max) { return ClampAngleDegrees(angle, min, max); }
    // Pointer position divided by the screen size in pixels: (0.5, 0.5) is
    // the middle of the screen. (0, 0) when no engine runs.
    static glm::vec2 GetMousePosition() {
        platform::Engine* e = platform::Engine::Current();
        if (!e) return glm::vec2(0.f);
        return NormalisedPointer(e->input().mousePosition(), e->input().screenWidth(), e->input().screenHeight());
    }
};
