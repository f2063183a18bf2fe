// The renderer. Sections: shaders; GPU uploads; gathering and batching; the 3-D pass;
// the 2-D pass; screenshots.
#include "platform/render/Renderer.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/Texture.hpp"
#include "platform/render/UiRenderer.hpp"
#include "platform/render/Window.hpp"
#include "platform/render/detail/GlContext.hpp"
#include "platform/render/detail/UiQueue.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace vel {

// ---- Shaders -------------------------------------------------------------------------
// Written once for both GLSL 3.30 core and GLSL ES 3.00: only the #version line differs.
namespace {

// Attributes 0 to 2 come from the mesh's vertex buffer, 3 to 7 from the instance buffer; the
// matrix takes four slots because one attribute holds at most a vec4. SkyColor and its uniforms
// are not declared here, so this text links only together with kSkyCommon. The bend acts in view
// space, after the true position is saved: with uCurve.y at 0.001, a vertex 50 units ahead drops
// by 0.001 * 50 * 50 = 2.5 units.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uCurve;  // x: sideways, y: downward strength, z: 1 when bending
uniform vec3 uEye;
uniform vec3 uLightDir;  // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vLightFront;  // light on the front face and on the back face of the surface
out vec3 vLightBack;
out vec2 vUv;
out vec4 vTint;
out vec3 vViewPos;  // before bending: fog follows the true distance
out vec3 vFogColor;  // the sky behind this vertex: what the fog fades it into
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 worldPos = model * vec4(aPosition, 1.0);
    // Per vertex: the haze changes slowly across the view, and the software renderer
    // pays for every instruction of the pixel stage.
    vFogColor = SkyColor(worldPos.xyz - uEye, false);
    vec4 viewPos = uView * worldPos;
    vViewPos = viewPos.xyz;
    if (uCurve.z > 0.5) {
        // The world falls away with the square of the distance ahead.
        float d = max(viewPos.z, 0.0);
        viewPos.x += uCurve.x * d * d;
        viewPos.y -= uCurve.y * d * d;
    }
    gl_Position = uProjection * viewPos;
    // Cofactor matrix: the normal matrix up to scale, right for non-uniform scale too.
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    // Lit per vertex: the low-poly faces are flat, so this is the same light as per
    // pixel on them, at a fraction of the software renderer's cost.
    vec3 n = normalize(cof * aNormal);
    vLightFront = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) +
                  uLightColor * max(dot(n, -uLightDir), 0.0);
    vLightBack = mix(uAmbientGround, uAmbientSky, -n.y * 0.5 + 0.5) +
                 uLightColor * max(dot(-n, -uLightDir), 0.0);
    vUv = aUv;
    vTint = aTint;
}
)";

// The sky's colour in a world direction; RenderSettings::SkyColor computes the same.
const char* kSkyCommon = R"(
precision highp float;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec4 uHaze;  // colour, band height
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uSun;  // cosine of the disc radius, glow strength
vec3 SkyColor(vec3 d, bool disc) {
    d = normalize(d);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 c = mix(uSkyHorizon, uSkyTop, sqrt(up));
    c = mix(c, uHaze.rgb, exp(-max(d.y, 0.0) / max(uHaze.a, 0.001)));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (uSun.y * pow(s, 32.0));
    if (disc) c = mix(c, uSunColor * 1.15, clamp((s - uSun.x) / max(1.0 - uSun.x, 1e-6) * 8.0, 0.0, 1.0));
    return clamp(c, 0.0, 1.0);
}
)";

// The sky: a grid over the viewport on the far plane, coloured per vertex (the gradient
// and the haze change slowly, and the software renderer pays for every pixel
// instruction), then the sun's disc as a small quad of its own. uMode 0 draws the grid
// (kSkyColumns x kSkyRows cells, from gl_VertexID), 1 the disc.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProjection;
uniform vec3 uEye;
uniform int uMode;
uniform vec4 uDisc;  // centre and radius of the disc in clip space
out vec3 vColor;
out vec2 vDiscUv;
const int kColumns = 8;
const int kRows = 16;
void main() {
    int corner = gl_VertexID % 6;
    // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 p;
    if (uMode == 0) {
        int cell = gl_VertexID / 6;
        p = vec2(float(cell % kColumns + cx) / float(kColumns),
                 float(cell / kColumns + cy) / float(kRows)) * 2.0 - 1.0;
        vec4 w = uInvViewProjection * vec4(p, 1.0, 1.0);
        vColor = SkyColor(w.xyz / w.w - uEye, false);
    } else {
        vDiscUv = vec2(float(cx), float(cy)) * 2.0 - 1.0;
        p = uDisc.xy + vDiscUv * uDisc.zw;
        vColor = uSunColor * 1.15;
    }
    vDiscUv = vec2(float(cx), float(cy)) * 2.0 - 1.0;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The grid is written with alpha 1 and blending off. The disc's quad fades from 80% of its radius
// to the rim, so its corners, at length 1.41, come out fully clear and the square never shows. The
// min is needed because the disc's colour is the sun's times 1.15 and can pass 1.
const char* kSkyFragment = R"(
in vec3 vColor;
in vec2 vDiscUv;
uniform int uMode;
layout(location = 0) out vec4 fragColor;
void main() {
    float a = 1.0;
    if (uMode == 1) a = 1.0 - smoothstep(0.8, 1.0, length(vDiscUv));
    fragColor = vec4(min(vColor, vec3(1.0)), a);
}
)";

