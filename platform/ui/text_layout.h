#pragma once
// Where the glyphs of a text go, written once for the renderer, which draws them, and for the
// drive protocol's `screenRect` of a text, which answers the same without a window: explicit
// breaks, words wrapped to the rectangle's width, lines aligned inside it, whole-pixel pens. A
// rich text is laid out as runs of one look each; a plain text is one run.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace bf::gfx {

// The TrueType font by pixel size, and bold, with the metrics of its glyphs. BRACKENFELL_FONT
// names another font file than the default.
class FontSet {
 public:
  struct Metrics {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box from the pen on the baseline, y up
    int advance = 0;
    uint32_t drawnAs = 0;  // the code point drawn: '?' for one the font does not have
  };

  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Null when the font file cannot be opened (said once in the error, kept in failure()).
  // A font stays open at least until the next trim().
  TTF_Font* font(int pixelSize, bool bold = false);
  const Metrics* metrics(int pixelSize, uint32_t codepoint, bool bold = false);
  // Closes every font once many sizes are open (many window sizes make many sizes); only where
  // no layout is in progress (the renderer calls it at the start of a frame).
  void trim();
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

  // The fonts that layouts made without a renderer use (the drive protocol's queries).
  static FontSet& shared();

 private:
  static constexpr size_t kFontsKept = 24;
  std::string path_;
  std::string failure_;
  bool ttfInit_ = false;
  std::map<int, TTF_Font*> fonts_;  // by pixel size, bold ones at size + kBoldKey
  std::unordered_map<uint64_t, Metrics> metrics_;
};

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);

// A piece of text in one style; the text is borrowed until the layout is made.
struct TextRun {
  std::string_view text;
  bool bold = false;
};

// What is laid out: the runs in order, aligned as `alignment` says (left, center, right; upper,
// middle, lower, as Text::alignment is written).
struct TextBlock {
  std::vector<TextRun> runs;
  std::string_view alignment;
  bool wrap = true;  // words carried to the next line at the rectangle's width
  // Whether the spaces that end a line count in its width when it is aligned: a plain text's do,
  // a rich text's take no room.
  bool endSpacesCount = true;
};

struct TextLayout {
  struct Glyph {
    uint32_t codepoint;
    bool bold;
    int run;    // index into the block's runs
    float pen;  // where its pen stands, whole pixels
  };
  struct Line {
    std::vector<Glyph> glyphs;
    float top = 0.0f;  // the line's top, whole pixels
  };
  std::vector<Line> lines;
  float lineSkip = 0.0f, fontHeight = 0.0f, ascent = 0.0f;
  bool ok = false;  // false when the font is missing
};

// The block laid out inside `rect` at `pixelSize`.
TextLayout layoutText(FontSet& fonts, const TextBlock& block, const Rect& rect, int pixelSize);
// A plain text: one run, wrapped.
TextBlock plainText(const std::string& text, const std::string& alignment);
// The box of the ink of every glyph laid out; false when nothing would show (empty, spaces only).
bool inkExtent(FontSet& fonts, const TextLayout& layout, int pixelSize, Rect& out);

}  // namespace bf::gfx
