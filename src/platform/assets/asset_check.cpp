/*
 * Checks asset files by loading them into a scratch engine and gathering the reported problems in
 * one CheckReport. CheckAssets turns its arguments into a sorted set of paths relative to the
 * root, KindOf sorts each by path or content, and a switch counts it and hands it to the matching
 * loader. One asset library serves the whole run, so a file may already have been loaded, and its
 * problems listed, through another that uses it. Repeated problems are dropped at the end, and
 * Summary puts counts and problems into one line.
 */
#include "platform/assets/asset_check.hpp"

#include <algorithm>
#include <set>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/assets/placement.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/audio/cue_table.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/data/particle_look.hpp"
#include "platform/render/model/model.hpp"

namespace platform::assets {

namespace fs = std::filesystem;

namespace {

enum class Kind { Template, Scene, Material, SceneList, Data, Model, Look, Sound, CueTable, Preset, Skip };

// Zero takes the plural: "0 files", "1 file", "2 files".
std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

Kind KindOf(const fs::path& root, const std::string& path) {
    // For a path without a slash, find gives npos and the whole name is taken, so a file at the
    // top matches no folder.
    const std::string first = path.substr(0, path.find('/'));
    if (path == "scenes.json") return Kind::SceneList;
    if (path == audio::kCueTablePath) return Kind::CueTable;
    if (first == "sounds") return Kind::Sound;
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".glb" || ext == ".gltf") return Kind::Model;
    if (first == "fx") return Kind::Look;
    if (first == "templates" || first == "levels") return Kind::Template;
    if (first == "scenes") return Kind::Scene;
    if (first == "materials") return Kind::Material;
    if (first == "data") return Kind::Data;
    if (first == "placements") return Kind::Preset;
    // Reached only when the path settles nothing, so just these files are opened to be sorted.
    // "objects" is asked first and wins when a document has both keys.
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(root, path, doc, f) || !doc.is_object()) return Kind::Skip;
    if (doc.contains("objects")) return Kind::Scene;
    if (doc.contains("scenes")) return Kind::SceneList;
    return Kind::Skip;
}

// A command-line path as an asset path, or an error.
bool ToAssetPath(const fs::path& root, const std::string& arg, std::string& out, std::string& why) {
    std::error_code ec;
    const fs::path onDisk(arg);
    // A relative path found both on disk and under the root is read as an asset path.
    // "assets/levels/a.json", given from the folder above assets/, exists only on disk and becomes
    // "levels/a.json".
    if (fs::exists(onDisk, ec) && (onDisk.is_absolute() || !fs::exists(root / arg, ec))) {
        // Both sides are made canonical because lexically_relative compares text alone; links or
        // ".." parts would otherwise make an inside path look like an outside one.
        const fs::path r = fs::weakly_canonical(root, ec), p = fs::weakly_canonical(onDisk, ec);
        const fs::path rel = p.lexically_relative(r);
        // Empty means that no relative path exists, as between two drives. Comparing the first
        // path element, not the first characters, keeps a name such as "..a" inside.
        if (rel.empty() || *rel.begin() == "..") {
            why = "\"" + arg + "\" is outside assets/ (" + r.string() + ")";
            return false;
        }
        // The root itself becomes the empty string, which CollectJson takes as the whole tree.
        out = rel == "." ? std::string() : rel.generic_string();
        return true;
    }
    if (std::string w = CheckAssetPathSyntax(arg); !w.empty()) {
        why = "\"" + arg + "\": " + w;
        return false;
    }
    if (!fs::exists(root / arg, ec)) {
        why = "\"" + arg + "\": no such file or folder under " + root.string();
        return false;
    }
    out = NormalAssetPath(arg);
    return true;
}

void CollectJson(const fs::path& root, const std::string& rel, std::set<std::string>& out) {
    std::error_code ec;
    const fs::path p = rel.empty() ? root : root / rel;
    // A file named directly is taken whatever its extension; the filter below applies to folder
    // walks only.
    if (fs::is_regular_file(p, ec)) {
        out.insert(rel);
        return;
    }
    for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path ext = it->path().extension();
        // Everything under sounds/: a file there that is no sound is a problem.
        const bool sound = it->path().lexically_relative(root).generic_string().rfind("sounds/", 0) == 0;
        // Stored relative to the root with forward slashes, the form that KindOf and the "levels/"
        // test compare against.
        if (it->is_regular_file(ec) && (sound || ext == ".json" || ext == ".glb" || ext == ".gltf"))
            out.insert(it->path().lexically_relative(root).generic_string());
    }
}