// The bits of uFlags are put together in BindMaterial and must keep the same meaning there. The
// order of steps matters: emission is added after the light, so it shows on unlit and dark faces
// too, and fog comes last, so it also swallows the emission. With a fog range of 20 to 60, a pixel
// 40 units from the eye gets smoothstep(0.5) = 0.5, an even mix.
const char* kSceneFragment = R"(
in vec3 vLightFront;
in vec3 vLightBack;
in vec2 vUv;
in vec4 vTint;
in vec3 vViewPos;
in vec3 vFogColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uFlags;  // 1 texture, 2 unlit, 4 soft disc, 8 fog, 16 fog takes the sky's colour
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 base = uColor * vTint;
    if ((uFlags & 1) != 0) base *= texture(uTexture, vUv);
    if ((uFlags & 4) != 0) {
        float r = length(vUv * 2.0 - 1.0);
        base.a *= 1.0 - smoothstep(0.35, 1.0, r);
    }
    vec3 rgb = base.rgb;
    if ((uFlags & 2) == 0) rgb *= gl_FrontFacing ? vLightFront : vLightBack;
    rgb += uEmission;
    if ((uFlags & 8) != 0) {
        // Eased in and out: the near track stays clear and the far end melts smoothly.
        float f = smoothstep(uFogRange.x, max(uFogRange.y, uFogRange.x + 0.001), length(vViewPos));
        rgb = mix(rgb, (uFlags & 16) != 0 ? vFogColor : uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// Positions are in pixels with the origin at the bottom left, since clip space has y upward: on an
// 800 by 600 screen (0, 0) becomes (-1, -1) and (400, 300) becomes (0, 0). DrawUi has to set
// uScreen to the size it gives the viewport.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// It names its own float precision because GLSL ES has no default for floats in the pixel stage
// and this program is linked without kSkyCommon, which supplies it for the others. In mode 2 the
// texture touches only alpha, so the vertex colour alone decides the hue.
const char* kUiFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;  // 0 plain colour, 1 texture, 2 texture red channel as coverage
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) c *= texture(uTexture, vUv);
    else if (uMode == 2) c.a *= texture(uTexture, vUv).r;
    fragColor = c;
}
)";

