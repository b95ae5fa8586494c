#pragma once
// GLSL bodies (the "#version" line is added by ShaderProgram::Build).
namespace platform::render::shaders {

// Lit meshes, instanced: per instance a model matrix (with the emission
// packed in, gpu_mesh.hpp), a colour, the texture offset and scale.
// One directional light, soft (wrapped) diffuse and a sky/ground hemisphere
// for the ambient share; no specular (a per-vertex highlight on boxes only
// blotches their corners).
// Lighting is computed per vertex (faces are flat: the same result for
// diffuse) so the per-pixel work is a texture read, a multiply and the fog,
// which keeps a full-screen track cheap on software rasterisers.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aPaint;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUV;      // offset.xy, scale.zw
uniform mat4 uViewProj;
uniform vec3 uLightDir;    // direction the light travels (unit)
uniform vec3 uLightColor;  // colour times intensity
uniform float uAmbient;    // share of light reaching faces turned away
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
#ifdef TEXTURED
out vec2 vUV;
#endif
out vec4 vMul;   // texture multiplier (material colour, light) and alpha
out vec3 vAdd;   // the vertex's own paint (lit), also under the texture
out float vDepth; // distance along the view direction (fog), linear across a triangle
void main() {
    mat4 model = mat4(vec4(iModel0.xyz, 0.0), iModel1, iModel2, iModel3);  // iModel0.w is the emission
    vec4 world = model * vec4(aPos, 1.0);
    // The model's own 3x3 turns the normals: exact for the axis-aligned
    // normals of boxes and for scalings equal across a surface (cylinder
    // sides, spheres), slightly off only for unevenly stretched round things.
    vec3 n = normalize(mat3(model) * aNormal);
    float ndl = dot(n, -uLightDir);
    float diffuse = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);  // wrapped: a soft terminator
    vec3 hemi = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 light = hemi * uAmbient + uLightColor * (1.0 - uAmbient) * diffuse;
    vDepth = dot(world.xyz - uCamPos, uCamForward);
    float emission = iModel0.w;
    light = mix(light, vec3(1.0), emission);
    vMul = vec4(iColor.rgb * (1.0 - aPaint.a) * light, iColor.a);
    vAdd = aPaint.rgb * aPaint.a * light;
#ifdef TEXTURED
    vUV = aUV * iUV.zw + iUV.xy;
#endif
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
#ifdef TEXTURED
in vec2 vUV;
#endif
in vec4 vMul;
in vec3 vAdd;
in float vDepth;
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform vec2 uFog;         // start, 1 / (end - start)
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 t = texture(uTex, vUV);
#else
    vec4 t = vec4(1.0);  // untextured: no sampling at all
#endif
    vec3 c = t.rgb * (vMul.rgb + vAdd);
    float fog = clamp((vDepth - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * fog), t.a * vMul.a);
}
)";

// Sky: a full-screen triangle; the gradient follows the view direction,
// which is linear across the screen, so it is built in the vertex shader.
inline constexpr const char* kSkyVertex = R"(
uniform vec3 uForward;
uniform vec3 uRight;  // camera right times tan(half horizontal field of view)
uniform vec3 uUp;     // camera up times tan(half vertical field of view)
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vDir = uForward + uRight * p.x + uUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn after the opaques, where nothing is
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(smoothstep(0.0, 0.75, d.y)))
                        : mix(uHorizon, uGround, smoothstep(0.0, 0.25, -d.y));
    float sun = max(dot(d, uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColor * (s16 * s16 * s16 * s16 * 0.6 + s4 * s2 * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

// Textured, coloured quads: 3D text labels (viewProj) and the UI (pixels).
// Single-channel glyph textures are swizzled to (1, 1, 1, r) at upload.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// Particles: camera-facing quads, instanced; the shape is drawn in the fragment shader.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;   // -0.5..0.5
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iParams;   // angle, shape, age fraction, -
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vLocal;
out vec4 vColor;
flat out int vShape;
void main() {
    float c = cos(iParams.x), s = sin(iParams.x);
    int shape = int(iParams.y + 0.5);
    // Flakes are oblong, like scraps of paper.
    vec2 stretch = shape == 1 ? vec2(1.0, 0.55) : vec2(1.0);
    vec2 q = vec2(c * aCorner.x * stretch.x - s * aCorner.y * stretch.y, s * aCorner.x * stretch.x + c * aCorner.y * stretch.y);
    vec3 world = iPosSize.xyz + (uCamRight * q.x + uCamUp * q.y) * iPosSize.w;
    vLocal = aCorner * 2.0;
    float fade = 1.0 - smoothstep(0.7, 1.0, iParams.z);
    vColor = vec4(iColor.rgb, iColor.a * fade);
    vShape = shape;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vLocal;
in vec4 vColor;
flat in int vShape;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a;
    vec3 c = vColor.rgb;
    if (vShape == 0) {            // soft puff
        a = exp(-r * r * 3.0);
    } else if (vShape == 1) {     // flake: a small rectangle with a lighter middle
        vec2 e = abs(vLocal);
        a = step(max(e.x, e.y), 0.98);
        c *= 0.85 + 0.3 * (1.0 - e.x);
    } else if (vShape == 2) {     // diamond with a bright facet
        float d = abs(vLocal.x) + abs(vLocal.y);
        a = 1.0 - smoothstep(0.9, 1.0, d);
        c *= vLocal.x + vLocal.y > 0.0 ? 1.25 : 0.85;
    } else {                      // sparkle: a four-pointed star with a hot core
        vec2 e = abs(vLocal);
        float star = max(1.0 - e.x * 6.0 - e.y, 1.0 - e.y * 6.0 - e.x);
        a = clamp(max(star, 1.0 - r * 2.2), 0.0, 1.0);
        c = mix(c, vec3(1.0), clamp(1.0 - r * 3.0, 0.0, 1.0));
    }
    a *= vColor.a;
    if (a < 0.01) discard;
    fragColor = vec4(c, a);
}
)";

}  // namespace platform::render::shaders
