#pragma once
// Themes: how a level looks (sky, track, light), so that each level looks its
// own without a material or scene of its own.
//
// The five named themes live in one file a designer tunes side by side:
//   data/themes.json: {"listOf": "Theme", "items": [{"name": "day", "sky": "#73b3f2", ...}, ...]}
// A level names one on its root object, and may change any part of it:
//   "components": {"LevelTheme": {"themes": "data/themes.json", "theme": "dusk", "light": "#ffd2a0"}}
//
// What each part sets when the level's copy wakes (Awake, before its first
// picture):
//   sky        every Camera of the level: backgroundColor (the horizon, the
//              fog and the sky's gradient follow from it)
//   track      every renderer of the level drawing the material named "track"
//              (materials/track.json): its own copy's colour; the texture
//              stays and is multiplied by it
//   trackEdge  the same for the material named "track_edge"
//   light, intensity, ambient
//              every active Light of the running scene (the game scene's one)
// A part left out (of the theme and of the level's changes) keeps what the
// scene and the material files say: a level without LevelTheme looks as the
// files alone make it. Colours are the files' colours ("#rrggbb",
// "#rrggbbaa", [r, g, b, a]) with every channel in 0..1; intensity 0..4,
// ambient 0..1. A theme name the list lacks, a list without the name and two
// themes of one name are scene errors (the game refuses the level;
// `tillrider check` lists them).
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"

namespace platform {
class GameObject;
}

// A colour or number a theme may leave unset.
struct ThemeColour {
    glm::vec4 value{1.f};
    bool set = false;
};
// `Max`: the largest value a file may give (checked when read).
template <int Max>
struct ThemeNumber {
    float value = 0.f;
    bool set = false;
};

// The parts of a look; what is not `set` is left as it is.
struct ThemeLook {
    ThemeColour sky;        // the main camera's background (horizon) colour
    ThemeColour track;      // the track's colour (multiplies its texture)
    ThemeColour trackEdge;  // the raised edges beside the track
    ThemeColour light;      // the sun's colour
    ThemeNumber<4> intensity;  // the sun's strength, 0..4 (1: the scene's today)
    ThemeNumber<1> ambient;    // 0..1 of the light that reaches faces turned away

    // `over`'s set parts on top of this look's.
    ThemeLook With(const ThemeLook& over) const;
};

// A named look in the themes list (data type "Theme").
struct Theme : ThemeLook {
    std::string name;  // what a level's LevelTheme.theme names
};

// Sets the look's set parts on `level` (its cameras and track renderers) and
// on every active light of the engine. Nothing else changes.
void ApplyThemeLook(const ThemeLook& look, platform::GameObject& level);

class LevelTheme : public platform::Component, public ThemeLook {
    PLATFORM_COMPONENT(LevelTheme)
    PLATFORM_ASSET_FIELDS_FRIEND(LevelTheme)

    // The named theme (none when `theme` is empty or not in `themes`) with
    // this component's own parts on top.
    ThemeLook Resolved() const;
    // The theme of `themes` named `name`; null when none is.
    static const Theme* Find(const std::vector<std::shared_ptr<Theme>>& themes, const std::string& name);

    void Awake() override;

    std::vector<std::shared_ptr<Theme>> themes;  // usually "data/themes.json"
    std::string theme;                           // a name of `themes`; empty: only this component's parts
};