// Returns a shader the caller must delete, or 0 after logging the compiler's message; a failed
// shader is deleted here, so 0 leaves nothing behind.
GLuint CompileStage(GLenum stage, const char* body, bool gles, const char* common = "") {
    const char* version = gles ? "#version 300 es\n" : "#version 330 core\n";
    // GLSL wants the #version line before everything else, so the shared text goes second and the
    // stage's body, which may call its functions, last.
    const char* sources[3] = {version, common, body};
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 3, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char msg[2048] = {};
        glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
        log::Error("Render", "shader compile failed: {}", msg);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two stage texts, with the shared text put in front of both. The result
// belongs to the caller; 0 means a stage or the link failed and whatever had been made was
// deleted.
GLuint LinkProgram(const char* vs, const char* fs, bool gles, const char* common = "") {
    GLuint v = CompileStage(GL_VERTEX_SHADER, vs, gles, common);
    GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, gles, common);
    // Both stages are compiled before either is checked, so one run logs the errors of both. The
    // one that did compile must then be deleted by hand, as no program holds it.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so from here
    // on the program is the single thing to clean up.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char msg[2048] = {};
        glGetProgramInfoLog(p, sizeof msg, nullptr, msg);
        log::Error("Render", "shader link failed: {}", msg);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// This is copied byte for byte into the instance buffer, so its layout is the layout of attributes
// 3 to 7: four matrix columns at 0, 16, 32 and 48 bytes, the tint at 64, 80 bytes in all. A new or
// moved field needs matching pointers in DrawItems and inputs in kSceneVertex.
struct Instance {
    glm::mat4 model;
    glm::vec4 tint;
};

// One thing to draw (a renderer, a shadow, or a whole particle system's sprites)
// before batching: its instances sit in the scratch list at [first, first + count).
struct Item {
    // Borrowed pointers: the mesh and material must outlive the DrawItems call. Their addresses
    // also serve as identity for batching, so two equal materials in separate objects are never
    // drawn together.
    const Mesh* mesh;
    const Material* material;
    // Depth along the camera's forward axis, not the straight-line distance, and negative for a
    // centre behind the eye. Shadows all carry 0.
    float distance;
    uint32_t first, count;
};

// Six world-space planes facing inward, in the order left, right, bottom, top, near, far.
// DrawCamera relies on that order when it switches single planes off through the use flags.
struct Frustum {
    glm::vec4 planes[6];
    bool use[6] = {true, true, true, true, true, true};
    // A sphere is rejected only when it lies wholly behind one plane in use: with radius 2, a
    // centre 1.5 behind is kept and one 2.5 behind is dropped. Near the corners a sphere outside
    // the view can still pass, which costs a draw but never loses a visible thing.
    [[nodiscard]] bool Sees(const glm::vec3& c, float r) const {
        for (int i = 0; i < 6; ++i) {
            if (use[i] && glm::dot(glm::vec3(planes[i]), c) + planes[i].w < -r) return false;
        }
        return true;
    }
};

// Reads the planes straight out of the view-projection matrix. A point is inside on the left when
// clip x >= -w, which is dot(r3 + r0, p) >= 0; the other five follow the same way, with depth
// running from -w to w as in OpenGL.
Frustum MakeFrustum(const glm::mat4& m) {
    Frustum f;
    glm::vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
    glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // Dividing by the length of the normal turns the plane's value into a distance in world units;
    // without it Sees could not compare it with a radius.
    for (int i = 0; i < 6; ++i) f.planes[i] = p[i] / glm::length(glm::vec3(p[i]));
    return f;
}

// The length of the longest axis column, used to grow a bounding radius so that it still covers an
// unevenly scaled mesh: scale (1, 3, 2) gives 3, and a radius of 0.5 becomes 1.5. Squares are
// compared first so a single root is enough.
float MaxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                               glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

// Holds the GL objects and the working lists of the passes. GL names mean something only in the
// context that made them, so Init must have succeeded before a pass runs.
struct Renderer::Impl {
    bool ready = false;
    GLuint scene = 0, ui = 0, sky = 0;
    struct {
        // Init fills this by position, not by name. All fields are GLint, so a field added or
        // moved here without the same change in that list still compiles and sends values to the
        // wrong uniforms.
        GLint view, projection, curve, color, emission, flags, texture, lightDir, lightColor,
            ambientSky, ambientGround, fogColor, fogRange, eye;
    } u{};
    // The sky's uniforms, in the scene program (fog) and in the sky program.
    struct SkyUniforms {
        // Also filled by position, in the skyUniforms lambda. The two copies differ because each
        // linked program hands out its own locations for the same names.
        GLint top, horizon, haze, sunDir, sunColor, sun;
    } su{}, ssky{};
    GLint skyInvViewProjection = -1, skyEye = -1, skyMode = -1, skyDisc = -1;
    // Has no attributes at all, since the sky's corners come from gl_VertexID, but a core profile
    // refuses to draw without a vertex array bound.
    GLuint skyVao = 0;
    // Set by DrawCamera for the camera being drawn and read by BindMaterial; it carries over from
    // the last camera if it is not set before the first DrawItems.
    bool fogFromSky = false;
    GLint uiScreen = -1, uiTexture = -1, uiMode = -1;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    size_t uiCapacity = 0;
    MeshPtr shadowQuad, spriteQuad;
    MaterialPtr shadowMaterial, spriteMaterial;
    // scratch holds the instances in the order they were gathered, ordered the same ones in draw
    // order. Items refer to scratch by index rather than by pointer, so it may grow while
    // gathering goes on. As members, the lists keep their memory from one camera to the next.
    std::vector<Instance> scratch, ordered;
    std::vector<Item> opaque, transparent;

    bool Init(bool gles);
    void Release();
    void Prepare(const Mesh& mesh);
    void DrawCamera(Camera& cam, int targetW, int targetH, FrameStats& stats);
    void DrawItems(std::vector<Item>& items, bool sortByDistance, FrameStats& stats,
                   const Camera& cam);
    void BindMaterial(const Material& m);
    void SetSky(const SkyUniforms& where, const RenderSettings& rs);
    void DrawSky(const glm::mat4& viewProjection, const glm::vec3& eye, const RenderSettings& rs,
                 FrameStats& stats);
    void DrawUi(int w, int h, FrameStats& stats);
};

// ---- GPU uploads ---------------------------------------------------------------------

bool Renderer::Impl::Init(bool gles) {
    // The scene program needs the shared sky text as well, because its fog can take the sky's
    // colour. The UI program does without.
    scene = LinkProgram(kSceneVertex, kSceneFragment, gles, kSkyCommon);
    ui = LinkProgram(kUiVertex, kUiFragment, gles);
    sky = LinkProgram(kSkyVertex, kSkyFragment, gles, kSkyCommon);
    if (!scene || !ui || !sky) return false;
    // A uniform that the linker dropped yields -1, and GL ignores writes to -1, so the locations
    // need no checks.
    auto loc = [&](const char* n) { return glGetUniformLocation(scene, n); };
    u = {loc("uView"),       loc("uProjection"), loc("uCurve"),         loc("uColor"),
         loc("uEmission"),   loc("uFlags"),      loc("uTexture"),       loc("uLightDir"),
         loc("uLightColor"), loc("uAmbientSky"), loc("uAmbientGround"), loc("uFogColor"),
         loc("uFogRange"),   loc("uEye")};
    auto skyUniforms = [](GLuint p) {
        auto at = [p](const char* n) { return glGetUniformLocation(p, n); };
        return SkyUniforms{at("uSkyTop"), at("uSkyHorizon"), at("uHaze"),
                           at("uSunDir"), at("uSunColor"),   at("uSun")};
    };
    su = skyUniforms(scene);
    ssky = skyUniforms(sky);
    skyInvViewProjection = glGetUniformLocation(sky, "uInvViewProjection");
    skyEye = glGetUniformLocation(sky, "uEye");
    skyMode = glGetUniformLocation(sky, "uMode");
    skyDisc = glGetUniformLocation(sky, "uDisc");
    glGenVertexArrays(1, &skyVao);
    uiScreen = glGetUniformLocation(ui, "uScreen");
    uiTexture = glGetUniformLocation(ui, "uTexture");
    uiMode = glGetUniformLocation(ui, "uMode");
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    // The buffer has to be bound before the pointer calls below: each of them records the array
    // buffer bound at that moment into the vertex array. DrawUi can then bind the vertex array and
    // leave the attributes alone.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    // Colours are stored as four bytes; GL_TRUE has them scaled on the way in, so 255 arrives in
    // the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // Blob shadows lie on the ground; sprites face the camera (quad in camera xy).
    shadowQuad = MeshFactory::Plane(1.0f, 1.0f);
    spriteQuad = std::make_shared<Mesh>();
    spriteQuad->name = "Sprite";
    // The quad is one unit wide and centred on zero, so the lengths of a particle's matrix columns
    // are its width and height in the world. The texture coordinates must span 0 to 1, as the soft
    // disc measures its radius from their middle.
    spriteQuad->vertices = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
                            {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}},
                            {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}},
                            {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}}};
    spriteQuad->indices = {0, 1, 2, 0, 2, 3};
    spriteQuad->MarkChanged();
    // The strength of a single shadow does not live here: its alpha comes with the instance tint,
    // which lets all shadows share this material and so one draw call.
    shadowMaterial = MakeMaterial({0.05f, 0.06f, 0.12f, 1.0f}, "BlobShadow");
    shadowMaterial->transparent = shadowMaterial->unlit = shadowMaterial->softDisc = true;
    shadowMaterial->doubleSided = true;
    spriteMaterial = MakeMaterial(glm::vec4(1.0f), "Sprite");
    spriteMaterial->transparent = spriteMaterial->unlit = spriteMaterial->softDisc = true;
    spriteMaterial->doubleSided = true;
    ready = true;
    return true;
}

