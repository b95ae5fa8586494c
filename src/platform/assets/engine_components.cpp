// Field tables of the engine's own components (render data, UI image,
// physics, UI widgets) and of the types their fields use. Registered from
// ComponentRegistry::Get() itself rather than by static registrars, so that a
// program linking only this library still knows them.
//
// The Transform is not here: position, rotation and scale are keys of the
// object entry.
#include "platform/assets/component_registry.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/material.hpp"
#include "platform/render/data/particle_look.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/render/model/model.hpp"
#include "platform/ui/image.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace platform::assets::detail {

// Describes the engine's built-in components to the registry, so that scene files can name them
// and set their fields. Most fields use the generic macros, but model, node, clips and look have
// hand-written readers that also open the named file and report bad names while the scene loads.
// These readers go through ReadModel, a program-wide cache behind a mutex, except for look, which
// is parsed on every read. RegisterEngineComponents adds each table to the registry it is given,
// then calls the physics and UI functions declared here.
void RegisterPhysicsComponents(ComponentRegistry& r);  // engine_components_physics.cpp
void RegisterUiComponents(ComponentRegistry& r);       // engine_components_ui.cpp

namespace {

// Models named by renderers, read once per file version (path, size, time)
// for the whole program: a scene and its templates name the same few.
const render::Model* ReadModel(const std::filesystem::path& root, const std::string& path, std::string& error) {
    // One cached attempt, good or bad. A null model with a non-empty error records a failed load,
    // so a broken file named by many renderers is parsed once and reports the same error each
    // time.
    struct Entry {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        std::unique_ptr<render::Model> model;
        std::string error;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;
    // The error_code overloads don't throw on a missing file: they return fixed values (the
    // minimum time, and -1 as uintmax_t). A missing file therefore compares equal on the next
    // call, and the stored error is reused.
    std::error_code ec;
    const std::filesystem::path file = root / path;
    const auto time = std::filesystem::last_write_time(file, ec);
    const uintmax_t size = std::filesystem::file_size(file, ec);
    std::lock_guard lock(mutex);
    Entry& e = cache[file.string()];
    // Loads when the entry is new (no model, no error) or the file has changed. For example, a
    // model cached at 1000 bytes is read again once the file has 1200, even if its time is the
    // same.
    if ((!e.model && e.error.empty()) || e.time != time || e.size != size) {
        // Replacing the entry destroys the old model and clears the old error. Pointers returned
        // earlier for this file end here, so callers use the result at once and store only the
        // path.
        e = Entry{time, size, std::make_unique<render::Model>(), {}};
        if (!render::LoadModelFile(root, path, *e.model, e.error)) e.model.reset();
    }
    // The caller's string is written only on failure; on success it keeps what it held.
    if (!e.model) error = e.error;
    return e.model.get();
}

// The model a renderer field names, or null (errors reported).
const render::Model* ModelOf(const std::string& path, FieldReader& r) {
    if (path.empty()) return nullptr;
    std::string error;
    const render::Model* m = ReadModel(r.AssetsRoot(), path, error);
    if (!m) r.Error(error);
    return m;
}

// Clip names of an animator against the model it plays; `atClips`: the
// field being read is the animator's list (messages point at its entries).
void CheckClips(const render::Model& model, const Animator& a, FieldReader& r, bool atClips) {
    // Only reports: the list is left as it is, and each unknown clip gives its own error. An empty
    // list passes.
    for (size_t i = 0; i < a.clips.size(); ++i)
        if (model.FindClip(a.clips[i]) < 0) {
            const std::string message = "model " + model.path + " has no clip '" + a.clips[i] + "' (its clips: " + model.ClipNames() + ")";
            if (atClips) {
                // Has to be alive while Error runs, so that the message carries index i; it ends
                // with this block.
                FieldReader::IndexScope at(r, i);
                r.Error(message);
            } else {
                r.Error(message);
            }
        }
}

// The MeshRenderer with a model on the animator's object or below it.
const MeshRenderer* AnimatedRenderer(const Animator& a) {
    // Null when the search finds no renderer or the one it returns has no model. The clips then
    // have nothing to be compared with, and the caller skips the check.
    const MeshRenderer* mr = a.gameObject().GetComponentInChildren<MeshRenderer>(true);
    return mr && !mr->model.empty() ? mr : nullptr;
}

// Written by hand because the path must name a model that loads. The member is assigned only after
// the path check and the load succeed, so a bad value leaves the previous model in place. There is
// no remap, as a string holds no references.
FieldInfo ModelField() {
    FieldInfo f;
    f.name = "model";
    f.read = [](void* o, const Json& j, FieldReader& r) {
        std::string path;
        // The reader gathers errors from the whole file, so the count is compared with its value
        // before this read; testing it against zero would reject good fields after an earlier
        // mistake.
        const size_t before = r.ErrorCount();
        FieldCodec<std::string>::Read(j, path, r);
        if (r.ErrorCount() != before) return;
        auto& mr = *static_cast<MeshRenderer*>(o);
        if (path.empty()) {
            mr.model.clear();
            return;
        }
        if (!r.CheckAssetPath(path)) return;
        const render::Model* m = ModelOf(path, r);
        if (!m) return;
        mr.model = path;
        // The renderer and the animator may be read in either order, so both readers check clips.
        // Here the animator's list may already be filled; if it is still empty, the check passes
        // and ClipsField repeats it later. A clip error does not undo the new model.
        if (const auto* a = mr.gameObject().GetComponent<Animator>()) CheckClips(*m, *a, r, false);
    };
    return f;
}

// Depends on mr.model, so it must run after ModelField. An empty name is accepted without a model
// and clears the node.
FieldInfo NodeField() {
    FieldInfo f;
    f.name = "node";
    f.read = [](void* o, const Json& j, FieldReader& r) {
        std::string name;
        const size_t before = r.ErrorCount();
        FieldCodec<std::string>::Read(j, name, r);
        if (r.ErrorCount() != before) return;
        auto& mr = *static_cast<MeshRenderer*>(o);
        if (!name.empty() && mr.model.empty()) {
            r.Error("node '" + name + "' needs a model: set the renderer's model (models/....glb) too");
            return;
        }
        if (!name.empty()) {
            std::string error;
            // Usually answered from the cache, since ModelField has just loaded the same path. A
            // load error is not reported from here; the name is then stored unchecked.
            const render::Model* m = ReadModel(r.AssetsRoot(), mr.model, error);
            if (m && m->FindNode(name) < 0) {
                r.Error("model " + mr.model + " has no node '" + name + "' (its nodes: " + m->NodeNames() + ")");
                return;
            }
        }
        mr.node = name;
    };
    return f;
}

FieldInfo ClipsField() {
    FieldInfo f;
    f.name = "clips";
    f.read = [](void* o, const Json& j, FieldReader& r) {
        std::vector<std::string> clips;
        const size_t before = r.ErrorCount();
        FieldCodec<std::vector<std::string>>::Read(j, clips, r);
        if (r.ErrorCount() != before) return;
        auto& a = *static_cast<Animator*>(o);
        // Stored before the check because CheckClips reads a.clips. Unknown names are reported but
        // stay in the list.
        a.clips = std::move(clips);
        if (const MeshRenderer* mr = AnimatedRenderer(a)) {
            std::string error;
            if (const render::Model* m = ReadModel(r.AssetsRoot(), mr->model, error)) CheckClips(*m, a, r, true);
        }
    };
    return f;
}

// Parses the look file only to find its problems, each reported as its own error. The parsed look
// is dropped and the component keeps just the path.
FieldInfo LookField() {
    FieldInfo f;
    f.name = "look";
    f.read = [](void* o, const Json& j, FieldReader& r) {
        std::string path;
        const size_t before = r.ErrorCount();
        FieldCodec<std::string>::Read(j, path, r);
        if (r.ErrorCount() != before) return;
        if (!path.empty()) {
            if (!r.CheckAssetPath(path)) return;
            ParticleLook look;
            std::vector<std::string> problems;
            if (!LoadParticleLook(r.AssetsRoot(), path, look, problems)) {
                for (const std::string& p : problems) r.Error("particle look " + p);
                return;
            }
        }
        static_cast<ParticleSystem*>(o)->look = path;
    };
    return f;
}

}  // namespace

// Adds through r and not through the registrar macros, which call ComponentRegistry::Get(), the
// very function this runs from.
void RegisterEngineComponents(ComponentRegistry& r) {
    r.AddStruct(MakeStructType<Material>("Material", {
        PLATFORM_FIELD(Material, name),
        PLATFORM_FIELD(Material, color),
        PLATFORM_ASSET_FIELD(Material, mainTexture),
        PLATFORM_FIELD(Material, mainTextureOffset),
        PLATFORM_FIELD(Material, mainTextureScale),
        PLATFORM_FIELD(Material, transparent),
        PLATFORM_FIELD(Material, emission),
    }));
    r.AddEnum(typeid(MeshKind), MakeEnumInfo<MeshKind>("MeshKind", {
        {"None", MeshKind::None}, {"Box", MeshKind::Box}, {"Cylinder", MeshKind::Cylinder},
        {"Sphere", MeshKind::Sphere}, {"Plane", MeshKind::Plane}, {"Quad", MeshKind::Quad},
    }));
    // Table order decides, not file order: an entry written as {"node": "Wheel", "model":
    // "models/car.glb"} still sets model first, so the node can be looked up.
    r.AddComponent(MakeComponentType<MeshRenderer>("MeshRenderer", {
        PLATFORM_FIELD(MeshRenderer, mesh),
        ModelField(),  // before node: the node is looked up in it
        NodeField(),
        PLATFORM_FIELD(MeshRenderer, castShadows),
        // The shared material (a file is shared by every renderer naming it).
        PLATFORM_PROPERTY(MeshRenderer, material, &MeshRenderer::sharedMaterial, &MeshRenderer::SetMaterial),
    }));
    r.AddComponent(MakeComponentType<ParticleSystem>("ParticleSystem", {
        LookField(),
        PLATFORM_FIELD(ParticleSystem, color),
        PLATFORM_FIELD(ParticleSystem, lifetime),
        PLATFORM_FIELD(ParticleSystem, speed),
        PLATFORM_FIELD(ParticleSystem, size),
        PLATFORM_FIELD(ParticleSystem, burstOnAwake),
        PLATFORM_FIELD(ParticleSystem, loop),
        PLATFORM_FIELD(ParticleSystem, rate),
    }));
    r.AddComponent(MakeComponentType<Animator>("Animator", {
        PLATFORM_FIELD(Animator, flags),  // {"Walk": true, "Jump": false}
        ClipsField(),                     // ["Jump", "Walk"]
        PLATFORM_FIELD(Animator, blendTime),
    }));
    r.AddComponent(MakeComponentType<TextMesh>("TextMesh", {
        PLATFORM_FIELD(TextMesh, text),
        PLATFORM_FIELD(TextMesh, color),
        PLATFORM_FIELD(TextMesh, characterSize),
    }));
    r.AddComponent(MakeComponentType<Camera>("Camera", {
        PLATFORM_FIELD(Camera, fieldOfView),
        PLATFORM_FIELD(Camera, nearClip),
        PLATFORM_FIELD(Camera, farClip),
        PLATFORM_FIELD(Camera, backgroundColor),
    }));
    r.AddComponent(MakeComponentType<Light>("Light", {
        PLATFORM_FIELD(Light, color),
        PLATFORM_FIELD(Light, intensity),
        PLATFORM_FIELD(Light, ambient),
    }));
    // Files write "Image", without the ui namespace. The sprite path is checked under assets/, and
    // a failed check keeps the old sprite.
    r.AddComponent(MakeComponentType<ui::Image>("Image", {
        PLATFORM_ASSET_FIELD(ui::Image, sprite),
        PLATFORM_FIELD(ui::Image, color),
        PLATFORM_FIELD(ui::Image, fillAmount),
        PLATFORM_FIELD(ui::Image, raycastTarget),
    }));
    // Direct calls, so a linker taking this code from a static library must also bring in the
    // object files that define these two functions.
    RegisterPhysicsComponents(r);
    RegisterUiComponents(r);
}

}  // namespace platform::assets::detail
