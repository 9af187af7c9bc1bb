/*
 * Lays the sniper scope's mask and the blood veil over the 3D view with one screen-covering
 * triangle, whose fragment shader works out both. draw asks overlaysOf what the given camera's
 * object calls for and passes the answer on as uniforms; it returns before touching GL state when
 * neither overlay shows. init must have succeeded first, with the GL context current: until there
 * is a program, draw does nothing.
 */
#include "platform/render/shot_pass.h"

#include <algorithm>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/player/shooter.h"

namespace bf::gfx {

namespace {

// The corners come from gl_VertexID alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3). That
// triangle covers the whole -1..1 square, so no vertex buffer is needed and the vertex array stays
// without attributes.
const char* kVertex = R"(#version 300 es
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The scope: black outside a circle of 0.46 of the short side, a dark rim and a soft falloff
// inside it, a reticle of fine lines that thicken towards the rim, with a gap and a dot at the
// centre and small marks below it. The veil: red, strongest at the edges of the screen.
const char* kFragment = R"(#version 300 es
precision highp float;
uniform vec2 uScreen;
uniform float uScope;
uniform float uBlood;
out vec4 frag;
void main() {
  vec2 p = gl_FragCoord.xy - 0.5 * uScreen;
  float r = length(p);
  float R = 0.46 * min(uScreen.x, uScreen.y);
  vec4 c = vec4(0.0);
  if (uScope > 0.5) {
    float outside = smoothstep(R - 1.5, R + 1.5, r);
    float rim = smoothstep(R - 14.0, R - 2.0, r) * 0.85;
    float shade = smoothstep(0.55 * R, R, r) * 0.35;
    float a = max(outside, max(rim, shade));
    float w = r > 0.62 * R ? 3.0 : 0.9;
    float line = 0.0;
    if (r < R && r > 0.035 * R) {
      line = max(1.0 - smoothstep(w - 0.6, w + 0.6, abs(p.x)), 1.0 - smoothstep(w - 0.6, w + 0.6, abs(p.y)));
    }
    float dot = 1.0 - smoothstep(2.0, 3.2, r);
    float marks = 0.0;
    for (int i = 1; i <= 4; ++i) {
      vec2 m = vec2(0.0, -float(i) * 0.09 * R);
      marks = max(marks, 1.0 - smoothstep(1.6, 2.6, length(p - m)));
    }
    a = max(a, max(line, max(dot, marks)));
    c = vec4(0.0, 0.0, 0.0, a);
  }
  if (uBlood > 0.0) {
    float edge = clamp(r / (0.5 * length(uScreen)), 0.0, 1.0);
    float v = uBlood * (0.22 + 0.7 * smoothstep(0.25, 1.0, edge));
    vec3 red = vec3(0.55, 0.02, 0.02);
    // The veil over whatever the scope left.
    float a = v + c.a * (1.0 - v);
    vec3 rgb = a > 0.0 ? (red * v + c.rgb * c.a * (1.0 - v)) / a : red;
    c = vec4(rgb, a);
  }
  frag = c;
}
)";

}  // namespace

ShotPass::~ShotPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool ShotPass::init(std::string& error) {
  program_ = buildProgram(kVertex, kFragment, "shot overlays", error);
  if (!program_) return false;
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uScope_ = glGetUniformLocation(program_, "uScope");
  uBlood_ = glGetUniformLocation(program_, "uBlood");
  glGenVertexArrays(1, &vao_);
  return true;
}

ShotPass::Overlays ShotPass::overlaysOf(const Camera* camera) {
  Overlays o;
  if (!camera) return o;
  const GameObject& obj = camera->object();
  if (auto* scope = obj.getComponent<SniperScope>();
      scope && scope->isActiveAndEnabled() && scope->scoped()) {
    const Camera* own = scope->camera.get();
    // A scope that names no camera counts for the one whose object carries it. One that names a
    // different camera leaves this view without a mask.
    o.scope = !own || own == camera;
  }
  if (auto* filter = obj.getComponent<BloodHitFilter>(); filter && filter->isActiveAndEnabled())
    o.blood = std::clamp(filter->LightReflect, 0.0f, 1.0f);
  return o;
}

void ShotPass::draw(Engine& engine, const Camera* camera, FrameStats& stats) {
  Overlays o = overlaysOf(camera);
  if (!program_ || (!o.scope && o.blood <= 0.0f)) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Colour blends by the shader's alpha, but the factors zero and one for alpha keep what the
  // target already holds there.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(program_);
  glUniform2f(uScreen_, static_cast<float>(std::max(engine.screenWidth(), 1)),
              static_cast<float>(std::max(engine.screenHeight(), 1)));
  glUniform1f(uScope_, o.scope ? 1.0f : 0.0f);
  glUniform1f(uBlood_, o.blood);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Depth writes must come back on, because the mask also governs depth clears. The depth test
  // itself stays off after this pass.
  glDepthMask(GL_TRUE);
  stats.drawCalls += 1;
  stats.triangles += 1;
}

}  // namespace bf::gfx
