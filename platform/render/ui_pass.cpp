/*
 * Draws the user interface as tinted triangles that all sample one atlas: a white block, the
 * game's pictures, and glyphs rasterised when a text first needs them. init builds the GL objects
 * and fills the fixed part of the atlas; after that, draw runs once a frame and its helpers append
 * to vertices_, which flush sends to the GPU. Triangles paint in the order they were queued, so
 * the order of calls decides what covers what. An early flush happens only before the scissor box
 * changes or the glyph area is reset, since triangles still queued depend on both.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/render/pictures.h"
#include "platform/window/pointer.h"
#include "platform/ui/text_layout.h"
#include "platform/render/ui_query.h"
#include "platform/ui/ui_walk.h"
#include "platform/input/input.h"
#include "platform/ui/labels.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"

namespace bf::gfx {

namespace {

// Positions arrive in screen pixels with the origin at the lower left. On a screen 1280 wide, x =
// 0 becomes -1, 640 becomes 0 and 1280 becomes 1.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 frag;
void main() { frag = texture(uAtlas, vUv) * vColor; }
)";

// Red goes into the lowest byte, so on a little-endian machine the bytes lie in memory as r, g, b,
// a, the order in which the colour attribute reads them. Channels outside 0..1 are clamped first,
// and the added half rounds: 0.5 becomes 128.
uint32_t pack(glm::vec4 c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

constexpr int kBoldKey = 1 << 20;  // font and glyph keys of bold text

}  // namespace

UiPass::~UiPass() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// Call once with the GL context current, before draw. The log is kept by pointer and must outlive
// this object. A false return leaves the reason in error; GL objects made up to then are released
// by the destructor.
bool UiPass::init(Log& log, std::string& error) {
  log_ = &log;
  program_ = buildProgram(kVertex, kFragment, "interface", error);
  if (!program_) return false;
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // A white block for plain rectangles, then the pictures; glyphs fill the rest on demand.
  std::vector<uint8_t> white(8 * 8 * 4, 255);
  allocate(8, 8, white_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, white_.x, white_.y, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE,
                  white.data());
  // Only the inner 4 by 4 texels of the 8 by 8 block are used. Linear filtering at the edge of a
  // plain rectangle then still reads white and not what lies beside the block.
  white_ = {white_.x + 2, white_.y + 2, 4, 4};
  for (const Picture& p : pictures()) {
    AtlasRect r;
    if (!allocate(p.width, p.height, r)) {
      error = "the picture atlas is too small for " + p.name;
      return false;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    p.rgba.data());
    pictures_[p.name] = {r, p.border};
  }
  // Glyphs start on a fresh shelf, so that flushing them keeps the pictures.
  shelfY_ += shelfH_;
  shelfX_ = 0;
  shelfH_ = 0;
  // Everything in the atlas before this row is permanent. resetGlyphs returns to it, so the white
  // block and the pictures are uploaded only once.
  glyphStartY_ = shelfY_;
  return true;
}

// Packs rectangles left to right on shelves, each as tall as its tallest entry, with a texel of
// margin on every side so that filtering does not reach a neighbour. On an empty shelf a 10 by 12
// request gets x = 1, moves shelfX_ to 12 and makes the shelf 14 high. Single rectangles are never
// given back. On false, out is unchanged.
bool UiPass::allocate(int w, int h, AtlasRect& out) {
  const int pad = 1;
  if (w + 2 * pad > atlasSize_) return false;
  if (shelfX_ + w + 2 * pad > atlasSize_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 2 * pad > atlasSize_) return false;
  out = {shelfX_ + pad, shelfY_ + pad, w, h};
  shelfX_ += w + 2 * pad;
  shelfH_ = std::max(shelfH_, h + 2 * pad);
  return true;
}

// Forgets the glyphs so that their space can be filled again. Queued triangles still point at the
// old texels, so flush must run first, and pointers that glyph returned earlier are no longer
// valid. The texture itself is not cleared.
void UiPass::resetGlyphs() {
  glyphs_.clear();
  shelfX_ = 0;
  shelfY_ = glyphStartY_;
  shelfH_ = 0;
}

// Null means that this size and face cannot be had. The failure is logged only once, because texts
// ask again every frame.
TTF_Font* UiPass::font(int pixelSize, bool bold) {
  TTF_Font* f = fonts_.font(pixelSize, bold);
  if (!f && !fonts_.failure().empty() && !fontReported_) {
    fontReported_ = true;
    log_->error("Text is not drawn: " + fonts_.failure());
  }
  return f;
}

// Returns the cached glyph, or rasterises it and uploads it to the atlas. Null means no font, no
// metrics or no room; it does not reset the atlas itself, because quads queued by the caller may
// still need the old glyphs. drawBlock handles that case.
const UiPass::Glyph* UiPass::glyph(int pixelSize, uint32_t cp, bool bold) {
  // The size and the bold flag fill the upper 32 bits and the character the lower ones. The key is
  // made before cp is replaced by drawnAs, so a character shown by a substitute is found under its
  // own code the next time.
  uint64_t key = (static_cast<uint64_t>(pixelSize + (bold ? kBoldKey : 0)) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  TTF_Font* f = font(pixelSize, bold);
  const FontSet::Metrics* m = f ? fonts_.metrics(pixelSize, cp, bold) : nullptr;
  if (!m) return nullptr;
  cp = m->drawnAs;
  Glyph g;
  g.advance = m->advance;
  // Only ink that reaches left of the pen moves the quad: a minX of -2 gives -2, while a minX of 3
  // gives 0.
  g.offsetX = std::min(0, m->minX);
  if (m->maxX > m->minX) {
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
      if (!allocate(rgba->w, rgba->h, g.rect)) {
        // The atlas is full: start the glyph cache again (what is queued already is drawn).
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
        return nullptr;
      }
      glBindTexture(GL_TEXTURE_2D, texture_);
      // A surface row may be longer than its visible pixels: with a pitch of 48 bytes, a glyph 10
      // wide has rows of 12 pixels. The value must return to 0 after the upload, because the
      // picture uploads count on tightly packed rows.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
      glTexSubImage2D(GL_TEXTURE_2D, 0, g.rect.x, g.rect.y, rgba->w, rgba->h, GL_RGBA,
                      GL_UNSIGNED_BYTE, rgba->pixels);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      g.drawn = true;
      SDL_FreeSurface(rgba);
    }
    if (s) SDL_FreeSurface(s);
  }
  // Glyphs without ink, such as a space, are stored too, as are those whose surface could not be
  // made. They keep drawn as it started and still move the pen by their advance, and the work is
  // not repeated for every text.
  return &glyphs_.emplace(key, g).first->second;
}

// Null tells the caller to use the white block instead. Each unknown name is remembered in
// reported_, so it is logged once and not in every frame.
const UiPass::PictureEntry* UiPass::picture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return &it->second;
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.push_back(name);
    std::string known;
    for (const Picture& p : pictures()) known += (known.empty() ? "" : ", ") + p.name;
    log_->error("Image picture \"" + name + "\" is not one of the game's pictures (" + known +
                "); it is drawn as a plain rectangle");
  }
  return nullptr;
}

void UiPass::quad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, uint32_t color) {
  // uvLo belongs to the lower-left corner on screen.
  Vertex a{lo, uvLo, color}, b{{hi.x, lo.y}, {uvHi.x, uvLo.y}, color};
  Vertex c{hi, uvHi, color}, d{{lo.x, hi.y}, {uvLo.x, uvHi.y}, color};
  triangle(a, b, c);
  triangle(a, c, d);
}

void UiPass::triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

// Sends all queued triangles in one draw and empties the queue; with nothing queued it does
// nothing. It binds its own program, texture and buffer, but blending, depth and scissor state
// must already be set, as draw and setClip do.
void UiPass::flush(FrameStats& stats) {
  if (vertices_.empty()) return;
  glUseProgram(program_);
  glUniform2f(uScreen_, screen_.x, screen_.y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  stats.drawCalls += 1;
  stats.triangles += static_cast<int>(vertices_.size() / 3);
  glBindVertexArray(0);
  vertices_.clear();
}

// Queues one image, tinted by color. Without a picture, or with an unknown one, the white block is
// stretched over the rectangle. scale turns the picture's border from atlas pixels into screen
// pixels; it does not resize the rectangle. Transparent colours and empty rectangles add nothing.
void UiPass::drawImage(const Image& image, const Rect& rect, float scale, glm::vec4 color,
                       FrameStats& stats) {
  if (color.a <= 0.0f) return;
  const PictureEntry* pic = image.picture.empty() ? nullptr : picture(image.picture);
  AtlasRect r = pic ? pic->rect : white_;
  const float inv = 1.0f / static_cast<float>(atlasSize_);
  // Screen y grows upwards, atlas rows downwards: the top of the rectangle is the first row.
  auto uvAt = [&](float fx, float fy) {  // fx, fy in 0..1 across the picture, fy from the bottom
    return glm::vec2((r.x + fx * r.w) * inv, (r.y + (1.0f - fy) * r.h) * inv);
  };
  uint32_t col = pack(color);
  float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  const std::string& method = image.fillMethod;
  glm::vec2 size = rect.size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;

  if (method == "radial") {
    if (fill <= 0.0f) return;
    // Filled clockwise from the bottom, as a dial.
    glm::vec2 c = (rect.min + rect.max) * 0.5f, h = size * 0.5f;
    // Angle 0 points straight down and a quarter turn points left, which makes growing angles run
    // clockwise on a screen whose y grows upwards.
    auto dir = [](float a) { return glm::vec2(-std::sin(a), -std::cos(a)); };
    auto edgePoint = [&](float a) {
      glm::vec2 d = dir(a);
      float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
      float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
      return c + d * std::min(tx, ty);
    };
    const float kTau = 6.2831853f;
    // This is the angle from straight down to the nearest corner, 45 degrees for a square. Each
    // corner the fill has passed becomes a fan point, as otherwise a triangle would cut straight
    // across it. Half a square ends at 180 degrees: the angles are 0, 45, 135 and 180, which makes
    // three triangles.
    float corner = std::atan2(h.x, h.y);
    float end = fill * kTau;
    std::vector<float> angles{0.0f};
    for (float a : {corner, 3.14159265f - corner, 3.14159265f + corner, kTau - corner}) {
      if (a < end) angles.push_back(a);
    }
    angles.push_back(end);
    auto vert = [&](glm::vec2 p) {
      glm::vec2 f = (p - rect.min) / size;
      return Vertex{p, uvAt(f.x, f.y), col};
    };
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
      triangle(vert(c), vert(edgePoint(angles[i])), vert(edgePoint(angles[i + 1])));
    }
    return;
  }

  // Horizontal fills from the left, vertical from the bottom: a cut in the picture's 0..1 space.
  glm::vec2 cut{1.0f, 1.0f};
  // Other method names leave the cut at 1, so the whole picture is drawn whatever fillAmount says.
  if (method == "horizontal") cut.x = fill;
  if (method == "vertical") cut.y = fill;
  if (cut.x <= 0.0f || cut.y <= 0.0f) return;
  glm::vec2 limit = rect.min + size * cut;

  // Nine slices when the picture has a border; one piece otherwise. Each piece is clipped to the
  // cut.
  float bPix = pic ? static_cast<float>(pic->border) : 0.0f;
  // Borders stop at half the rectangle, so that opposite ones meet and do not cross. A border of
  // 12 at scale 2 asks for 24 pixels; in a rectangle 40 wide it gets 20, and the empty middle
  // column is skipped in the loop below. The texture side keeps the full border: 12 of 48 texels
  // is 0.25.
  float bx = std::min(bPix * scale, size.x * 0.5f), by = std::min(bPix * scale, size.y * 0.5f);
  float ux = r.w > 0 && bPix > 0 ? bPix / r.w : 0.0f, uy = r.h > 0 && bPix > 0 ? bPix / r.h : 0.0f;
  float xs[4] = {rect.min.x, rect.min.x + bx, rect.max.x - bx, rect.max.x};
  float ys[4] = {rect.min.y, rect.min.y + by, rect.max.y - by, rect.max.y};
  float us[4] = {0.0f, ux, 1.0f - ux, 1.0f};
  float vs[4] = {0.0f, uy, 1.0f - uy, 1.0f};
  int n = bPix > 0 ? 3 : 1;
  if (n == 1) {
    xs[1] = rect.max.x;
    ys[1] = rect.max.y;
    us[1] = vs[1] = 1.0f;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      float x0 = xs[i], x1 = n == 1 ? xs[1] : xs[i + 1], y0 = ys[j],
            y1 = n == 1 ? ys[1] : ys[j + 1];
      float u0 = us[i], u1 = n == 1 ? us[1] : us[i + 1], v0 = vs[j],
            v1 = n == 1 ? vs[1] : vs[j + 1];
      if (x1 <= x0 || y1 <= y0 || x0 >= limit.x || y0 >= limit.y) continue;
      float cx1 = std::min(x1, limit.x), cy1 = std::min(y1, limit.y);
      // The texture is cut in the same proportion as the piece, so a partial fill reveals the
      // picture without squeezing it. A piece from x = 0 to 100 cut at 30 ends at 0.3 of its
      // texture span.
      float cu1 = u0 + (u1 - u0) * (cx1 - x0) / (x1 - x0),
            cv1 = v0 + (v1 - v0) * (cy1 - y0) / (y1 - y0);
      quad({x0, y0}, {cx1, cy1}, uvAt(u0, v0), uvAt(cu1, cv1), col);
    }
  }
  (void)stats;
}

// Gives the width in pixels of the widest line in the regular face. Only line breaks in the text
// count; nothing is wrapped here. It goes through glyph, so measuring also puts the characters
// into the atlas, and one that cannot be had adds no width.
float UiPass::measure(const std::string& text, int pixelSize) {
  float widest = 0.0f, line = 0.0f;
  for (uint32_t cp : decodeUtf8(text)) {
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0.0f;
      continue;
    }
    if (const Glyph* g = glyph(pixelSize, cp)) line += static_cast<float>(g->advance);
  }
  return std::max(widest, line);
}

// Lays out and queues a text of one or more runs; looks must hold one entry for each run of the
// block, in the same order. rich, when given, receives the boxes of the drawn links, and clip
// trims those boxes only, since the scissor trims the pixels.
void UiPass::drawBlock(const TextBlock& block, const std::vector<RunLook>& looks, const Rect& rect,
                       int px, RichText* rich, const Rect* clip, FrameStats& stats) {
  // All glyphs are brought into the atlas before a quad is queued, so the cache need not be reset
  // halfway through the text. When one is missing, the queue is drawn, the glyph area is emptied
  // and the text gets a second try. Glyphs still missing after that are skipped in the drawing
  // loop.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool missing = false;
    for (const TextRun& run : block.runs) {
      for (uint32_t cp : decodeUtf8(run.text)) {
        if (cp != '\n' && !glyph(px, cp, run.bold)) {
          missing = true;
          break;
        }
      }
      if (missing) break;
    }
    if (!missing) break;
    flush(stats);
    resetGlyphs();
  }
  const TextLayout layout = layoutText(fonts_, block, rect, px);
  std::vector<uint32_t> inks;
  for (const RunLook& look : looks) inks.push_back(pack(look.color));
  const float inv = 1.0f / static_cast<float>(atlasSize_);
  // The underline thickens with the text: 1 pixel at size 14, 2 at 28, and never less than 1.
  const float stroke = std::max(1.0f, std::round(px / 14.0f));
  for (const TextLayout::Line& line : layout.lines) {
    const float baseline = line.top - layout.ascent;
    // The open link belongs to one line, and the call after the last glyph closes it. A link that
    // wraps therefore gets an underline and a box on each of its lines.
    int linkOpen = -1;
    float linkStart = 0.0f, linkEnd = 0.0f;
    uint32_t linkInk = 0;
    auto closeLink = [&] {
      if (linkOpen < 0) return;
      // Underlined, and remembered for the pointer: the words' box, inside the list's viewport.
      Rect under{{linkStart, baseline - 2.0f * stroke}, {linkEnd, baseline - stroke}};
      quad(under.min, under.max, {(white_.x + 1) * inv, (white_.y + 1) * inv},
           {(white_.x + 2) * inv, (white_.y + 2) * inv}, linkInk);
      Rect box{{linkStart, line.top - layout.fontHeight}, {linkEnd, line.top}};
      if (clip) {
        box.min = glm::max(box.min, clip->min);
        box.max = glm::min(box.max, clip->max);
      }
      if (rich && box.max.x > box.min.x && box.max.y > box.min.y)
        rich->drawnLinks.push_back({box, linkOpen});
      linkOpen = -1;
    };
    const std::vector<TextLayout::Glyph>& glyphs = line.glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const TextLayout::Glyph& at = glyphs[i];
      const Glyph* g = glyph(px, at.codepoint, at.bold);
      if (!g) continue;
      const RunLook& look = looks[at.run];
      // A link's box ends with its last word, not with the space after it.
      const bool trailingSpace =
          at.codepoint == ' ' &&
          (i + 1 == glyphs.size() || looks[glyphs[i + 1].run].link != look.link);
      // A change of link ends the open one and may start the next at this glyph's pen position, so
      // two links that touch keep separate boxes. Plain text has a negative link and opens
      // nothing.
      if (look.link != linkOpen) {
        closeLink();
        if (look.link >= 0 && !trailingSpace) {
          linkOpen = look.link;
          linkStart = at.pen;
          linkInk = inks[at.run];
        }
      }
      if (g->drawn && look.color.a > 0.0f) {
        glm::vec2 lo{at.pen + g->offsetX, line.top - g->rect.h}, hi{lo.x + g->rect.w, line.top};
        quad(lo, hi, {g->rect.x * inv, (g->rect.y + g->rect.h) * inv},
             {(g->rect.x + g->rect.w) * inv, g->rect.y * inv}, inks[at.run]);
      }
      if (linkOpen >= 0 && !trailingSpace) linkEnd = at.pen + g->advance;
      if (trailingSpace) closeLink();
    }
    closeLink();
  }
}

// Draws a text of a single colour, without links. The font check must come before drawBlock, which
// would take a missing font for a full atlas and flush and reset the glyphs twice for each text.
void UiPass::drawText(const Text& text, const Rect& rect, int px, FrameStats& stats) {
  if (text.text.empty() || text.color.a <= 0.0f || px <= 0) return;
  if (!font(px)) return;
  drawBlock(plainText(text.text, text.alignment), {{text.color}}, rect, px, nullptr, nullptr,
            stats);
}

// Paints from back to front: the crosshair, the elements in the order walkUi visits them, the
// immediate labels, then the ads. Within an element the image comes first and the focus ring last.
void UiPass::draw(Engine& engine, FrameStats& stats) {
  // Fonts are closed only here, between frames: a text being laid out holds its fonts (a rich
  // text its regular and its bold one) until it is drawn.
  fonts_.trim();
  // At least 1 in each direction, because the vertex shader divides by the screen size.
  screen_ = {static_cast<float>(std::max(engine.screenWidth(), 1)),
             static_cast<float>(std::max(engine.screenHeight(), 1))};
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: a half-transparent quad over
  // alpha 1 gives 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // The button under a held pointer shows pressed: the input layer knows which it is.
  const Component* held = nullptr;
  const ads::AdsService* ads = engine.services().find<ads::AdsService>();
  bool adOver = ads && ads->fullScreen();
  if (const InputActions* in = inputOf(engine); in && !adOver) held = in->heldControl();
  // The control the controller's d-pad is on wears a ring.
  const Component* focused = nullptr;
  int focusedLink = -1;
  if (const InputActions* in = inputOf(engine); in && !adOver) {
    focused = in->focusedControl();
    focusedLink = in->focusedLink();
  }

  // The crosshair sits under the canvases, which may cover it with a menu.
  if (TypeOf<Crosshair>::info) {
    for (Component* c : engine.componentsOfType(*TypeOf<Crosshair>::info, false)) {
      auto* cross = static_cast<Crosshair*>(c);
      if (!cross->isActiveAndEnabled()) continue;
      // The crosshair's size is meant for a screen 720 high and grows with the real height: 32
      // becomes 48 at 1080.
      float s = cross->size * screen_.y / 720.0f;
      glm::vec2 mid = screen_ * 0.5f;
      Image look;
      look.picture = "crosshair";
      drawImage(look, {mid - glm::vec2(s * 0.5f), mid + glm::vec2(s * 0.5f)}, 1.0f, glm::vec4(1.0f),
                stats);
    }
  }

  // Columns and lists place their rows before anything is drawn: rows added this frame included.
  layoutUi(engine);

  walkUi(engine, [&](GameObject& o) {
    auto* rect = o.getComponent<UiRect>();
    if (!rect) return;
    Rect r = rect->screenRect(screen_);
    float scale = rect->scale(screen_);
    // Inside a list only the viewport shows; a row wholly outside it is not drawn at all.
    Rect clip;
    bool clipped = clipRectOf(o, screen_, clip);
    // Set for each element, but it flushes only when the box differs from the current one, so the
    // neighbouring rows of a list share a batch.
    setClip(clipped ? &clip : nullptr, stats);
    if (clipped && (r.max.x <= clip.min.x || r.min.x >= clip.max.x || r.max.y <= clip.min.y ||
                    r.min.y >= clip.max.y)) {
      // Boxes from an earlier frame would otherwise stay behind at the place where the row was
      // last visible.
      if (auto* rich = o.getComponent<RichText>()) rich->drawnLinks.clear();
      return;
    }
    // An animated element (a pulsing level button) grows about its centre, and its children
    // with it. A switched-off animator leaves the element at rest, not at its last pose: the
    // button that was preselected before goes back to its size.
    if (const AnimatedBase* anim = animatorOf(o, uiRig())) {
      const UiRect* owner = anim->object().getComponent<UiRect>();
      float grow = anim->pose() && anim->enabled() ? anim->pose()->local[0].scale : 1.0f;
      if (owner && grow != 1.0f) {
        Rect o2 = owner->screenRect(screen_);
        // Scaling about the centre of the animated owner, not of this element, keeps children in
        // place relative to it. With a centre at 150 and grow at 1.1, an owner from 100 to 200
        // becomes 95 to 205, and a child from 160 to 170 becomes 161 to 172. The scale grows too,
        // so text and borders follow.
        glm::vec2 c = (o2.min + o2.max) * 0.5f;
        r.min = c + (r.min - c) * grow;
        r.max = c + (r.max - c) * grow;
        scale *= grow;
      }
    }
    if (auto* image = o.getComponent<Image>(); image && image->enabled()) {
      glm::vec4 color = image->color;
      if (auto* button = o.getComponent<Button>()) {
        // Normal, pressed and disabled looks of a control.
        if (!button->interactable || !button->enabled()) {
          color *= glm::vec4(0.78f, 0.78f, 0.78f, 0.5f);
        } else if (static_cast<const Component*>(button) == held) {
          color *= glm::vec4(0.72f, 0.72f, 0.72f, 1.0f);
        }
      }
      drawImage(*image, r, scale, color, stats);
    }
    if (auto* toggle = o.getComponent<Toggle>(); toggle && toggle->enabled()) drawToggle(*toggle, r, stats);
    if (auto* slider = o.getComponent<Slider>(); slider && slider->enabled()) drawSlider(*slider, r, stats);
    if (auto* rich = o.getComponent<RichText>()) {
      // The boxes are rebuilt in each frame. They are cleared even when the text is disabled, so
      // that no link remains where nothing is drawn.
      rich->drawnLinks.clear();
      if (rich->enabled()) {
        drawRichText(*rich, r, static_cast<int>(std::lround(rich->fontSize * scale)), clipped ? &clip : nullptr,
                     stats);
      }
    }
    if (auto* text = o.getComponent<Text>(); text && text->enabled()) {
      drawText(*text, r, static_cast<int>(std::lround(text->fontSize * scale)), stats);
    }
    // This must follow the text drawing above, which has just filled drawnLinks. A negative
    // focusedLink rings the whole element; otherwise each box of that link gets a ring, one per
    // line if it wraps.
    if (focused && &focused->object() == &o) {
      if (focusedLink < 0) {
        focusRing(r, scale, stats);
      } else if (auto* rich = o.getComponent<RichText>()) {
        for (const RichText::LinkBox& box : rich->drawnLinks)
          if (box.link == focusedLink) focusRing(box.rect, scale * 0.5f, stats);
      }
    }
  });
  // Draws what is queued for the last list while its scissor still holds, then lifts it, so that
  // labels and ads are not cut off.
  setClip(nullptr, stats);
  // This frame's immediate labels, over everything else; then the list is empty for the next.
  static const std::vector<ImmediateLabel> noLabels;
  Labels* labels = engine.services().find<Labels>();
  for (const ImmediateLabel& l : labels ? labels->current() : noLabels) {
    Text t;
    t.text = l.text;
    t.color = l.color;
    t.alignment = l.alignment;
    drawText(t, l.rect, l.fontSize, stats);
  }
  if (labels) labels->clear();
  drawAds(engine, stats);
  // The remaining triangles must go out before blending is switched off below.
  flush(stats);
  glDisable(GL_BLEND);
}

// Limits drawing to a rectangle, or lifts the limit when clip is null. The scissor acts when
// triangles are drawn, not when they are queued, so the queue is flushed before each change.
void UiPass::setClip(const Rect* clip, FrameStats& stats) {
  if (!clip) {
    if (!clipping_) return;
    flush(stats);
    glDisable(GL_SCISSOR_TEST);
    clipping_ = false;
    return;
  }
  // Whole pixels, covering every pixel the viewport touches.
  int x0 = static_cast<int>(std::floor(clip->min.x)), y0 = static_cast<int>(std::floor(clip->min.y));
  int x1 = static_cast<int>(std::ceil(clip->max.x)), y1 = static_cast<int>(std::ceil(clip->max.y));
  // An edge pair of 10.3 and 20.2 becomes 10 and 21, a width of 11. An inverted rectangle gets
  // size 0, because glScissor rejects negative sizes.
  int box[4] = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  if (clipping_ && std::equal(box, box + 4, clipBox_)) return;
  flush(stats);
  glEnable(GL_SCISSOR_TEST);
  glScissor(box[0], box[1], box[2], box[3]);
  std::copy(box, box + 4, clipBox_);
  clipping_ = true;
}

// Here border is the wanted width in screen pixels, and the scale is worked out from it: 8 for a
// picture whose own border is 16 gives 0.5. Pictures without a border use 1.
void UiPass::drawPicture(const std::string& name, const Rect& rect, float border, glm::vec4 color,
                         FrameStats& stats) {
  Image look;
  look.picture = name;
  const PictureEntry* pic = picture(name);
  float scale = pic && pic->border > 0 ? border / static_cast<float>(pic->border) : 1.0f;
  drawImage(look, rect, scale, color, stats);
}

void UiPass::drawRichText(RichText& rich, const Rect& rect, int px, const Rect* clip, FrameStats& stats) {
  if (rich.text.empty() || px <= 0) return;
  // Both faces are needed before anything is laid out, since runs may mix them. If either is
  // missing, the whole text is left out.
  if (!font(px) || !font(px, true)) return;
  TextBlock block;
  block.alignment = rich.alignment;
  block.wrap = rich.wrap;
  block.endSpacesCount = false;
  std::vector<RunLook> looks;
  for (const RichText::Run& run : rich.markup().runs) {
    // A link takes the link colour even if its run has one of its own. Multiplying by the text's
    // alpha lets links and coloured runs fade together with the rest.
    glm::vec4 c = run.link >= 0 ? rich.linkColor : run.color.value_or(rich.color);
    c.a *= rich.color.a;
    block.runs.push_back({run.text, run.bold});
    looks.push_back({c, run.link});
  }
  drawBlock(block, looks, rect, px, &rich, clip, stats);
}

namespace {
const glm::vec4 kAccent{0.30f, 0.74f, 0.36f, 1.0f};     // on: a fresh green
const glm::vec4 kTrack{0.08f, 0.10f, 0.12f, 0.55f};     // the groove of a slider
const glm::vec4 kBoxRim{0.78f, 0.80f, 0.82f, 1.0f};
}  // namespace

void UiPass::drawToggle(const Toggle& toggle, const Rect& r, FrameStats& stats) {
  // A rounded box at the left of the control; green with a white check mark while on (the
  // scene's own graphic, when it has one, shows the check instead).
  float side = std::min(r.size().x, r.size().y);
  if (side <= 0.0f) return;
  float mid = (r.min.y + r.max.y) * 0.5f;
  Rect box{{r.min.x, mid - side * 0.5f}, {r.min.x + side, mid + side * 0.5f}};
  float dim = toggle.interactable ? 1.0f : 0.5f;
  bool drawCheck = toggle.isOn && !toggle.graphic;
  glm::vec4 fill = drawCheck ? kAccent : glm::vec4(1.0f);
  drawPicture("checkbox", box, 0.0f, glm::vec4(glm::vec3(fill), dim), stats);
  if (!drawCheck) drawPicture("checkbox_rim", box, 0.0f, glm::vec4(glm::vec3(kBoxRim), dim), stats);
  if (drawCheck) {
    glm::vec2 inset(side * 0.16f);
    drawPicture("check", {box.min + inset, box.max - inset}, 0.0f, glm::vec4(1.0f, 1.0f, 1.0f, dim), stats);
  }
}

void UiPass::drawSlider(const Slider& slider, const Rect& r, FrameStats& stats) {
  // A rounded groove, the part up to the value in green, and a round knob at the value; a scene's
  // own fill or handle takes the place of the drawn one.
  glm::vec2 size = r.size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  float dim = slider.interactable ? 1.0f : 0.5f;
  float t = slider.normalizedValue();
  float mid = (r.min.y + r.max.y) * 0.5f;
  // A control 40 high gets a groove of 12.8 pixels, and a low one still gets 4. Half of this is
  // passed as the picture's border, which makes the ends of the pill round.
  float th = std::max(4.0f, size.y * 0.32f);
  Rect groove{{r.min.x, mid - th * 0.5f}, {r.max.x, mid + th * 0.5f}};
  drawPicture("pill", groove, th * 0.5f, kTrack * glm::vec4(1, 1, 1, dim), stats);
  float at = r.min.x + t * size.x;
  if (!slider.fill && at > groove.min.x) {
    // The coloured part is at least as long as it is thick, so its two round ends fit even at a
    // small value. At the very start nothing is drawn.
    Rect part{groove.min, {std::max(at, groove.min.x + th), groove.max.y}};
    drawPicture("pill", part, th * 0.5f, kAccent * glm::vec4(1, 1, 1, dim), stats);
  }
  if (!slider.handle) {
    // The knob is as wide as the control is high and centred on the value, so at either end half
    // of it reaches past the groove.
    float d = size.y;
    // A knob that cannot be moved is greyed, not see-through: the groove must not show in it.
    glm::vec4 knob = slider.interactable ? glm::vec4(1.0f) : glm::vec4(0.82f, 0.83f, 0.84f, 1.0f);
    drawPicture("knob", {{at - d * 0.5f, mid - d * 0.5f}, {at + d * 0.5f, mid + d * 0.5f}}, 0.0f, knob, stats);
  }
}

void UiPass::focusRing(const Rect& r, float scale, FrameStats& stats) {
  // Just outside the control, thick enough to see across a room.
  const float w = std::max(3.0f, 5.0f * scale);
  const glm::vec4 gold{1.0f, 0.82f, 0.2f, 1.0f};
  Image plain;
  const glm::vec2 lo = r.min - glm::vec2(w), hi = r.max + glm::vec2(w);
  // The bottom and top strips include the corners and the side strips fit between them, so no
  // strip overlaps another or covers the control.
  drawImage(plain, {lo, {hi.x, r.min.y}}, 1.0f, gold, stats);
  drawImage(plain, {{lo.x, r.max.y}, hi}, 1.0f, gold, stats);
  drawImage(plain, {{lo.x, r.min.y}, {r.min.x, r.max.y}}, 1.0f, gold, stats);
  drawImage(plain, {{r.max.x, r.min.y}, {hi.x, r.max.y}}, 1.0f, gold, stats);
}

// The border is a full rectangle with the fill painted over its middle, so a see-through fill
// would show the border colour beneath it.
void UiPass::box(const Rect& rect, glm::vec4 fill, glm::vec4 border, float bw, FrameStats& stats) {
  Image plain;
  drawImage(plain, rect, 1.0f, border, stats);
  drawImage(plain, {rect.min + glm::vec2(bw), rect.max - glm::vec2(bw)}, 1.0f, fill, stats);
}

void UiPass::label(const std::string& text, const Rect& rect, int px, glm::vec4 color,
                   FrameStats& stats) {
  Text t;
  t.text = text;
  t.color = color;
  t.alignment = "center";
  // A size rounded down to 0 is raised to 1, because drawText skips sizes below that.
  drawText(t, rect, std::max(px, 1), stats);
}

// Draws the banners first and the full-screen ad over them, all placed inside the safe area except
// the dark sheet, which covers the whole screen. Without an ad service nothing is drawn.
void UiPass::drawAds(Engine& engine, FrameStats& stats) {
  const ads::AdsService* service = engine.services().find<ads::AdsService>();
  if (!service) return;
  // The service counts the rewarded video down and ends it; this only shows the count.
  const std::optional<double> rewardLeft = service->rewardedSecondsLeft();

  const Rect safe = safeAreaOf(engine);
  const float s = adScale(safe);
  const float bw = std::max(1.0f, std::round(2.0f * s));
  const glm::vec4 ink{0.05f, 0.05f, 0.05f, 1.0f};
  for (const ads::ShownBanner& b : service->bannersOnScreen()) {
    Rect r = bannerRect(b.size, b.position, safe);
    if (r.size().x <= 0.0f || r.size().y <= 0.0f) continue;
    box(r, {1.0f, 0.82f, 0.18f, 1.0f}, ink, bw, stats);
    // The text shrinks with a low banner so that its two lines have room: at scale 1 a height of
    // 50 keeps 14 pixels, while a height of 30 gives 12.
    int px = static_cast<int>(std::lround(std::min(14.0f * s, r.size().y * 0.4f)));
    label("TEST AD\n" + b.unit, r, px, ink, stats);
  }

  std::optional<ads::FullScreenAd> full = service->fullScreen();
  if (!full) return;
  Image plain;
  drawImage(plain, {glm::vec2(0.0f), screen_}, 1.0f, {0.0f, 0.0f, 0.0f, 0.72f}, stats);
  Rect panel = adPanelRect(safe);
  bool rewarded = full->kind == ads::FullScreenAd::Kind::Rewarded;
  box(panel, rewarded ? glm::vec4(0.2f, 0.45f, 0.85f, 1.0f) : glm::vec4(0.25f, 0.7f, 0.35f, 1.0f),
      {1.0f, 1.0f, 1.0f, 1.0f}, bw, stats);
  glm::vec2 mid = (panel.min + panel.max) * 0.5f;
  float half = panel.size().x * 0.5f;
  const glm::vec4 white{1.0f};
  label(rewarded ? "TEST REWARDED VIDEO" : "TEST INTERSTITIAL",
        {{mid.x - half, mid.y + 20.0f * s}, {mid.x + half, mid.y + 80.0f * s}},
        static_cast<int>(std::lround(40.0f * s)), white, stats);
  label(full->unit, {{mid.x - half, mid.y - 20.0f * s}, {mid.x + half, mid.y + 20.0f * s}},
        static_cast<int>(std::lround(22.0f * s)), white, stats);
  // Seconds are rounded up, so 4.2 left shows 5 and the earned message appears only once the count
  // has reached zero. Without a count, this line is left out.
  if (rewarded && rewardLeft) {
    std::string left =
        *rewardLeft > 0.0
            ? "Reward in " + std::to_string(static_cast<int>(std::ceil(*rewardLeft))) + " s"
            : "Reward earned";
    label(left, {{mid.x - half, mid.y - 80.0f * s}, {mid.x + half, mid.y - 30.0f * s}},
          static_cast<int>(std::lround(28.0f * s)), white, stats);
  }
  Rect close = adCloseRect(safe);
  box(close, {0.9f, 0.1f, 0.1f, 1.0f}, white, bw, stats);
  label("X", close, static_cast<int>(std::lround(30.0f * s)), white, stats);
}

}  // namespace bf::gfx
