#pragma once
// The user-interface pass: canvases, images, texts, buttons, rich text with links, toggles,
// sliders, scrolling lists clipped to their viewports, the crosshair, the frame's immediate labels
// (labels.h) and last the house ads on screen (as plainly marked test ads), batched into as few
// draw calls as the one texture atlas (pictures and cached glyphs) and the lists' clipping allow.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ads/ad_layout.h"
#include "platform/render/gl.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace bf {
class Engine;
class Log;
class RichText;
class Toggle;
class Slider;
}  // namespace bf

namespace bf::gfx {

struct AtlasRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  bool init(Log& log, std::string& error);
  void draw(Engine& engine, FrameStats& stats);

  // Layout of a text as it is drawn (for tests and tools): the width in pixels of its widest line.
  float measure(const std::string& text, int pixelSize);

 private:
  struct Vertex {
    glm::vec2 pos;
    glm::vec2 uv;
    uint32_t color;
  };
  struct Glyph {
    AtlasRect rect;
    int offsetX = 0;
    int advance = 0;
    bool drawn = false;  // false for glyphs with no ink (spaces)
  };
  struct PictureEntry {
    AtlasRect rect;
    int border = 0;
  };

  bool allocate(int w, int h, AtlasRect& out);
  void resetGlyphs();
  // Opens or finds the font of a size; a font stays open at least until the next frame starts.
  TTF_Font* font(int pixelSize, bool bold = false);
  const Glyph* glyph(int pixelSize, uint32_t codepoint, bool bold = false);
  void flush(FrameStats& stats);

  void quad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, uint32_t color);
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c);
  void drawImage(const Image& image, const Rect& rect, float scale, glm::vec4 color,
                 FrameStats& stats);
  // How a run of a text is drawn: its colour, and the link it is part of (-1: none).
  struct RunLook {
    glm::vec4 color;
    int link = -1;
  };
  // Every text is drawn here: the block's glyphs fetched into the atlas first (a full atlas
  // starts again once), laid out inside the rectangle, and each run drawn in its look. The words
  // of a link are underlined in its colour, and `rich` records where they went (clipped to
  // `clip` when the text sits in a list).
  void drawBlock(const TextBlock& block, const std::vector<RunLook>& looks, const Rect& rect,
                 int pixelSize, RichText* rich, const Rect* clip, FrameStats& stats);
  void drawText(const Text& text, const Rect& rect, int pixelSize, FrameStats& stats);
  void drawRichText(RichText& text, const Rect& rect, int pixelSize, const Rect* clip, FrameStats& stats);
  void drawToggle(const Toggle& toggle, const Rect& rect, FrameStats& stats);
  void drawSlider(const Slider& slider, const Rect& rect, FrameStats& stats);
  // A named picture stretched over the rectangle, its nine-slice border `border` pixels on screen.
  void drawPicture(const std::string& name, const Rect& rect, float border, glm::vec4 color, FrameStats& stats);
  // The lists' clipping: drawing inside `clip` (null: everywhere); flushes when it changes.
  void setClip(const Rect* clip, FrameStats& stats);
  const PictureEntry* picture(const std::string& name);
  void focusRing(const Rect& rect, float scale, FrameStats& stats);
  void box(const Rect& rect, glm::vec4 fill, glm::vec4 border, float borderWidth,
           FrameStats& stats);
  void label(const std::string& text, const Rect& rect, int pixelSize, glm::vec4 color,
             FrameStats& stats);
  // The banners and the full-screen ad of the bound ads service, with the rewarded video's count.
  void drawAds(Engine& engine, FrameStats& stats);

  Log* log_ = nullptr;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
  GLint uScreen_ = -1;
  int atlasSize_ = 2048;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0, glyphStartY_ = 0;
  AtlasRect white_;
  std::unordered_map<std::string, PictureEntry> pictures_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  FontSet fonts_;
  bool fontReported_ = false;
  std::vector<Vertex> vertices_;
  std::vector<std::string> reported_;  // unknown pictures, reported once each
  glm::vec2 screen_{1.0f};
  bool clipping_ = false;
  int clipBox_[4] = {0, 0, 0, 0};
};

}  // namespace bf::gfx