void Renderer::Impl::Release() {
    // Once the context is gone its objects went with it, and there is nothing left for a GL call
    // to act on.
    if (!detail::CurrentGl().alive) return;
    if (scene) glDeleteProgram(scene);
    if (ui) glDeleteProgram(ui);
    if (sky) glDeleteProgram(sky);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (uiVbo) glDeleteBuffers(1, &uiVbo);
    if (uiVao) glDeleteVertexArrays(1, &uiVao);
    // Zeroed names make a second call do nothing, since each delete is guarded by its name.
    scene = ui = sky = skyVao = instanceVbo = uiVbo = uiVao = 0;
    ready = false;
}

void Renderer::Impl::Prepare(const Mesh& mesh) {
    // Makes the mesh's vertex array current and its buffers up to date. The array is still bound
    // on return, and DrawItems depends on that to point the instance attributes into it.
    Mesh::Gpu& g = mesh.gpu();
    const uint64_t gen = detail::CurrentGl().generation;
    // A name made in an earlier context can be non-zero and yet mean nothing, or another object,
    // in this one. A differing generation is therefore treated like a mesh never uploaded, and its
    // contents are sent again.
    if (g.vao == 0 || g.generation != gen) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        g.generation = gen;
        g.stale = true;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Unlike the array buffer, the index buffer's binding is part of the vertex array, so
        // binding it once here is enough for later uploads and draws.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            // A divisor of 1 moves these attributes on once per instance instead of once per
            // vertex. Their pointers are left to DrawItems, because they change with each run.
            glVertexAttribDivisor(a, 1);
        }
    } else {
        glBindVertexArray(g.vao);
    }
    if (g.stale) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        // No bind is needed before this: the vertex array bound above brings the mesh's own index
        // buffer with it.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        g.stale = false;
    }
}

// Returns the GL name with the texture bound to the active unit, creating or refreshing it as
// needed, or 0 when there is no live context. Callers pick unit 0 beforehand and fall back to
// plain colour on 0.
unsigned Renderer::Upload(const Texture& ct) {
    if (!detail::CurrentGl().alive) return 0;
    // Only the renderer writes a texture's GPU side.
    auto& t = const_cast<Texture&>(ct);
    auto& gens = detail::TextureGenerations();
    const uint64_t gen = detail::CurrentGl().generation;
    auto it = gens.find(&t);
    // Three cases call for a new texture: never uploaded, uploaded in an earlier context, or no
    // name held. All of them set dirty_ below, so the pixels follow in the same call.
    if (it == gens.end() || it->second != gen || t.handle_ == 0) {
        glGenTextures(1, &t.handle_);
        gens[&t] = gen;
        glBindTexture(GL_TEXTURE_2D, t.handle_);
        GLint filter = t.linear_ ? GL_LINEAR : GL_NEAREST;
        // Only level 0 is ever filled, so the minifying filter must be one without mipmaps; GL's
        // default expects them and would leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.dirty_ = true;
    } else {
        glBindTexture(GL_TEXTURE_2D, t.handle_);
    }
    if (t.dirty_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Reads width * height * 4 bytes from pixels_, so the vector must hold at least that many.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width_, t.height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.pixels_.data());
        t.dirty_ = false;
    }
    return t.handle_;
}

// ---- Gathering and batching ----------------------------------------------------------

