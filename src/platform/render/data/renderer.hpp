#pragma once
// Renderers: a mesh with a material, drawn by the renderer back end.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/render/data/material.hpp"

namespace platform {

// The engine's primitive meshes; unit sized (box 1x1x1, cylinder diameter 1
// height 1 along y, sphere diameter 1, plane 1x1 in xz facing +y, quad 1x1 in
// xy facing -z), scaled by the transform. Anything else is a model file.
enum class MeshKind { None, Box, Cylinder, Sphere, Plane, Quad };

class Renderer : public Component {
public:
    Renderer() : sharedMaterial_(std::make_shared<Material>()) {}
    Renderer(const Renderer& o) : Component(o), sharedMaterial_(o.sharedMaterial_) {}

    // The shared material (the asset): do not edit through this.
    const MaterialPtr& sharedMaterial() const { return sharedMaterial_; }
    // This renderer's own instance, copied from the shared one on first use.
    Material& material() {
        if (!ownsInstance_) {
            sharedMaterial_ = std::make_shared<Material>(sharedMaterial_ ? *sharedMaterial_ : Material{});
            ownsInstance_ = true;
        }
        return *sharedMaterial_;
    }
    // Assigns a material (asset or instance) as it is, without copying.
    void SetMaterial(MaterialPtr m) {
        sharedMaterial_ = m ? std::move(m) : std::make_shared<Material>();
        ownsInstance_ = false;
    }
    void SetSharedMaterial(MaterialPtr m) { SetMaterial(std::move(m)); }
    bool hasInstance() const { return ownsInstance_; }

private:
    MaterialPtr sharedMaterial_;
    bool ownsInstance_ = false;
};

// Draws a primitive `mesh`, or, when `model` names a glTF file under assets/
// (models/*.glb), that model instead:
//  - `node` empty: every root node of the model's scene with its transform;
//  - `node` named: that node's mesh and its descendants, in this object's
//    space: the node's own transform and its ancestors' are left out, since
//    the object carries them (a template places each part of a model where
//    the model has it, and may move it on its own).
// Colours: a part's colour is its model material's base colour, mixed
// towards this renderer's material colour by the material's tint (extras.tint
// in the file); the renderer's alpha, transparency, emission and texture
// offset and scale apply to the whole model, and its mainTexture, when set,
// replaces the model's textures. An Animator on this object or above plays the
// model's clips.
class MeshRenderer : public Renderer {
    PLATFORM_COMPONENT(MeshRenderer)
    MeshKind mesh = MeshKind::Box;
    std::string model;  // asset path, e.g. "models/crate.glb"; empty: draw `mesh`
    std::string node;   // a node of the model; empty: the whole model
    bool castShadows = true;
};

}  // namespace platform
