/*
 * Turns runs of UTF-8 text into lines of positioned glyphs with SDL_ttf, and measures the area
 * their ink covers. FontSet opens fonts on demand by pixel size and weight and caches each glyph's
 * metrics. layoutText() decodes the runs, breaks them into lines and places them in a rectangle
 * whose y axis points up; inkExtent() then takes that layout with the same font set and pixel
 * size. FontSet::trim() closes every font once enough are open, so a font or metrics pointer must
 * not be kept across it.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <SDL_ttf.h>

namespace bf::gfx {

namespace {

// Added to the pixel size, so 24 bold has the key 1048600 and 24 regular the key 24; sizes must
// stay below this value for the two to remain apart.
constexpr int kBoldKey = 1 << 20;  // font and glyph keys of bold text

std::string lower(std::string s) {
  // The cast through unsigned char is required: tolower is undefined for the negative values a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

FontSet::FontSet() {
  const char* env = std::getenv("BRACKENFELL_FONT");
  // A variable that is set but empty counts as unset.
  path_ = env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

FontSet::~FontSet() {
  // Fonts have to be closed before the library is shut down, and the library is released only if
  // this set started it.
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

FontSet& FontSet::shared() {
  static FontSet fonts;
  return fonts;
}

TTF_Font* FontSet::font(int pixelSize, bool bold) {
  const int key = pixelSize + (bold ? kBoldKey : 0);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // After one failure no further font is tried, so a missing file does not cost an attempt at
  // every call. Fonts already open are found above and keep working. A size of zero or less gives
  // null without recording a failure.
  if (!failure_.empty() || pixelSize <= 0) return nullptr;
  if (!ttfInit_) {
    // SDL_ttf counts its users: this set's fonts stay usable whoever else starts or stops it.
    if (TTF_Init() != 0) {
      failure_ = std::string("the font library does not start: ") + TTF_GetError();
      return nullptr;
    }
    ttfInit_ = true;
  }
  TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
  if (!f) {
    failure_ = "the font " + path_ + " cannot be opened (" + TTF_GetError() +
               "); set BRACKENFELL_FONT to a TrueType font";
    return nullptr;
  }
  if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_[key] = f;
  return f;
}

const FontSet::Metrics* FontSet::metrics(int pixelSize, uint32_t cp, bool bold) {
  // The upper 32 bits hold the font key and the lower 32 the code point, so each size, weight and
  // character has its own entry.
  const uint64_t key = (static_cast<uint64_t>(pixelSize + (bold ? kBoldKey : 0)) << 32) | cp;
  auto it = metrics_.find(key);
  if (it != metrics_.end()) return &it->second;
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return nullptr;
  Metrics m;
  // A character the font lacks is measured and drawn as '?', but cached under its own code point,
  // so the test is made once.
  m.drawnAs = TTF_GlyphIsProvided32(f, cp) ? cp : '?';
  TTF_GlyphMetrics32(f, m.drawnAs, &m.minX, &m.maxX, &m.minY, &m.maxY, &m.advance);
  return &metrics_.emplace(key, m).first->second;
}

void FontSet::trim() {
  if (fonts_.size() < kFontsKept) return;
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  metrics_.clear();
}

// Malformed input gives U+FFFD and moves on by a single byte, so a valid character after a broken
// sequence is kept: E2 41 becomes U+FFFD and 'A'.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // Strips the length marker from the first byte; each following byte adds six bits. For C3 A9
    // the mask is 0x1f, leaving 3, and 3 * 64 + 41 = 233, which is é.
    uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    }
    out.push_back(ok ? cp : 0xfffd);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

TextBlock plainText(const std::string& text, const std::string& alignment) {
  TextBlock block;
  block.runs.push_back({text, false});
  block.alignment = alignment;
  return block;
}

// Without a usable font the result has ok false and no lines. Empty text is ok and gives one empty
// line, which still has a height.
TextLayout layoutText(FontSet& fonts, const TextBlock& block, const Rect& rect, int px) {
  TextLayout out;
  TTF_Font* f = px > 0 ? fonts.font(px) : nullptr;
  if (!f) return out;
  out.ok = true;
  auto advance = [&](const TextLayout::Glyph& g) {
    const FontSet::Metrics* m = fonts.metrics(px, g.codepoint, g.bold);
    return m ? static_cast<float>(m->advance) : 0.0f;
  };
  // Lines: explicit breaks, then (with wrap) words carried to the next line at the width.
  std::vector<std::vector<TextLayout::Glyph>> lines(1);
  const float width = rect.size().x;
  {
    std::vector<TextLayout::Glyph> word;
    float lineW = 0.0f, wordW = 0.0f;
    auto endWord = [&] {
      if (word.empty()) return;
      // With a width of 100, a line at 60 and a word of 45 the sum is 105, so the word moves down.
      // The half pixel absorbs rounding, and a word too wide for an empty line stays there and
      // overflows.
      if (block.wrap && lineW > 0.0f && lineW + wordW > width + 0.5f) {
        while (!lines.back().empty() && lines.back().back().codepoint == ' ')
          lines.back().pop_back();
        lines.emplace_back();
        lineW = 0.0f;
      }
      lines.back().insert(lines.back().end(), word.begin(), word.end());
      lineW += wordW;
      word.clear();
      wordW = 0.0f;
    };
    for (size_t r = 0; r < block.runs.size(); ++r) {
      const TextRun& run = block.runs[r];
      for (uint32_t cp : decodeUtf8(run.text)) {
        if (cp == '\n') {
          // The pending word still belongs to the line being ended. A break at the very end of the
          // text leaves an empty last line, which counts in the height.
          endWord();
          lines.emplace_back();
          lineW = 0.0f;
          continue;
        }
        // Words are not ended between runs, so one that is partly bold is carried to the next line
        // whole. A space closes its word and stays attached to it.
        word.push_back({cp, run.bold, static_cast<int>(r), 0.0f});
        wordW += advance(word.back());
        if (cp == ' ') endWord();
      }
    }
    endWord();
  }
  const std::string align = lower(std::string(block.alignment));
  out.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
  out.fontHeight = static_cast<float>(TTF_FontHeight(f));
  out.ascent = static_cast<float>(TTF_FontAscent(f));
  const float height = out.lineSkip * (lines.size() - 1) + out.fontHeight;
  float top;
  if (align.find("upper") != std::string::npos || align.find("top") != std::string::npos) {
    top = rect.max.y;
  } else if (align.find("lower") != std::string::npos || align.find("bottom") != std::string::npos) {
    top = rect.min.y + height;
  } else {
    // Centres the block: three lines with a skip of 20 and a font height of 18 are 58 high, so
    // between 0 and 100 the top is 79 and the bottom 21.
    top = (rect.min.y + rect.max.y + height) * 0.5f;
  }
  for (auto& glyphs : lines) {
    float w = 0.0f;
    for (const TextLayout::Glyph& g : glyphs) w += advance(g);
    if (!block.endSpacesCount) {
      // Trailing spaces are left out of the width used for alignment, but their glyphs stay in the
      // line.
      for (auto it = glyphs.rbegin(); it != glyphs.rend() && it->codepoint == ' '; ++it)
        w -= advance(*it);
    }
    float x;
    if (align.find("left") != std::string::npos) {
      x = rect.min.x;
    } else if (align.find("right") != std::string::npos) {
      x = rect.max.x - w;
    } else {
      x = (rect.min.x + rect.max.x - w) * 0.5f;
    }
    // Whole pixels keep the glyphs crisp.
    TextLayout::Line line;
    // Only the stored copy is rounded; top itself keeps its fraction, so rounding errors do not
    // add up from line to line.
    line.top = std::round(top);
    float pen = std::round(x);
    for (TextLayout::Glyph& g : glyphs) {
      g.pen = pen;
      pen += advance(g);
    }
    line.glyphs = std::move(glyphs);
    out.lines.push_back(std::move(line));
    top -= out.lineSkip;
  }
  return out;
}

// Returns false and leaves out untouched when nothing visible is drawn. px must be the size the
// layout was made with, or the boxes will not match the pen positions.
bool inkExtent(FontSet& fonts, const TextLayout& layout, int px, Rect& out) {
  bool any = false;
  for (const TextLayout::Line& line : layout.lines) {
    const float baseline = line.top - layout.ascent;
    for (const TextLayout::Glyph& g : line.glyphs) {
      const FontSet::Metrics* m = fonts.metrics(px, g.codepoint, g.bold);
      // Glyphs with an empty box, such as a space, would otherwise stretch the area over blank
      // paper.
      if (!m || m->maxX <= m->minX || m->maxY <= m->minY) continue;
      // Metrics are relative to the baseline, with y up: a top of 79 and an ascent of 15 put it at
      // 64, and a glyph from -4 to 10 covers 60 to 74.
      glm::vec2 lo{g.pen + m->minX, baseline + m->minY};
      glm::vec2 hi{g.pen + m->maxX, baseline + m->maxY};
      out.min = any ? glm::min(out.min, lo) : lo;
      out.max = any ? glm::max(out.max, hi) : hi;
      any = true;
    }
  }
  return any;
}

}  // namespace bf::gfx