void Renderer::Impl::BindMaterial(const Material& m) {
    // These writes go to whichever program is in use, so the scene program must be current.
    // Culling, blending and depth writing are then set in both directions, which means no state
    // left by the previous material or by the sky can leak in.
    glUniform4fv(u.color, 1, glm::value_ptr(m.color));
    glUniform3fv(u.emission, 1, glm::value_ptr(m.emission));
    int flags = 0;
    if (m.texture) {
        glActiveTexture(GL_TEXTURE0);
        // A texture that could not be uploaded leaves its bit off, and the object is drawn in its
        // plain colour.
        if (Renderer::Upload(*m.texture) != 0) flags |= 1;
    }
    if (m.unlit) flags |= 2;
    if (m.softDisc) flags |= 4;
    // Bit 16 only matters along with 8, so they are set together. An unlit soft disc with fog
    // under a drawn sky ends up with 2 + 4 + 8 + 16 = 30.
    if (m.fog && RenderSettings::Get().fog) flags |= fogFromSky ? 8 | 16 : 8;
    glUniform1i(u.flags, flags);
    if (m.doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
    if (m.transparent) {
        glEnable(GL_BLEND);
        // See-through things are still tested against depth but do not write it; otherwise a near
        // sprite's clear edge would block whatever is drawn after it further back.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void Renderer::Impl::SetSky(const SkyUniforms& w, const RenderSettings& rs) {
    // The locations passed in must belong to the program in use: su with the scene program, ssky
    // with the sky program.
    glUniform3fv(w.top, 1, glm::value_ptr(rs.skyTop));
    glUniform3fv(w.horizon, 1, glm::value_ptr(rs.skyHorizon));
    glUniform4f(w.haze, rs.hazeColor.r, rs.hazeColor.g, rs.hazeColor.b, rs.hazeHeight);
    const glm::vec3 sunDir = rs.SunDirection();
    glUniform3fv(w.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(w.sunColor, 1, glm::value_ptr(rs.sunColor));
    // sunSize is an angle in degrees from the disc's centre to its rim. The shader compares
    // cosines, so 2 degrees becomes about 0.9994.
    glUniform2f(w.sun, std::cos(glm::radians(rs.sunSize)), rs.sunGlow);
}

void Renderer::Impl::DrawSky(const glm::mat4& viewProjection, const glm::vec3& eye,
                             const RenderSettings& rs, FrameStats& stats) {
    // Drawn after the opaque things on the far plane, so only the pixels they left
    // uncovered are filled.
    constexpr int kSkyColumns = 8, kSkyRows = 16;  // as in kSkyVertex
    glUseProgram(sky);
    // The inverse takes each grid corner on the far plane back into the world; subtracting the eye
    // then gives the direction whose colour that corner shows.
    glUniformMatrix4fv(skyInvViewProjection, 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection)));
    glUniform3fv(skyEye, 1, glm::value_ptr(eye));
    SetSky(ssky, rs);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao);
    glUniform1i(skyMode, 0);
    // 8 * 16 cells of 6 corners make 768 vertices, or 256 triangles. Each lies at depth 1, which
    // passes against a cleared depth buffer because DrawCamera chose GL_LEQUAL; GL_LESS would hide
    // the whole sky.
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    ++stats.drawCalls;
    stats.triangles += long{kSkyColumns} * kSkyRows * 2;
    // The sun's disc, where it stands in front of the camera.
    const glm::vec3 sunDir = rs.SunDirection();
    const glm::vec4 c = viewProjection * glm::vec4(eye + sunDir * 100.0f, 1.0f);
    // Behind the camera w is negative, and dividing by it would put a mirrored sun on the screen.
    if (c.w > 0.0f) {
        // Points on the disc's rim across and up give its radius on screen in x and y.
        const glm::vec2 centre = glm::vec2(c) / c.w;
        // With the sun straight overhead the cross product is zero; the small offset keeps
        // normalize from dividing by zero.
        const glm::vec3 across =
            glm::normalize(glm::cross(glm::vec3(0, 1, 0), sunDir) + glm::vec3(1e-4f));
        const glm::vec3 up = glm::cross(sunDir, across);
        // A step of tan(angle) sideways at unit distance turns the direction by exactly that
        // angle, so the two offset points fall on the disc's rim.
        const float t = std::tan(glm::radians(rs.sunSize));
        auto onScreen = [&](const glm::vec3& d) {
            const glm::vec4 p = viewProjection * glm::vec4(eye + glm::normalize(d) * 100.0f, 1.0f);
            return glm::vec2(p) / std::max(p.w, 1e-4f);
        };
        const glm::vec2 a = onScreen(sunDir + across * t) - centre,
                        b = onScreen(sunDir + up * t) - centre;
        // When the camera is rolled, the point across may move mostly in y and the one above
        // mostly in x, so each radius takes the larger of the two.
        const float rx = std::max(std::abs(a.x), std::abs(b.x)),
                    ry = std::max(std::abs(a.y), std::abs(b.y));
        // The disc is kept while part of it can reach the screen: a centre at x = 1.05 with a
        // radius of 0.1 still shows, as 1.05 < 1.1.
        if (std::abs(centre.x) < 1.0f + rx && std::abs(centre.y) < 1.0f + ry) {
            glEnable(GL_BLEND);
            glUniform1i(skyMode, 1);
            glUniform4f(skyDisc, centre.x, centre.y, rx, ry);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++stats.drawCalls;
            stats.triangles += 2;
            glDisable(GL_BLEND);
        }
    }
    glBindVertexArray(0);
    // The shadows and particles that follow expect the scene program, and BindMaterial writes its
    // uniforms without selecting it, so it is put back here. Culling needs no such care, as each
    // material sets it.
    glDepthMask(GL_TRUE);
    glUseProgram(scene);
}

