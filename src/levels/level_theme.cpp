/*
 * Reads theme parts from asset files, layers a level's own parts over the theme it names and
 * writes the result onto cameras, materials and lights. The field codecs mark a part as set once
 * its value has been read and found in range, and the later steps go by that mark. When a
 * LevelTheme wakes, Resolved finds the named theme and merges, then ApplyThemeLook writes the
 * outcome. A validator registered at start-up reports the names that Resolved would pass over in
 * silence.
 */
#include "levels/level_theme.hpp"

#include <cstdio>
#include <set>
#include <string>

#include "platform/assets/asset_error.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"

// Theme parts read like the files' colours and numbers, checked for range,
// and marked as set: a part a file leaves out stays unset.
namespace platform::assets {

// Leaves the target untouched on a bad value, so a refused colour stays unset. For [1.2, 0, 0, 1]
// the message names channel 0 and 1.2, and the loop stops at that first bad channel.
template <>
struct FieldCodec<ThemeColour> : PlainCodec<ThemeColour> {
    static void Read(const Json& j, ThemeColour& v, FieldReader& r) {
        glm::vec4 c = v.value;
        // Read returns nothing, so a grown error count is the sign that the plain codec has
        // already reported a fault; a second message would only repeat it.
        const size_t before = r.ErrorCount();
        FieldCodec<glm::vec4>::Read(j, c, r);
        if (r.ErrorCount() != before) return;
        for (int i = 0; i < 4; ++i) {
            // Asked as "inside the range" so that a NaN, which fails both comparisons, is refused
            // too.
            if (c[i] >= 0.f && c[i] <= 1.f) continue;
            char buf[160];
            std::snprintf(buf, sizeof buf, "colour channel %d is %g; every channel of [r, g, b, a] is 0 to 1 (or write \"#rrggbb\")",
                          i, static_cast<double>(c[i]));
            r.Error(buf);
            return;
        }
        v = {c, true};
    }
};

// The limit is part of the type: ThemeNumber<4> takes 4 and refuses 4.5 with "expected a number
// from 0 to 4, got 4.5".
template <int Max>
struct FieldCodec<ThemeNumber<Max>> : PlainCodec<ThemeNumber<Max>> {
    static void Read(const Json& j, ThemeNumber<Max>& v, FieldReader& r) {
        float x = v.value;
        const size_t before = r.ErrorCount();
        FieldCodec<float>::Read(j, x, r);
        if (r.ErrorCount() != before) return;
        if (!(x >= 0.f && x <= static_cast<float>(Max))) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "expected a number from 0 to %d, got %g", Max, static_cast<double>(x));
            r.Error(buf);
            return;
        }
        v = {x, true};
    }
};

}  // namespace platform::assets

namespace {

// Copies value and mark together, so the result still counts as set in a later merge.
template <class T>
void Over(T& under, const T& over) {
    if (over.set) under = over;
}

void TintRenderers(platform::GameObject& level, const char* materialName, const ThemeColour& colour) {
    if (!colour.set) return;
    std::vector<platform::Renderer*> renderers;
    level.GetComponentsInChildren(renderers, true);
    // The name is tested on the shared material but the colour goes to the renderer's own copy, so
    // other users of that material keep theirs.
    for (platform::Renderer* r : renderers)
        if (r->sharedMaterial() && r->sharedMaterial()->name == materialName) r->material().color = colour.value;
}

}  // namespace

// Neither input changes. With sky and light set here and only light set in `over`, the result has
// this sky and the other light.
ThemeLook ThemeLook::With(const ThemeLook& over) const {
    ThemeLook out = *this;
    Over(out.sky, over.sky);
    Over(out.track, over.track);
    Over(out.trackEdge, over.trackEdge);
    Over(out.light, over.light);
    Over(out.intensity, over.intensity);
    Over(out.ambient, over.ambient);
    return out;
}

void ApplyThemeLook(const ThemeLook& look, platform::GameObject& level) {
    if (look.sky.set) {
        std::vector<platform::Camera*> cameras;
        level.GetComponentsInChildren(cameras, true);
        for (platform::Camera* c : cameras) c->backgroundColor = look.sky.value;
    }
    TintRenderers(level, "track", look.track);
    TintRenderers(level, "track_edge", look.trackEdge);
    if (look.light.set || look.intensity.set || look.ambient.set) {
        // Lights are searched through the engine, not below `level`, because the light belongs to
        // the scene around it.
        for (platform::Light* l : level.engine().FindObjectsOfType<platform::Light>()) {
            if (look.light.set) l->color = look.light.value;
            if (look.intensity.set) l->intensity = look.intensity.value;
            if (look.ambient.set) l->ambient = look.ambient.value;
        }
    }
}

