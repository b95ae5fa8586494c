#pragma once
// Renderers: a mesh with a material, drawn by the renderer back end.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/render/data/material.hpp"

namespace platform {

// Generated meshes; unit sized (box 1x1x1, cylinder diameter 1 height 1 along
// y, plane 1x1 in xz facing +y, quad 1x1 in xy facing -z), scaled by the transform.
enum class MeshKind { None, Box, Cylinder, Sphere, Plane, Quad, Rider, Wheel, Note };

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

class MeshRenderer : public Renderer {
    PLATFORM_COMPONENT(MeshRenderer)
    MeshKind mesh = MeshKind::Box;
    bool castShadows = true;
};

}  // namespace platform