void Renderer::Impl::DrawItems(std::vector<Item>& items, bool sortByDistance, FrameStats& stats,
                               const Camera&) {
    if (items.empty()) return;
    if (sortByDistance) {
        // Back to front; ties keep mesh and material together.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Blending mixes with what is already in the picture, so the farther thing has to be
            // there first.
            if (a.distance != b.distance) return a.distance > b.distance;
            return a.material < b.material;
        });
    } else {
        // Batches nearest first, and near to far inside each batch, so the depth test
        // rejects hidden pixels before they are shaded (the software renderer is
        // bound by shading).
        std::unordered_map<uint64_t, float> nearest;
        // Two pairs may in theory share a key. They would then share a nearest distance, which
        // changes only the draw order, since runs are cut by comparing the pointers themselves.
        auto key = [](const Item& i) {
            return uint64_t(reinterpret_cast<uintptr_t>(i.material)) * 1000003u ^
                   uint64_t(reinterpret_cast<uintptr_t>(i.mesh));
        };
        for (const Item& it : items) {
            auto [pos, fresh] = nearest.emplace(key(it), it.distance);
            if (!fresh) pos->second = std::min(pos->second, it.distance);
        }
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            // With batch A at distances 5 and 40 and batch B at 10, the order is A5, A40, B10: the
            // whole of A goes first because its nearest member does. Equal nearest distances fall
            // back to the addresses, which keeps each batch in one piece.
            if (a.material != b.material || a.mesh != b.mesh) {
                float da = nearest[key(a)], db = nearest[key(b)];
                if (da != db) return da < db;
                if (a.material != b.material) return a.material < b.material;
                return a.mesh < b.mesh;
            }
            return a.distance < b.distance;
        });
    }
    // Lay the instances out in draw order so each run of equal mesh and material is one
    // contiguous range: one instanced draw per run.
    ordered.clear();
    // Here first counts in ordered, whereas an Item's first counts in scratch.
    struct Run {
        const Mesh* mesh;
        const Material* material;
        uint32_t first, count;
    };
    std::vector<Run> runs;
    for (const Item& it : items) {
        // Only neighbours are merged. Three crates followed by a rock give the runs (0, 3) and (3,
        // 1); a see-through thing of another kind between two alike ones splits them, as the
        // back-to-front order has to hold.
        if (!runs.empty() && runs.back().mesh == it.mesh && runs.back().material == it.material) {
            runs.back().count += it.count;
        } else {
            runs.push_back({it.mesh, it.material, uint32_t(ordered.size()), it.count});
        }
        ordered.insert(ordered.end(), scratch.begin() + it.first,
                       scratch.begin() + it.first + it.count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = ordered.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
        // At least doubling keeps regrowth rare: from 4000 bytes, a need of 5000 reserves 8000.
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old store so the driver need not wait for the last draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), ordered.data());
    const Material* bound = nullptr;
    for (const Run& r : runs) {
        if (r.material != bound) {
            BindMaterial(*r.material);
            bound = r.material;
        }
        Prepare(*r.mesh);
        // Prepare may have left the mesh's own vertex buffer bound, and the pointer calls below
        // take whatever array buffer is current.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // GL 3.3 and ES 3.0 have no draw call with a starting instance, so the pointers are moved
        // to the run's first one instead: first = 3 starts at byte 3 * 80 = 240.
        size_t base = size_t(r.first) * sizeof(Instance);
        for (GLuint k = 0; k < 4; ++k) {
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + k * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, tint)));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(r.mesh->indices.size()), GL_UNSIGNED_INT,
                                nullptr, GLsizei(r.count));
        ++stats.drawCalls;
        stats.instances += int(r.count);
        stats.triangles += long(r.mesh->triangleCount()) * long(r.count);
    }
    // Leaves no mesh's vertex array bound, so a later index buffer binding cannot change it.
    glBindVertexArray(0);
}

// ---- The 3-D pass ---------------------------------------------------------------------

