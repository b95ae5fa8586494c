#pragma once
// GLSL bodies (the "#version" line is added by ShaderProgram::Build).
namespace platform::render::shaders {

// Lit meshes, instanced: per instance a model matrix, a colour, the texture
// offset and scale, and the emission.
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
layout(location = 10) in vec4 iParams; // emission, -, -, -
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vPaint;
out float vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUV = aUV * iUV.zw + iUV.xy;
    vColor = iColor;
    vPaint = aPaint;
    vEmission = iParams.x;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vPaint;
in float vEmission;
uniform sampler2D uTex;
uniform vec3 uLightDir;    // direction the light travels (unit)
uniform vec3 uLightColor;  // colour times intensity
uniform float uAmbient;    // share of light reaching faces turned away
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;         // start, 1 / (end - start)
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUV) * vColor;
    base.rgb = mix(base.rgb, vPaint.rgb, vPaint.a);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // Wrapped diffuse: the terminator is soft and no face goes flat black.
    float ndl = dot(n, -uLightDir);
    float diffuse = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
    vec3 hemi = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 light = hemi * uAmbient + uLightColor * (1.0 - uAmbient) * diffuse;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    float spec = pow(max(dot(n, h), 0.0), 32.0) * 0.22 * step(0.0, ndl);
    vec3 lit = base.rgb * light + uLightColor * spec;
    vec3 c = mix(lit, base.rgb, vEmission);
    float fog = clamp((distance(uCamPos, vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * fog), base.a);
}
)";

// Sky: a full-screen triangle; the gradient follows the view direction.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(smoothstep(0.0, 0.75, d.y), 0.8))
                        : mix(uHorizon, uGround, smoothstep(0.0, 0.25, -d.y));
    float sun = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (pow(sun, 64.0) * 0.6 + pow(sun, 6.0) * 0.12);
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
    // Flakes are oblong, like little notes.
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