// The first match wins and empty entries are passed over. The list keeps ownership, so the pointer
// is good only while the list holds that theme.
const Theme* LevelTheme::Find(const std::vector<std::shared_ptr<Theme>>& list, const std::string& name) {
    for (const auto& t : list)
        if (t && t->name == name) return t.get();
    return nullptr;
}

// A name that is not found gives the same result as no name: the component's own parts alone.
ThemeLook LevelTheme::Resolved() const {
    const ThemeLook& own = *this;
    const Theme* named = theme.empty() ? nullptr : Find(themes, theme);
    return named ? static_cast<const ThemeLook&>(*named).With(own) : ThemeLook{}.With(own);
}

void LevelTheme::Awake() { ApplyThemeLook(Resolved(), gameObject()); }

namespace {

// Gives "'day', 'dusk'" for an error message, or "none" when no entry holds a theme.
std::string ThemeNames(const std::vector<std::shared_ptr<Theme>>& list) {
    std::string names;
    for (const auto& t : list)
        if (t) names += (names.empty() ? "'" : ", '") + t->name + "'";
    return names.empty() ? "none" : names;
}

// The names a level gives must be in its list, and a list's names must tell
// its themes apart: a mistyped name would otherwise show the default look
// without a word.
void CheckThemes(const std::string& file, const std::vector<platform::GameObject*>& objects,
                 std::vector<platform::assets::AssetError>& out) {
    for (platform::GameObject* go : objects) {
        for (LevelTheme* lt : go->GetComponents<LevelTheme>()) {
            auto add = [&](const char* field, std::string message) {
                out.push_back({file, "", platform::assets::ObjectPath(go), field, std::move(message)});
            };
            // Kept per component, so two levels using the same list do not count as duplicates of
            // each other.
            std::set<std::string> seen;
            for (const auto& t : lt->themes) {
                if (!t) continue;
                // A nameless theme is not added to `seen`, so two of them are reported as nameless
                // and not as sharing a name.
                if (t->name.empty()) add("LevelTheme.themes", "a theme has no name; give each theme a \"name\"");
                else if (!seen.insert(t->name).second)
                    add("LevelTheme.themes", "two themes are named '" + t->name + "'; give each theme its own name");
            }
            if (lt->theme.empty()) continue;
            // An empty list gets its own message, since the cure is to set the list and not to
            // correct the name.
            if (lt->themes.empty())
                add("LevelTheme.theme", "names theme '" + lt->theme +
                                            "' but the themes list is empty; set \"themes\": \"data/themes.json\"");
            else if (!LevelTheme::Find(lt->themes, lt->theme))
                add("LevelTheme.theme",
                    "no theme named '" + lt->theme + "' in the themes list (its themes: " + ThemeNames(lt->themes) + ")");
        }
    }
}

// The comma expression gives the constant a value, so that its initialisation runs the
// registration.
const bool kThemeChecksRegistered = (platform::assets::AddSceneValidator(CheckThemes), true);

}  // namespace

// A part added to ThemeLook needs an entry here and in the LevelTheme list below, a line in With
// and a use in ApplyThemeLook.
PLATFORM_REGISTER_DATA(Theme, PLATFORM_FIELD(Theme, name), PLATFORM_FIELD(Theme, sky), PLATFORM_FIELD(Theme, track),
                       PLATFORM_FIELD(Theme, trackEdge), PLATFORM_FIELD(Theme, light), PLATFORM_FIELD(Theme, intensity),
                       PLATFORM_FIELD(Theme, ambient));

PLATFORM_REGISTER_COMPONENT(LevelTheme, PLATFORM_FIELD(LevelTheme, themes), PLATFORM_FIELD(LevelTheme, theme),
                            PLATFORM_FIELD(LevelTheme, sky), PLATFORM_FIELD(LevelTheme, track),
                            PLATFORM_FIELD(LevelTheme, trackEdge), PLATFORM_FIELD(LevelTheme, light),
                            PLATFORM_FIELD(LevelTheme, intensity), PLATFORM_FIELD(LevelTheme, ambient));