void Renderer::Impl::DrawCamera(Camera& cam, int tw, int th, FrameStats& stats) {
    const RenderSettings& rs = RenderSettings::Get();
    // The viewport is given in fractions of the target: (0.5, 0, 0.5, 1) on 800 by 600 is the
    // right half, 400 by 600 starting at x = 400. Width and height are kept at 1 or more, so the
    // aspect ratio below never divides by zero.
    int x = int(cam.viewport.x * float(tw)), y = int(cam.viewport.y * float(th));
    int w = std::max(1, int(cam.viewport.z * float(tw))),
        h = std::max(1, int(cam.viewport.w * float(th)));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor; without it a camera covering half the
    // target would wipe the other half as well.
    glEnable(GL_SCISSOR_TEST);
    // The mask also governs glClear, so with depth writing off the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    const bool drawSky = rs.sky && cam.sky && cam.clearMode == ClearMode::Color;
    if (cam.clearMode == ClearMode::Color && !drawSky) {
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearMode == ClearMode::Color || cam.clearMode == ClearMode::DepthOnly) {
        // Under a sky only depth is cleared: the sky covers every pixel left uncovered.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const glm::mat4 view = cam.ViewMatrix();
    const glm::mat4 proj = cam.ProjectionMatrix(float(w) / float(h));
    // Because the view matrix is included, the planes come out in world space, and spheres can be
    // tested without first moving them into the camera's space.
    Frustum frustum = MakeFrustum(proj * view);
    if (rs.curvedWorld) {
        // Bent geometry drops into view from above, and sideways when bent sideways.
        frustum.use[3] = false;
        if (rs.curveSide != 0.0f) frustum.use[0] = frustum.use[1] = false;
    }
    const glm::vec3 eye = cam.transform().position();
    const glm::vec3 forward = cam.transform().forward();
    const uint32_t mask = cam.cullingMask;
    const bool fogCull = rs.fog;
    fogFromSky = drawSky;
    auto seen = [&](const GameObject& o) {
        int layer = o.layer();
        // The range check comes first because shifting a 32-bit value by a negative amount or by
        // 32 and more is undefined; a layer outside 0 to 31 is not drawn.
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
    };

    scratch.clear();
    opaque.clear();
    transparent.clear();
    for (MeshRenderer* r : MeshRenderer::All()) {
        if (!r->mesh || !r->material || r->mesh->indices.empty()) continue;
        const GameObject& o = r->gameObject();
        if (!seen(o)) continue;
        const glm::mat4& model = o.transform().localToWorldMatrix();
        glm::vec3 c = glm::vec3(model * glm::vec4(r->mesh->boundsCenter(), 1.0f));
        const float radius = r->mesh->boundsRadius() * MaxScale(model);
        if (!frustum.Sees(c, radius)) continue;
        // Wholly inside the fog it is the fog's colour: nothing to draw.
        if (fogCull && r->material->fog && glm::distance(c, eye) - radius > rs.fogEnd) continue;
        // The index is taken before the instance is pushed, so it names the slot filled on the
        // next line. The white tint leaves the material's colour as it is.
        Item it{r->mesh.get(), r->material.get(), glm::dot(c - eye, forward),
                uint32_t(scratch.size()), 1};
        scratch.push_back({model, glm::vec4(1.0f)});
        (r->material->transparent ? transparent : opaque).push_back(it);
    }
    // Set again for each camera because DrawUi turns the depth test off at the end of a frame.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // meshes wind so; the left-handed view keeps it on screen
    glCullFace(GL_BACK);
    // Alpha has its own factors so that it adds up as coverage: a half-clear layer over alpha 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(scene);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(proj));
    glUniform3f(u.curve, rs.curveSide, rs.curveDown, rs.curvedWorld ? 1.0f : 0.0f);
    glUniform1i(u.texture, 0);
    Light* sun = Light::Main();
    // Without a main light the colour is black and only the ambient light remains; the direction
    // still has a proper length so the shader's arithmetic stays valid.
    glm::vec3 lightDir = sun ? sun->direction() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
    glm::vec3 lightColor = sun ? sun->color * sun->intensity : glm::vec3(0.0f);
    glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(u.ambientSky, 1, glm::value_ptr(rs.ambientSky));
    glUniform3fv(u.ambientGround, 1, glm::value_ptr(rs.ambientGround));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(rs.fogColor));
    glUniform2f(u.fogRange, rs.fogStart, rs.fogEnd);
    glUniform3fv(u.eye, 1, glm::value_ptr(eye));
    SetSky(su, rs);
    // Solid things go first and fill the depth buffer, then the sky fills the gaps, then shadows
    // and see-through things blend over both. A sky drawn after the blended things would paint
    // over them, as they leave no depth behind.
    DrawItems(opaque, false, stats, cam);
    if (drawSky) DrawSky(proj * view, eye, rs, stats);

    // Blob shadows: all in one batch, under everything else that is see-through.
    std::vector<Item> shadows;
    for (BlobShadow* s : BlobShadow::All()) {
        if (!seen(s->gameObject())) continue;
        auto disc = s->Project();
        // A shadow is skipped when Project yields no disc, and otherwise tested by the disc's own
        // bounds.
        if (!disc || !frustum.Sees(disc->centre, disc->radius)) continue;
        glm::mat4 m =
            glm::translate(glm::mat4(1.0f), disc->centre) *
            glm::scale(glm::mat4(1.0f), glm::vec3(disc->radius * 2.0f, 1.0f, disc->radius * 2.0f));
        // Mesh, material and distance are the same for each shadow, so DrawItems makes a single
        // run of them. scratch is not cleared in between: the see-through items gathered earlier
        // still point into it.
        shadows.push_back(
            {shadowQuad.get(), shadowMaterial.get(), 0.0f, uint32_t(scratch.size()), 1});
        scratch.push_back({m, glm::vec4(1.0f, 1.0f, 1.0f, disc->alpha)});
    }
    DrawItems(shadows, false, stats, cam);

    // Particles: each system's sprites are one item, sorted with the other see-through
    // things by the system's distance.
    const glm::mat3 camRot = glm::mat3_cast(cam.transform().rotation());
    for (ParticleSystem* ps : ParticleSystem::All()) {
        if (ps->particles().empty() || !seen(ps->gameObject())) continue;
        const glm::mat4& emitter = ps->transform().localToWorldMatrix();
        uint32_t first = uint32_t(scratch.size());
        for (const Particle& p : ps->particles()) {
            // World-space particles stay where they were emitted when the emitter moves; the
            // others are carried along by its matrix.
            glm::vec3 pos =
                ps->worldSpace ? p.position : glm::vec3(emitter * glm::vec4(p.position, 1.0f));
            float f = p.age / p.lifetime;
            float size = ps->SizeAt(f);
            glm::mat4 m(camRot * size);
            if (ps->stretch > 0.0f) {
                // A streak: the sprite's x axis along the motion as seen on screen.
                glm::vec3 v = ps->worldSpace ? p.velocity : glm::mat3(emitter) * p.velocity;
                // Takes out the part of the motion along the view direction, leaving what the
                // viewer sees as sideways movement.
                v -= camRot[2] * glm::dot(v, camRot[2]);
                const float speed = glm::length(v);
                // A particle flying straight at the camera has no direction on screen, and
                // dividing by its speed would fail; it keeps the plain square.
                if (speed > 1e-4f) {
                    const glm::vec3 along = v / speed;
                    // The streak grows with speed: size 0.2, speed 5 and stretch 0.1 give a length
                    // of 0.7, while the width on the next line stays at 0.2.
                    m[0] = glm::vec4(along * (size + speed * ps->stretch), 0.0f);
                    m[1] = glm::vec4(glm::normalize(glm::cross(camRot[2], along)) * size, 0.0f);
                }
            }
            m[3] = glm::vec4(pos, 1.0f);
            scratch.push_back({m, ps->ColorAt(f)});
        }
        const Material* mat = ps->material ? ps->material.get() : spriteMaterial.get();
        glm::vec3 c = ps->transform().position();
        // The whole system is placed by its own position, and its sprites keep the order of the
        // particle list among themselves.
        transparent.push_back({spriteQuad.get(), mat, glm::dot(c - eye, forward), first,
                               uint32_t(scratch.size()) - first});
    }
    DrawItems(transparent, true, stats, cam);
    // Put back so that the next clear, by another camera or by Render, reaches the depth buffer
    // and the full target.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Makes no GL calls: the shaders and buffers are built on the first Render with a live window, and
// the window may be null for running headless.
Renderer::Renderer(Window* window) : window_(window), impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    impl_->Release();
}

bool Renderer::active() const {
    // Methods here that call GL check this first. It is asked anew each time because the window
    // can close while the renderer lives on.
    return window_ && window_->isOpen() && detail::CurrentGl().alive;
}

