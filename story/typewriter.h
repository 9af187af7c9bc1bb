#pragma once
// What the two typewriters of the story share. A text is typed one character at a time, and a
// character is a whole UTF-8 sequence, so a name like "Ailsa Mòr" never shows half a letter; each
// character clicks with a clip the scene names.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/scene/object.h"

namespace story {

// The length in bytes of the character that starts at text[at] (1 for a stray continuation byte
// or a sequence cut short, so that typing always moves on).
inline size_t characterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 1;
  if (at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Whether a clip the scene names for the clicks can be played. A component on no engine's object
// has no sound library to look in: its clip is checked once it is on one.
inline bool clipKnown(const bf::Component& c, const std::string& clip) {
  return !c.gameObject() || bf::audioClipExists(c.engine(), clip);
}

}  // namespace story
