#pragma once
// What the interface shows, asked of one element without drawing: where it is drawn and whether
// it would be drawn this frame. The renderer draws by the same rules, so the drive protocol's
// `screenRect` and `visible` answer the same with a window and without one.
#include "platform/ui/ui.h"

namespace bf {
class Engine;
class GameObject;
}  // namespace bf

namespace bf::gfx {

// Places the rows of columns and lists as the renderer does before it draws (inner columns
// first, so that an outer one knows their heights).
void layoutUi(Engine& engine);

// The rectangle the element is drawn in, in screen pixels (x right, y up from the lower left):
// its UiRect's, grown as a pulsing animator grows it; a text's is the box of its glyphs' ink
// (empty, at the centre of its rectangle, when it shows no ink). False when the object has no
// UiRect.
bool drawnRect(Engine& engine, const GameObject& object, Rect& out);
// The box of a text's ink, as drawnRect gives it for an object whose drawn part is the text.
void textExtent(Engine& engine, const Text& text, Rect& out);

// Whether it would be drawn this frame: active in the hierarchy under a drawn canvas, its drawn
// parts enabled and showing something, on the screen and inside the lists that clip it, and not
// under a full-screen ad or a later-drawn opaque image that covers the whole screen. False when
// the object has no UiRect.
bool wouldBeDrawn(Engine& engine, const GameObject& object);

}  // namespace bf::gfx