void Renderer::OnResize(int width, int height) {
    // An open window is the authority on its own size and the arguments are not used; they count
    // only in headless use, where sizes of zero or less are ignored.
    if (window_ && window_->isOpen()) {
        window_->RefreshSize();
    } else if (width > 0 && height > 0) {
        headlessSize_ = {width, height};
    }
}

glm::ivec2 Renderer::screenSize() const {
    if (window_ && window_->isOpen()) return {window_->width(), window_->height()};
    return headlessSize_;
}

void Renderer::Render() {
    // Cleared before the early return, so a frame without drawing reports zeros rather than the
    // previous figures.
    frame_ = {};
    if (!active()) return;
    if (!impl_->ready && !impl_->Init(window_->gles())) {
        log::Error("Render", "renderer could not start: shaders failed; drawing nothing");
        // Dropping the window makes active() false from now on, so the failed start is logged once
        // and not tried again each frame.
        window_ = nullptr;
        return;
    }
    window_->RefreshSize();
    std::vector<Camera*> cams = Camera::All();
    // Cameras of lower depth draw first and later ones paint over them; equal depths keep the
    // order of the list. The sort works on a local copy.
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    bool windowDrawn = false;
    for (Camera* cam : cams) {
        int tw = window_->width(), th = window_->height();
        if (cam->targetTexture) {
            // A target that cannot be bound costs only this camera its picture, and it is not
            // counted.
            if (!cam->targetTexture->Bind()) continue;
            tw = cam->targetTexture->width();
            th = cam->targetTexture->height();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            windowDrawn = true;
        }
        impl_->DrawCamera(*cam, tw, th, frame_);
        if (cam->targetTexture) cam->targetTexture->MarkRendered();
        ++frame_.cameras;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A camera drawing into a texture does not touch the window, so with only such cameras the
    // window would never be cleared.
    if (!windowDrawn) {
        // Nothing looks at the window: start from black rather than last frame's picture.
        glViewport(0, 0, window_->width(), window_->height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// ---- The 2-D pass ---------------------------------------------------------------------

void Renderer::Impl::DrawUi(int w, int h, FrameStats& stats) {
    auto& q = detail::UiQueued();
    // With nothing queued no GL state is touched.
    if (q.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui);
    glUniform2f(uiScreen, float(w), float(h));
    glUniform1i(uiTexture, 0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    size_t bytes = q.vertices.size() * sizeof(UiVertex);
    // The capacity only grows, and the store is renewed on each call, so the driver need not wait
    // for draws still reading the old one.
    if (bytes > uiCapacity) uiCapacity = std::max(bytes, uiCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), q.vertices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const detail::UiBatch& b : q.batches) {
        // Mode 0 stands for both a batch without a texture and one whose upload failed.
        int mode = 0;
        if (b.texture && Renderer::Upload(*b.texture) != 0) mode = b.alphaTexture ? 2 : 1;
        glUniform1i(uiMode, mode);
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += long(b.count / 3);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Renderer::EndFrame() {
    if (active() && impl_->ready) {
        // The 2-D layer is drawn here and not in Render, so whatever is queued up to this call
        // still lands on top of this frame and in its screenshot.
        impl_->DrawUi(window_->width(), window_->height(), frame_);
        if (!shotPath_.empty()) {
            // ---- Screenshots: the back buffer, before it is shown.
            int w = window_->width(), h = window_->height();
            // This has to come before Swap, after which the contents of the back buffer are
            // undefined.
            std::vector<uint8_t> rgba = ReadScreenRGBA();
            std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
            for (int yy = 0; yy < h; ++yy) {
                // GL hands back the bottom row first and PNG wants the top one first: at a height
                // of 600, output row 0 is read from row 599.
                const uint8_t* src = &rgba[size_t(h - 1 - yy) * size_t(w) * 4];
                uint8_t* dst = &rgb[size_t(yy) * size_t(w) * 3];
                for (int xx = 0; xx < w; ++xx)
                    std::memcpy(dst + size_t(xx) * 3, src + size_t(xx) * 4, 3);
            }
            bool ok = stbi_write_png(shotPath_.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
            if (ok) {
                log::Info("Render", "screenshot written to {}", shotPath_);
            } else {
                log::Warn("Render", "could not write the screenshot {}", shotPath_);
            }
            // The callback is moved out and the request cleared before it is called, so it may ask
            // for another screenshot without having that request wiped.
            auto done = std::move(shotDone_);
            shotPath_.clear();
            shotDone_ = {};
            if (done) done(ok);
        }
        // Waits until the GPU has finished the frame's work before it is shown.
        if (finishFrames_) glFinish();
        window_->Swap();
    } else if (!shotPath_.empty()) {
        log::Warn("Render", "no window: screenshot {} not taken", shotPath_);
        auto done = std::move(shotDone_);
        shotPath_.clear();
        shotDone_ = {};
        // The caller hears back without a window too, with false.
        if (done) done(false);
    }
    // Done on both paths: without a window nothing draws the queue, and it would otherwise grow
    // from frame to frame.
    UiRenderer::Clear();
    last_ = frame_;
}

void Renderer::RenderFrame() {
    Render();
    EndFrame();
}

void Renderer::RequestScreenshot(std::string path, std::function<void(bool ok)> done) {
    // One request is held at a time and served by the next EndFrame. A second one before that
    // replaces the first, whose callback is then not called.
    shotPath_ = std::move(path);
    shotDone_ = std::move(done);
}

std::vector<uint8_t> Renderer::ReadScreenRGBA() const {
    if (!active()) return {};
    int w = window_->width(), h = window_->height();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    // The default framebuffer stays bound afterwards. Rows come back bottom to top, four bytes per
    // pixel, and the result is empty when there is no live window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace vel
