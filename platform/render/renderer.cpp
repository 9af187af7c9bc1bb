/*
 * Draws one frame with OpenGL ES: the active camera's 3D view, then the shot effects, then the
 * interface. Renderer hands its work to Impl, whose init builds the programs, buffers and noise
 * texture once; after a failed init, draw does no more than clear the screen. drawScene gathers
 * the visible copies into one instance list and uploads it before any drawing, and drawMesh then
 * points the vertex attributes at a range of that list. Meshes and grounds are uploaded on first
 * use and kept in caches. Solid things come first and write depth; sky, water, faint copies and
 * weather follow in that order and only test it. The GL context must be current throughout, the
 * destructor included.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/animation/animation.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/render/gl.h"
#include "platform/drawables/mesh.h"
#include "platform/render/shot_pass.h"
#include "platform/render/ui_pass.h"
#include "platform/drawables/drawables.h"

namespace bf {

namespace {

// Faces are flat, so their light is the same at every vertex: it is worked out once a vertex,
// with the fog, and the pixels only copy the result (the software rasteriser's pixels are dear).
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFog;       // density, start, end
uniform vec3 uCamPos;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vec3 toCam = uCamPos - world.xyz;
  // Both sides of every face are lit as the side that is seen (thin fronds, canopies); the side
  // is the same at all three corners of a flat face.
  vec3 n = normalize(mat3(model) * aNormal);
  if (dot(n, toCam) < 0.0) n = -n;
  float diffuse = max(dot(n, uToSun), 0.0);
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec4 color = aColor * iTint;
  vec3 lit = color.rgb * (ambient + uSunColor * diffuse);
  float dist = length(toCam);
  float fog = uFog.x > 0.0 ? 1.0 - exp(-(uFog.x * dist) * (uFog.x * dist))
                           : clamp((dist - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
  vColor = vec4(mix(lit, uFogColor, fog), color.a);
  gl_Position = uViewProj * world;
}
)";

// The alpha passes through unchanged and affects the colour on screen only in the faint pass,
// where blending is on.
const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

// Water is one big quad: its sheen (sky at grazing angles, the sun's glint) is per pixel.
const char* kWaterVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vWorld = aPos;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The surface counts as facing straight up, so its light depends on the sun's height alone. Seen
// from straight above, fresnel is 0 and the water keeps its own colour and alpha; at the horizon
// it is 1, giving 70% sky colour and full opacity. At 30 degrees down, abs(view.y) is 0.5 and
// fresnel just 0.06. Fog is mixed in last, so it hides the glint too.
const char* kWaterFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFog;       // density, start, end
uniform vec3 uCamPos;
uniform vec3 uSkyHorizon;
out vec4 frag;
void main() {
  float diffuse = max(uToSun.y, 0.0);
  vec3 color = vColor.rgb * (uAmbient + uSunColor * diffuse);
  vec3 toFrag = vWorld - uCamPos;
  float dist = length(toFrag);
  vec3 view = toFrag / max(dist, 1e-4);
  float fresnel = pow(1.0 - abs(view.y), 4.0);
  color = mix(color, uSkyHorizon, fresnel * 0.7);
  float glint = pow(max(dot(reflect(view, vec3(0.0, 1.0, 0.0)), uToSun), 0.0), 90.0);
  color += uSunColor * glint * 0.8;
  float alpha = mix(vColor.a, 1.0, fresnel);
  float fog = uFog.x > 0.0 ? 1.0 - exp(-(uFog.x * dist) * (uFog.x * dist))
                           : clamp((dist - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
  frag = vec4(mix(color, uFogColor, fog), alpha);
}
)";

// The view ray is worked out at the corners of one big triangle: on the far plane it is linear
// across the screen, so the pixels get it interpolated.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz / far.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The layers go on from back to front: gradient, stars, clouds, sun. Clouds therefore cover stars,
// while the sun's glow is added over the clouds. Cloud cover is rounded to 0, 1/3, 2/3 or 1, so
// 0.4 becomes 1/3 and 0.5 becomes 2/3. More uClouds lowers the noise level where cloud begins,
// from 0.75 down to 0.25. uSunSize is the disc's angular radius in radians, since its cosine is
// compared with that of the view angle.
const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform sampler2D uNoise;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uStars;
uniform float uClouds;
uniform vec3 uCloudColor;
uniform float uTime;
out vec4 frag;
float hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
// Smooth value noise in 0..1 from a baked tile of 64 x 64 lattice cells (see skyNoise).
float noise(vec2 p) { return texture(uNoise, p * (1.0 / 64.0)).r; }
void main() {
  vec3 dir = normalize(vDir);
  float up = dir.y;
  vec3 color = up > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.55))
                        : mix(uSkyHorizon, uFogColor, clamp(-up * 6.0, 0.0, 1.0));
  if (uStars > 0.0 && up > 0.04) {
    vec3 cell = floor(dir * 260.0);
    float h = hash(cell);
    float star = step(0.9975, h) * (0.5 + 0.5 * fract(h * 97.0));
    color += vec3(star * uStars * smoothstep(0.04, 0.25, up));
  }
  if (uClouds > 0.0 && up > 0.0) {
    // A cloud deck seen in perspective, in three flat bands to suit the faceted world.
    vec2 uv = dir.xz / (up + 0.12) * 3.5 + vec2(uTime * 0.01, 0.0);
    float n = noise(uv) * 0.65 + noise(uv * 2.3 + 5.2) * 0.35;
    float edge = 0.75 - 0.5 * uClouds;
    float cover = smoothstep(edge, edge + 0.2, n) * smoothstep(0.0, 0.12, up);
    cover = floor(cover * 3.0 + 0.5) / 3.0;
    float lit = 0.85 + 0.15 * max(dot(dir, uToSun), 0.0);
    color = mix(color, uCloudColor * lit, cover * 0.9);
  }
  if (uSunSize > 0.0) {
    float s = dot(dir, uToSun);
    float c = cos(uSunSize);
    float disc = smoothstep(c - 0.0004, c + 0.0002, s);
    float glow = pow(max(s, 0.0), 48.0) * 0.35 + pow(max(s, 0.0), 6.0) * 0.10;
    color += uSunColor * glow;
    color = mix(color, uSunColor, disc);
  }
  frag = vec4(color, 1.0);
}
)";

// Rain streaks or snow flakes in a box that follows the camera; no buffers, all from the
// instance number and the time.
const char* kWeatherVertex = R"(#version 300 es
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uRight;
uniform float uTime;
uniform float uSnow;
out float vAlpha;
float hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
  float i = float(gl_InstanceID);
  vec3 box = vec3(36.0, 18.0, 36.0);
  vec3 seed = vec3(hash(i * 1.31), hash(i * 2.17 + 3.0), hash(i * 3.73 + 7.0));
  float fall = uSnow > 0.5 ? 1.4 : 14.0;
  vec3 p = seed * box;
  p.y -= uTime * fall * (0.8 + 0.4 * hash(i * 5.1));
  if (uSnow > 0.5) p.x += sin(uTime * 0.7 + i) * 0.6;
  p = uCamPos + mod(p - uCamPos, box) - box * vec3(0.5, 0.4, 0.5);
  int v = gl_VertexID;
  vec2 corner = vec2((v == 1 || v == 2 || v == 4) ? 1.0 : -1.0, (v == 2 || v == 4 || v == 5) ? 1.0 : -1.0);
  vec2 size = uSnow > 0.5 ? vec2(0.022, 0.022) : vec2(0.007, 0.28);
  vec3 world = p + uRight * corner.x * size.x + vec3(0.0, corner.y * size.y, 0.0);
  float d = length(p - uCamPos);
  vAlpha = smoothstep(18.0, 6.0, d) * smoothstep(2.0, 5.0, d);  // none right at the eye
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kWeatherFragment = R"(#version 300 es
precision mediump float;
in float vAlpha;
uniform vec4 uColor;
out vec4 frag;
void main() { frag = vec4(uColor.rgb, uColor.a * vAlpha); }
)";

// The sky's cloud noise, baked once: value noise over a tiling 64 x 64 lattice, eight texels a
// cell with the smooth interpolation already applied, so the texture's own linear filter between
// texels adds no visible creases.
constexpr int kNoiseCells = 64, kNoiseTexelsPerCell = 8;

// Returns 512 x 512 one-byte texels, rows one after another. Each texel blends the hashed values
// of the four lattice corners around it.
std::vector<uint8_t> skyNoise() {
  auto lattice = [](int x, int y) {
    // The mask wraps the lattice, so corner 64 is corner 0 again and the last cell blends into the
    // first without a seam. It works because kNoiseCells is a power of two.
    uint32_t h = static_cast<uint32_t>(x & (kNoiseCells - 1)) * 0x85ebca6bU ^
                 static_cast<uint32_t>(y & (kNoiseCells - 1)) * 0xc2b2ae35U;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    h *= 0x297a2d39U;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffU) / 65535.0f;
  };
  const int n = kNoiseCells * kNoiseTexelsPerCell;
  std::vector<uint8_t> texels(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Texel centres, as the sampler sees them.
      float fx = (x + 0.5f) / kNoiseTexelsPerCell, fy = (y + 0.5f) / kNoiseTexelsPerCell;
      // Cell and position within it: x = 4 gives fx = 4.5 / 8 = 0.5625, so cell 0 and tx = 0.5625.
      int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
      float tx = fx - ix, ty = fy - iy;
      // Smoothstep has no slope at 0 and 1, so neighbouring cells meet without a crease; 0.5625
      // becomes about 0.593.
      tx = tx * tx * (3.0f - 2.0f * tx);
      ty = ty * ty * (3.0f - 2.0f * ty);
      float a = lattice(ix, iy), b = lattice(ix + 1, iy);
      float c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
      // Blends along x on the upper and lower edge of the cell, then between the two along y. The
      // result stays within 0..1, so it fits a byte once scaled.
      float v = (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
      texels[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(std::lround(v * 255.0f));
    }
  }
  return texels;
}

// One drawn copy, laid out as the vertex buffer holds it, since the list is uploaded as raw
// memory. The matrix must stay first: drawMesh reads its columns at bytes 0, 16, 32 and 48, and
// the tint at 64.
struct Instance {
  glm::mat4 model;
  uint32_t tint;
};
// 64 bytes of matrix and 4 of tint, with no padding between copies.
static_assert(sizeof(Instance) == 68);

// A plain handle with no destructor: copying it copies the buffer's name, not the buffer. The
// caches in Impl own the buffers and must delete them. A mesh without vertices has vbo 0.
struct GpuMesh {
  GLuint vbo = 0;
  GLsizei vertices = 0;
  // Vertex ranges with their own bounds, by which drawScene leaves out unseen ground.
  std::vector<gfx::MeshPart> parts;
};

// The buffers built for one look of a Terrain. lastUsed is the number of the frame that last drew
// it, and decides when it is let go.
struct GroundEntry {
  GpuMesh ground, water;
  long long lastUsed = 0;
};

// Copies whose bounds are fewer pixels across (in radius) than this are drawn with the mesh's
// plainer stand-in, where it has one.
constexpr float kFarPixels = 14.0f;
// Animated animals take their plainer parts sooner: their legs are a pixel or two wide by then,
// and a herd of them in the open view would otherwise cost most of the frame.
constexpr float kFarPixelsAnimated = 24.0f;

// The alpha has to land in the top byte, because drawScene reads it back from there to tell faint
// copies from solid ones.
uint32_t packTint(glm::vec4 c) {
  return gfx::packColor(glm::vec3(c), c.a);
}

}  // namespace

// Holds the GL objects and caches that live across frames. The mesh cache is keyed by address and
// does not upload twice, so a MeshData must keep its address and its contents for as long as the
// renderer uses it.
struct Renderer::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();
  bool init();
  void draw();
  void drawScene(const Camera& camera, const SunLight* sun);
  GpuMesh upload(const gfx::MeshData& mesh);
  const GpuMesh& meshFor(const gfx::MeshData* data);
  void drawMesh(const GpuMesh& mesh, size_t firstInstance, size_t instances, GLint firstVertex = 0,
                GLsizei vertexCount = -1);
  const SunLight* activeSun() const;

  Engine& engine;
  std::string error;
  // Set from init's result by the Renderer constructor.
  bool ok = false;
  gfx::UiPass ui;
  gfx::ShotPass shot;  // the scope and the blood-hit veil, between the view and the interface
  GLuint meshProgram = 0, waterProgram = 0, skyProgram = 0, weatherProgram = 0;
  // vao has the eight mesh attributes enabled. emptyVao has none, for the sky and weather, whose
  // vertices come from gl_VertexID and which must not read arrays left over from a mesh.
  GLuint vao = 0, emptyVao = 0, instanceVbo = 0, noiseTexture = 0;
  std::unordered_map<std::string, GLint> uniforms;
  std::unordered_map<const gfx::MeshData*, GpuMesh> meshes;
  std::unordered_map<uint64_t, GroundEntry> grounds;
  // Unknown names already logged, so that a missing mesh gives one error and not one each frame.
  std::vector<std::string> reportedMeshes;
  // A member so that its memory is reused from frame to frame. Entry 0 is the identity placement.
  std::vector<Instance> instances;
  DrawOrder drawOrder;
  // stats counts the frame in progress and is copied to last at its end, so callers get the totals
  // of a complete frame.
  gfx::FrameStats stats, last;
  long long frame = 0;

  // Looks a uniform up once and remembers it under the program number and name, such as "3uFog". A
  // location of -1, for a name the program does not use, is remembered too; GL ignores values sent
  // to it.
  GLint u(GLuint program, const char* name) {
    std::string key = std::to_string(program) + name;
    auto it = uniforms.find(key);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(program, name);
    uniforms[key] = loc;
    return loc;
  }
};

Renderer::Impl::~Impl() {
  for (auto& [k, m] : meshes) glDeleteBuffers(1, &m.vbo);
  // A ground without water has vbo 0 there, which glDeleteBuffers ignores.
  for (auto& [k, g] : grounds) {
    glDeleteBuffers(1, &g.ground.vbo);
    glDeleteBuffers(1, &g.water.vbo);
  }
  if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  if (noiseTexture) glDeleteTextures(1, &noiseTexture);
  for (GLuint p : {meshProgram, waterProgram, skyProgram, weatherProgram}) {
    if (p) glDeleteProgram(p);
  }
}

// Each program is built only if the one before it succeeded, so error keeps the first failure and
// testing the last program is enough. An early return leaves the remaining names at 0, which the
// destructor allows for.
bool Renderer::Impl::init() {
  meshProgram = gfx::buildProgram(kMeshVertex, kMeshFragment, "mesh", error);
  if (meshProgram) waterProgram = gfx::buildProgram(kWaterVertex, kWaterFragment, "water", error);
  if (waterProgram) skyProgram = gfx::buildProgram(kSkyVertex, kSkyFragment, "sky", error);
  if (skyProgram)
    weatherProgram = gfx::buildProgram(kWeatherVertex, kWeatherFragment, "weather", error);
  if (!weatherProgram) return false;
  if (!ui.init(engine.log(), error)) return false;
  if (!shot.init(error)) return false;
  glGenVertexArrays(1, &vao);
  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  // The mesh layout: three attributes a vertex, five a copy (model matrix columns and tint).
  glBindVertexArray(vao);
  for (int a = 0; a < 8; ++a) glEnableVertexAttribArray(a);
  // A divisor of 1 moves these attributes on once a copy instead of once a vertex. Where they
  // point is set by drawMesh, anew for each draw.
  for (int a = 3; a < 8; ++a) glVertexAttribDivisor(a, 1);
  glBindVertexArray(0);

  // The sky samples its noise on unit 1; unit 0 is the interface's atlas.
  std::vector<uint8_t> noise = skyNoise();
  const int side = kNoiseCells * kNoiseTexelsPerCell;
  glGenTextures(1, &noiseTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, noiseTexture);
  // The rows are packed bytes; under GL's default alignment of 4, a side not divisible by 4 would
  // be read askew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Cloud coordinates run far outside 0..1 and drift with time, so the tile has to repeat both
  // ways.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glActiveTexture(GL_TEXTURE0);
  // glUniform1i acts on the program in use. The value stays with the program, so setting it here
  // once is enough.
  glUseProgram(skyProgram);
  glUniform1i(glGetUniformLocation(skyProgram, "uNoise"), 1);
  glUseProgram(0);
  return true;
}

// Copies the vertices into a new static buffer, which the caller then owns. The source is not
// needed for drawing afterwards.
GpuMesh Renderer::Impl::upload(const gfx::MeshData& mesh) {
  GpuMesh g;
  g.vertices = static_cast<GLsizei>(mesh.vertices.size());
  g.parts = mesh.parts;
  // An empty mesh gets no buffer; drawMesh returns on its zero count before binding anything.
  if (g.vertices == 0) return g;
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(gfx::Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  return g;
}

// Uploads on first request. The reference stays good while other meshes are added, because
// unordered_map does not move its elements.
const GpuMesh& Renderer::Impl::meshFor(const gfx::MeshData* data) {
  auto it = meshes.find(data);
  if (it != meshes.end()) return it->second;
  return meshes.emplace(data, upload(*data)).first->second;
}

// Draws count copies, starting at entry first of the instance list. A negative vertexCount means
// everything from firstVertex to the end. The caller must have bound vao, chosen the program and
// filled instanceVbo with this frame's list.
void Renderer::Impl::drawMesh(const GpuMesh& mesh, size_t first, size_t count, GLint firstVertex,
                              GLsizei vertexCount) {
  if (vertexCount < 0) vertexCount = mesh.vertices - firstVertex;
  if (vertexCount <= 0 || count == 0) return;
  // glVertexAttribPointer takes the buffer bound at the moment of the call, so the vertex
  // attributes must be set before instanceVbo is bound below.
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gfx::Vertex),
                        reinterpret_cast<void*>(offsetof(gfx::Vertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(gfx::Vertex),
                        reinterpret_cast<void*>(offsetof(gfx::Vertex, normal)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(gfx::Vertex),
                        reinterpret_cast<void*>(offsetof(gfx::Vertex, color)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // OpenGL ES 3.0 has no draw call with a starting instance, so the start goes into the pointers:
  // first = 10 gives byte 680, and the tint is then read at 744.
  size_t base = first * sizeof(Instance);
  for (int c = 0; c < 4; ++c) {
    // A mat4 attribute takes four slots, one for each column.
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + c * 16));
  }
  glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, tint)));
  glDrawArraysInstanced(GL_TRIANGLES, firstVertex, vertexCount, static_cast<GLsizei>(count));
  stats.drawCalls += 1;
  // For example, 36 vertices drawn as 10 copies count as 12 * 10 = 120 triangles.
  stats.triangles += vertexCount / 3 * static_cast<int>(count);
}

// The first light that is active and enabled wins and the rest are ignored. Null makes drawScene
// use default light and leave out the sky.
const SunLight* Renderer::Impl::activeSun() const {
  if (!TypeOf<SunLight>::info) return nullptr;
  for (Component* c : engine.componentsOfType(*TypeOf<SunLight>::info, false)) {
    if (c->isActiveAndEnabled()) return static_cast<const SunLight*>(c);
  }
  return nullptr;
}

namespace {

// The six planes of the view in world space, normals pointing inwards. They come from the clip
// rule -w <= x, y, z <= w.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& m) {
    // glm stores columns; after transposing, t[0] to t[3] are the rows that the plane sums need.
    glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Unit normals make the plane distance a length in world units, comparable with a radius.
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  // False only if the sphere lies wholly behind one plane: at distance -3 a radius of 2 is out and
  // a radius of 4 stays. A sphere just outside a corner may still pass, which costs a draw but
  // loses nothing visible.
  bool visible(glm::vec3 c, float r) const {
    for (const auto& p : planes) {
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

// The longest axis, so that a scaled bounding sphere still covers the mesh: scales of 1, 3 and 2
// give 3.
float maxScale(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Cache key for a terrain's buffers: its shape together with its colours and snow settings.
// Changing one of these leads to new buffers, while the old ones age out of the cache. A setting
// that alters the built meshes must be part of this key, or the old look stays on screen.
uint64_t groundKey(const Terrain& t) {
  uint64_t k = t.shapeKey();
  auto mix = [&](glm::vec4 v) {
    for (int i = 0; i < 4; ++i) {
      uint32_t bits;
      // Takes the float's exact bits, so the smallest change counts as a new look.
      std::memcpy(&bits, &v[i], 4);
      k = (k ^ bits) * 0x100000001b3ULL;
    }
  };
  mix(glm::vec4(t.grassColor, t.snowLine));
  mix(glm::vec4(t.dryColor, t.snowCover));
  mix(glm::vec4(t.heatherColor, 0.0f));
  mix(glm::vec4(t.rockColor, 0.0f));
  mix(glm::vec4(t.snowColor, 0.0f));
  mix(t.waterColor);
  return k;
}

}  // namespace

// Works in three steps: gather visible copies into groups, upload them all at once, then draw pass
// by pass. Without a sun the default SunLight supplies light and fog. It ends with blending off
// and depth writes on.
void Renderer::Impl::drawScene(const Camera& camera, const SunLight* sunOrNull) {
  static const SunLight kClearDay;
  const SunLight& sun = sunOrNull ? *sunOrNull : kClearDay;
  const float w = static_cast<float>(std::max(engine.screenWidth(), 1));
  const float h = static_cast<float>(std::max(engine.screenHeight(), 1));
  glm::mat4 view = camera.viewMatrix();
  glm::mat4 proj = camera.projectionMatrix(w / h);
  glm::mat4 viewProj = proj * view;
  glm::vec3 camPos = camera.object().position();
  // direction is the way the light travels and the shaders want the way to the sun, hence the
  // minus. A vector too short to normalise would give NaN, so the sun then stands overhead.
  glm::vec3 toSun =
      glm::length(sun.direction) > 1e-6f ? -glm::normalize(sun.direction) : glm::vec3(0, 1, 0);
  Frustum frustum(viewProj);
  // Beyond this the fog hides everything; props there are not drawn.
  float fogGone = sun.fogDensity > 0.0f ? 2.3f / sun.fogDensity : std::max(sun.fogEnd, 1.0f);
  // At 2.3 / density the shader's fog leaves exp(-5.29), about 0.5%, of a colour: 230 units for a
  // density of 0.01. The far plane may cut that shorter.
  fogGone = std::min(fogGone, camera.farClipPlane);
  // Pixels covered by a small angle at the screen's centre: 1080 rows at 60 degrees give 540 /
  // 0.577, about 935, so a radius of 1 at distance 100 covers some 9 pixels. The floor of 1 degree
  // keeps the divisor from reaching zero.
  const float pixelsPerRadian =
      h * 0.5f / std::tan(glm::radians(std::max(camera.fieldOfView, 1.0f)) * 0.5f);

  // Gather: one instanced draw per mesh, the ground and water per Terrain.
  instances.clear();
  // Must stay entry 0: ground and water vertices are already in world space and are drawn with
  // this one copy.
  instances.push_back({glm::mat4(1.0f), 0xffffffffU});  // the ground's own placement
  struct Group {
    const gfx::MeshData* mesh;
    bool faint;  // tinted see-through: drawn blended, after the solid things
    std::vector<std::pair<float, Instance>> items;  // by distance
  };
  std::vector<Group> groups;
  // Positions in groups, not pointers, because groups moves its elements as it grows. With two
  // maps, a mesh that has both solid and faint copies gets a group for each.
  std::unordered_map<const gfx::MeshData*, size_t> groupOf, faintGroupOf;
  // How many pixels a copy's bounds cover in radius, seen from here.
  auto pixelsOf = [&](glm::vec3 c, float r) {
    float dist = glm::length(c - camPos);
    // With the eye inside the bounds the copy counts as huge, which also avoids dividing by zero.
    return dist > r ? r * pixelsPerRadian / dist : 1e9f;
  };
  auto add = [&](const gfx::MeshData* mesh, const gfx::MeshData* far, const glm::mat4& model,
                 uint32_t tint, bool fogCull) {
    glm::vec3 c = glm::vec3(model * glm::vec4(mesh->boundsCenter, 1.0f));
    float r = mesh->boundsRadius * maxScale(model);
    if (!frustum.visible(c, r)) return;
    float dist = glm::length(c - camPos);
    if (fogCull && dist - r > fogGone) return;
    // Copies smaller than about a pixel and a half are left out (through a scope they grow),
    // and small ones get the plainer stand-in.
    float pixels = pixelsOf(c, r);
    if (fogCull && pixels < 1.5f) return;
    if (far && pixels < kFarPixels) mesh = far;
    // Alpha of 250 and up, about 0.98, counts as solid; a tint at half alpha goes to the blended
    // pass.
    const bool faint = (tint >> 24) < 250;
    // Offers the next free position; if the mesh already has a group, emplace keeps the old one
    // and fresh is false.
    auto [it, fresh] = (faint ? faintGroupOf : groupOf).emplace(mesh, groups.size());
    if (fresh) groups.push_back({mesh, faint, {}});
    groups[it->second].items.push_back({dist, {model, tint}});
  };
  gfx::MeshLibrary& meshes = engine.registry().library<gfx::MeshLibrary>();
  const RigLibrary& rigs = engine.registry().library<RigLibrary>();
  // Null means nothing to draw. An empty name is skipped without an error.
  auto lookup = [&](const std::string& name) -> const gfx::MeshData* {
    const gfx::MeshData* m = meshes.mesh(name);
    if (!m && !name.empty() &&
        std::find(reportedMeshes.begin(), reportedMeshes.end(), name) == reportedMeshes.end()) {
      reportedMeshes.push_back(name);
      engine.log().error("Mesh \"" + name + "\" is not one of the game's meshes; it is not drawn");
    }
    return m;
  };
  std::vector<const Terrain*> terrains;
  for (const Drawable* d : drawOrder.of(engine)) {
    const GameObject& o = d->object();
    switch (d->drawableType()) {
      case Drawable::Type::Mesh: {
        const auto* mr = static_cast<const MeshRenderer*>(d);
        // An animated rigged mesh is drawn part by part in its pose; each part of every copy
        // goes into that part's one instanced draw.
        const Rig* rig = rigs.forMesh(mr->mesh);
        // Without a rig or a pose, parts stays null and the mesh is drawn whole below.
        const Pose* pose = rig ? animatedPose(o, *rig) : nullptr;
        const auto* parts = pose ? meshes.parts(mr->mesh) : nullptr;
        if (parts) {
          glm::mat4 model = o.localToWorld();
          uint32_t tint = packTint(mr->color);
          // A copy a few pixels across is drawn in the plainer parts, in the same pose.
          if (const gfx::MeshData* whole = lookup(mr->mesh)) {
            glm::vec3 c = glm::vec3(model * glm::vec4(whole->boundsCenter, 1.0f));
            // The whole mesh's bounds decide, so all parts of one animal change together.
            if (pixelsOf(c, whole->boundsRadius * maxScale(model)) < kFarPixelsAnimated) {
              if (const auto* far = meshes.farParts(mr->mesh)) parts = far;
            }
          }
          for (size_t i = 0; i < parts->size() && i < pose->model.size(); ++i) {
            if (!(*parts)[i]->vertices.empty())
              add((*parts)[i], nullptr, model * pose->model[i], tint, false);
          }
        } else if (const gfx::MeshData* m = lookup(mr->mesh)) {
          add(m, meshes.far(mr->mesh), o.localToWorld(), packTint(mr->color), false);
        }
        break;
      }
      case Drawable::Type::Props: {
        const auto* ps = static_cast<const PropScatter*>(d);
        if (const gfx::MeshData* m = lookup(ps->kind)) {
          uint32_t tint = packTint(ps->color);
          const gfx::MeshData* far = meshes.far(ps->kind);
          // The placements serve as world matrices as they are; the object's own transform is not
          // applied.
          for (const glm::mat4& p : ps->placements()) add(m, far, p, tint, true);
        }
        break;
      }
      case Drawable::Type::Ground:
        terrains.push_back(static_cast<const Terrain*>(d));
        break;
    }
  }
  // Where each group begins in the instance list: groups of 3 and 5 copies start at 1 and 4, after
  // the ground's entry.
  std::vector<size_t> firsts;
  // Near copies first, so that the depth test spares the pixels of those behind them.
  for (Group& g : groups) {
    std::sort(g.items.begin(), g.items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    firsts.push_back(instances.size());
    for (const auto& item : g.items) instances.push_back(item.second);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Replaces the whole buffer each frame. It has to come before the first drawMesh, and with entry
  // 0 present it is not empty.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  // Faces wind anticlockwise about their normals; a mirroring view turns that round.
  glFrontFace(glm::determinant(glm::mat3(view)) < 0.0f ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glUseProgram(meshProgram);
  glUniformMatrix4fv(u(meshProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(u(meshProgram, "uToSun"), 1, glm::value_ptr(toSun));
  glUniform3fv(u(meshProgram, "uSunColor"), 1, glm::value_ptr(sun.color));
  glUniform3fv(u(meshProgram, "uAmbient"), 1, glm::value_ptr(sun.ambientColor));
  glUniform3fv(u(meshProgram, "uFogColor"), 1, glm::value_ptr(sun.fogColor));
  glUniform3f(u(meshProgram, "uFog"), sun.fogDensity, sun.fogStart, sun.fogEnd);
  glUniform3fv(u(meshProgram, "uCamPos"), 1, glm::value_ptr(camPos));
  glBindVertexArray(vao);

  std::vector<const GroundEntry*> waters;
  for (const Terrain* t : terrains) {
    uint64_t key = groundKey(*t);
    auto it = grounds.find(key);
    // The first frame with a new look pays for building and uploading both meshes; later frames
    // find them here.
    if (it == grounds.end()) {
      GroundEntry e;
      e.ground = upload(gfx::buildTerrainMesh(*t));
      e.water = upload(gfx::buildWaterMesh(*t));
      it = grounds.emplace(key, e).first;
    }
    it->second.lastUsed = frame;
    // The ground's patches in view, neighbours in one draw. Its faces turned away are always
    // behind nearer ground (the eye is above it), so they are culled.
    const GpuMesh& g = it->second.ground;
    glEnable(GL_CULL_FACE);
    // The run of adjoining visible patches not yet drawn. With patches of 96 vertices and the
    // third of four out of view, the run grows to 192, is drawn at the third, and a new one starts
    // at 288.
    GLint runStart = 0;
    GLsizei runCount = 0;
    for (const gfx::MeshPart& part : g.parts) {
      bool seen = frustum.visible(part.center, part.radius) &&
                  glm::length(part.center - camPos) - part.radius < fogGone;
      if (seen && runCount > 0 && runStart + runCount == part.first) {
        runCount += part.count;
        continue;
      }
      if (runCount > 0) drawMesh(g, 0, 1, runStart, runCount);
      runStart = part.first;
      runCount = seen ? part.count : 0;
    }
    // The last run has no later patch to end it.
    if (runCount > 0) drawMesh(g, 0, 1, runStart, runCount);
    // A ground that is not split into patches is drawn whole, untested.
    if (g.parts.empty()) drawMesh(g, 0, 1);
    // Other meshes show both sides of their faces, so culling must not carry over.
    glDisable(GL_CULL_FACE);
    // Water waits until the sky is drawn, since it blends with what lies behind. The pointer
    // survives further terrains being added to the map.
    if (it->second.water.vertices > 0) waters.push_back(&it->second);
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].faint) drawMesh(meshFor(groups[i].mesh), firsts[i], groups[i].items.size());
  }

  // The sky after the solid things, on the far plane: only the pixels they left are shaded.
  if (sunOrNull) {
    glEnable(GL_DEPTH_TEST);
    // The sky's depth is exactly 1, the same as the cleared depth, so a plain less-than test would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram);
    // Takes the screen's corners back to points on the far plane, from which the shader gets its
    // view rays.
    glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(u(skyProgram, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(u(skyProgram, "uCamPos"), 1, glm::value_ptr(camPos));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noiseTexture);
    glActiveTexture(GL_TEXTURE0);
    glUniform3fv(u(skyProgram, "uSkyTop"), 1, glm::value_ptr(sun.skyTop));
    glUniform3fv(u(skyProgram, "uSkyHorizon"), 1, glm::value_ptr(sun.skyHorizon));
    glUniform3fv(u(skyProgram, "uFogColor"), 1, glm::value_ptr(sun.fogColor));
    glUniform3fv(u(skyProgram, "uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(u(skyProgram, "uSunColor"), 1, glm::value_ptr(sun.sunColor));
    glUniform1f(u(skyProgram, "uSunSize"), sun.sunSize);
    glUniform1f(u(skyProgram, "uStars"), sun.stars);
    glUniform1f(u(skyProgram, "uClouds"), std::clamp(sun.clouds, 0.0f, 1.0f));
    glUniform3fv(u(skyProgram, "uCloudColor"), 1, glm::value_ptr(sun.cloudColor));
    // Wrapping keeps the time precise as a float: just below 10000 its steps are about a
    // thousandth of a second.
    glUniform1f(u(skyProgram, "uTime"),
                static_cast<float>(std::fmod(engine.time().realtimeSinceStartup, 10000.0)));
    glBindVertexArray(emptyVao);
    // The corners (-1, -1), (3, -1) and (-1, 3) cover the whole screen with one triangle.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 1;
    stats.triangles += 1;
  }

  if (!waters.empty()) {
    glUseProgram(waterProgram);
    glUniformMatrix4fv(u(waterProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u(waterProgram, "uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(u(waterProgram, "uSunColor"), 1, glm::value_ptr(sun.color));
    glUniform3fv(u(waterProgram, "uAmbient"), 1, glm::value_ptr(sun.ambientColor));
    glUniform3fv(u(waterProgram, "uFogColor"), 1, glm::value_ptr(sun.fogColor));
    glUniform3f(u(waterProgram, "uFog"), sun.fogDensity, sun.fogStart, sun.fogEnd);
    glUniform3fv(u(waterProgram, "uCamPos"), 1, glm::value_ptr(camPos));
    glUniform3fv(u(waterProgram, "uSkyHorizon"), 1, glm::value_ptr(sun.skyHorizon));
    glBindVertexArray(vao);
    glEnable(GL_BLEND);
    // Colours blend by alpha, while ZERO, ONE keeps the alpha already in the frame.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Water is hidden by nearer solids but leaves no depth, so faint things below the surface are
    // still drawn.
    glDepthMask(GL_FALSE);
    for (const GroundEntry* e : waters) drawMesh(e->water, 0, 1);
  }
  // Faint things (a bullet's trail) over everything solid, blended, leaving the depth as it is.
  bool faintBound = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].faint) continue;
    // Switched once, and only if there is something faint. The mesh program still holds the
    // uniforms set for the solid pass.
    if (!faintBound) {
      glUseProgram(meshProgram);
      glBindVertexArray(vao);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      faintBound = true;
    }
    drawMesh(meshFor(groups[i].mesh), firsts[i], groups[i].items.size());
  }
  glBindVertexArray(0);

  // Grounds not drawn for a while (a level left behind) are let go.
  for (auto it = grounds.begin(); it != grounds.end();) {
    // An entry last used in frame 100 stays through frame 400 and goes in 401. This has to follow
    // the water pass, which holds pointers into the map.
    if (frame - it->second.lastUsed > 300) {
      glDeleteBuffers(1, &it->second.ground.vbo);
      glDeleteBuffers(1, &it->second.water.vbo);
      it = grounds.erase(it);
    } else {
      ++it;
    }
  }

  bool rain = sun.weather == "rain", snow = sun.weather == "snow";
  // Half the amount gives 700 streaks of rain or 900 flakes; weather of another name gives none.
  int drops =
      static_cast<int>(std::clamp(sun.weatherAmount, 0.0f, 1.0f) * (snow ? 1800.0f : 1400.0f));
  if ((rain || snow) && drops > 0) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glUseProgram(weatherProgram);
    // The camera's right in world space. Drops widen along it and so face the viewer, while their
    // length stays vertical.
    glm::vec3 right = glm::normalize(glm::vec3(glm::inverse(view)[0]));
    glUniformMatrix4fv(u(weatherProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u(weatherProgram, "uCamPos"), 1, glm::value_ptr(camPos));
    glUniform3fv(u(weatherProgram, "uRight"), 1, glm::value_ptr(right));
    glUniform1f(u(weatherProgram, "uTime"),
                static_cast<float>(std::fmod(engine.time().realtimeSinceStartup, 10000.0)));
    glUniform1f(u(weatherProgram, "uSnow"), snow ? 1.0f : 0.0f);
    glm::vec4 color =
        snow ? glm::vec4(1.0f, 1.0f, 1.0f, 0.9f) : glm::vec4(0.75f, 0.78f, 0.82f, 0.45f);
    glUniform4fv(u(weatherProgram, "uColor"), 1, glm::value_ptr(color));
    glBindVertexArray(emptyVao);
    // Six vertices make the two triangles of a drop, and the instance number seeds its place.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, drops);
    stats.drawCalls += 1;
    stats.triangles += 2 * drops;
    glBindVertexArray(0);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Runs the frame's passes in order. Without a camera the screen is cleared to black and the scene
// left out, but the shot and interface passes still run.
void Renderer::Impl::draw() {
  stats = {};
  ++frame;
  const int w = std::max(engine.screenWidth(), 1), h = std::max(engine.screenHeight(), 1);
  glViewport(0, 0, w, h);
  // glClear obeys the depth mask; with it off, the old depth would stay and hide the new frame.
  glDepthMask(GL_TRUE);
  const Camera* camera = Camera::active(engine);
  const SunLight* sun = activeSun();
  glm::vec3 clear(0.0f);
  // Under a sun the clear colour is the fog's, matching what distant things fade into.
  if (camera) clear = sun ? sun->fogColor : glm::vec3(camera->backgroundColor);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (ok) {
    if (camera) drawScene(*camera, sun);
    shot.draw(engine, camera, stats);
    ui.draw(engine, stats);
  }
  last = stats;
}

// A failed start does not throw: it is logged, and ok() and error() report it.
Renderer::Renderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  impl_->ok = impl_->init();
  if (!impl_->ok) engine.log().error("Renderer: " + impl_->error);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

bool Renderer::ok() const {
  return impl_->ok;
}
const std::string& Renderer::error() const {
  return impl_->error;
}
namespace {
// Seconds from process start to the first finished frame, negative until then. All renderers in
// the process share it.
double gFirstFrame = -1.0;
}

void Renderer::drawFrame() {
  impl_->draw();
  if (gFirstFrame < 0.0) {
    // Waits for the GPU, so that the time includes the drawing itself. Later frames skip this
    // stall.
    glFinish();
    gFirstFrame = secondsSinceProcessStart();
  }
}

void Renderer::finish() {
  glFinish();
}

double Renderer::firstFrameSeconds() {
  return gFirstFrame;
}

Renderer::Stats Renderer::lastFrameStats() const {
  return {impl_->last.drawCalls, impl_->last.triangles};
}

// Fills rgba with four bytes a pixel, bottom row first, and resizes it to fit: 1920 x 1080 takes
// 8,294,400 bytes.
bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = std::max(impl_->engine.screenWidth(), 1);
  height = std::max(impl_->engine.screenHeight(), 1);
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

// Reads the frame back, turns it the right way up and encodes it in memory. If the read fails, png
// is left as it was.
bool Renderer::screenshotPng(std::vector<uint8_t>& png, std::string& error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!readPixels(rgba, w, h)) {
    error = "the frame could not be read back";
    return false;
  }
  // PNG rows run from the top; the frame's from the bottom. The window's alpha means nothing.
  std::vector<uint8_t> rows(rgba.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  // Output row 0 takes frame row h - 1, and so on down.
  for (int y = 0; y < h; ++y) std::memcpy(&rows[y * stride], &rgba[(h - 1 - y) * stride], stride);
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  png.clear();
  // The encoder may hand over its output in pieces, so each is appended. The lambda captures
  // nothing, which lets it pass as a C callback; png travels through the context pointer.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, rows.data(), static_cast<int>(stride))) {
    error = "the frame could not be encoded as PNG";
    return false;
  }
  return true;
}

bool Renderer::writeScreenshot(const std::string& pngPath, std::string& error) {
  std::vector<uint8_t> png;
  if (!screenshotPng(png, error)) return false;
  FILE* f = std::fopen(pngPath.c_str(), "wb");
  // Fewer bytes written than asked for, as on a full disk, counts as failure.
  bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose writes out what is still buffered, so an error may show up only here.
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

}  // namespace bf