// Messages of the model and look readers start with the file, as the report's own do.
std::string StripFile(const std::string& message, const std::string& file) {
    const std::string prefix = file + ": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

// The first four kinds are shown even at zero, the later ones only when present. Skipped files are
// not part of files(), so they follow outside the brackets.
std::string CheckReport::Summary() const {
    std::string s = "assets: " + Plural(files(), "file", "files") + " checked (" +
                    Plural(templates, "template", "templates") + ", " + Plural(scenes, "scene", "scenes") + ", " +
                    Plural(materials, "material", "materials") + ", " + Plural(sceneLists, "scene list", "scene lists") +
                    (data ? ", " + Plural(data, "data file", "data files") : std::string()) +
                    (models ? ", " + Plural(models, "model", "models") : std::string()) +
                    (looks ? ", " + Plural(looks, "particle look", "particle looks") : std::string()) +
                    (sounds ? ", " + Plural(sounds, "sound", "sounds") : std::string()) +
                    (cueTables ? ", " + Plural(cueTables, "cue table", "cue tables") : std::string()) +
                    (presets ? ", " + Plural(presets, "placement preset", "placement presets") : std::string()) + ")";
    if (skipped) s += ", " + Plural(skipped, "other JSON file", "other JSON files") + " skipped";
    if (errors.empty()) return s + ", no problems";
    // Counts distinct files: three problems, two of them in one file, read "3 problems in 2
    // files".
    std::set<std::string> files;
    for (const auto& e : errors) files.insert(e.file);
    return s + ", " + Plural(errors.size(), "problem", "problems") + " in " + Plural(files.size(), "file", "files");
}

CheckReport CheckAssets(const fs::path& root, const std::vector<std::string>& paths) {
    CheckReport report;
    // Registry problems belong to no asset, so they are listed under "(program)".
    for (const std::string& p : ComponentRegistry::Get().problems())
        report.errors.push_back({"(program)", "", "", "", "component registry: " + p});

    // A set, so a file reached both by name and through its folder is checked once, and the order
    // does not depend on the arguments.
    std::set<std::string> files;
    if (paths.empty()) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            report.errors.push_back({root.string(), "", "", "", "the assets folder does not exist"});
            return report;
        }
        CollectJson(root, "", files);
    }
    for (const std::string& arg : paths) {
        std::string rel, why;
        // A bad argument becomes a problem in the report and the remaining ones are still checked.
        if (!ToAssetPath(root, arg, rel, why)) report.errors.push_back({arg, "", "", "", why});
        else CollectJson(root, rel, files);
    }

    Engine engine;
    AssetLibrary& lib = engine.GetModule<AssetLibrary>();
    // Must come before the loop, since the library's loads below take paths relative to this root.
    lib.SetRoot(root);
    for (const std::string& file : files) {
        std::string why;
        // Tells whether a loader has listed problems of its own; `why` is added only when it has
        // not, so that a failure is neither lost nor told twice.
        const size_t before = report.errors.size();
        switch (KindOf(root, file)) {
            case Kind::Template:
                ++report.templates;
                // Inside this if and its else, `root` is the loaded object and hides the folder
                // parameter.
                if (GameObject* root = lib.LoadTemplate(file, report.errors, why)) {
                    if (file.rfind("levels/", 0) == 0) ValidateLevelTemplate(file, *root, report.errors);
                } else if (report.errors.size() == before &&
                           why.find("listed where it was first loaded") == std::string::npos) {
                    report.errors.push_back({file, "", "", "", why});
                }
                break;
            case Kind::Material:
                ++report.materials;
                if (!lib.LoadMaterial(file, report.errors, why) && report.errors.size() == before &&
                    why.find("listed where it was first loaded") == std::string::npos)
                    report.errors.push_back({file, "", "", "", why});
                break;
            case Kind::Scene:
                ++report.scenes;
                ValidateSceneFile(engine, file, report.errors);
                break;
            case Kind::SceneList:
                ++report.sceneLists;
                LoadSceneList(engine, file, report.errors);
                break;
            case Kind::Data:
                ++report.data;
                if (!lib.LoadData(file, report.errors, why) && report.errors.size() == before &&
                    why.find("listed where it was first loaded") == std::string::npos)
                    report.errors.push_back({file, "", "", "", why});
                break;
            case Kind::Model: {
                ++report.models;
                // Loaded only for the errors; the model is dropped at the end of the case.
                render::Model model;
                if (!render::LoadModelFile(root, file, model, why)) report.errors.push_back({file, "", "", "", StripFile(why, file)});
                break;
            }
            case Kind::Look: {
                ++report.looks;
                ParticleLook look;
                std::vector<std::string> problems;
                if (!LoadParticleLook(root, file, look, problems))
                    for (const std::string& p : problems) report.errors.push_back({file, "", "", "", StripFile(p, file)});
                break;
            }
            case Kind::Sound:
            case Kind::CueTable: {
                std::vector<audio::TableProblem> problems;
                // Asking again is cheap: for these two kinds the path alone decides and no file is
                // opened.
                if (KindOf(root, file) == Kind::CueTable) {
                    ++report.cueTables;
                    audio::CueTable table;
                    std::vector<audio::SoundData> bank;
                    audio::LoadCueTable(root, file, table, bank, problems);
                } else {
                    ++report.sounds;
                    audio::CheckSoundFile(root, file, problems);
                }
                // Uses the file that the problem names, which need not be the one being checked.
                for (const auto& p : problems) report.errors.push_back({p.file, "", "", p.field, p.message});
                break;
            }
            case Kind::Preset: {
                ++report.presets;
                Json doc;
                ParseFailure f;
                std::vector<PlacementProblem> problems;
                // An unreadable preset gives one parse error and skips CheckPreset, which leaves
                // `problems` empty for the loop below.
                if (!ReadAssetJson(root, file, doc, f)) report.errors.push_back({file, f.path, "", "", f.message});
                else CheckPreset(doc, problems);
                for (const PlacementProblem& p : problems) report.errors.push_back({file, p.path, "", "", p.message});
                break;
            }
            case Kind::Skip: ++report.skipped; break;
        }
    }
    // The same level is often checked alone and again through the scene that lists it.
    std::set<std::string> seen;
    // Two problems are the same when their full text is. `seen` is captured by reference because
    // the algorithm may copy the predicate, and the copies must share one set.
    std::erase_if(report.errors, [&seen](const AssetError& e) { return !seen.insert(e.ToString()).second; });
    return report;
}

}  // namespace platform::assets
