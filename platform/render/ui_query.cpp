/*
 * Answers where an interface element lands on the screen and whether it would show, from the
 * scene's state and without drawing. Before a UiRect is read, layoutUi places the rows of columns
 * and lists, because those rows move the rectangles. The rectangle is then grown by the element's
 * animator, and a text is laid out inside it to find its ink. The visibility test also takes in
 * the ads service, the walk over the interface and the clip rectangle, and gives up at the first
 * reason not to draw.
 */
#include "platform/render/ui_query.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/window/pointer.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_walk.h"
#include "platform/ui/ui_widgets.h"

namespace bf::gfx {

namespace {

// A size of zero counts as 1 pixel, so the screen rectangle built from this is never empty.
glm::vec2 screenOf(const Engine& engine) {
  return {static_cast<float>(std::max(engine.screenWidth(), 1)),
          static_cast<float>(std::max(engine.screenHeight(), 1))};
}

// The element's rectangle as the renderer draws it: an animated element grows about the centre
// of its animator's rectangle, and its children with it.
Rect elementRect(const GameObject& o, const UiRect& rect, glm::vec2 screen) {
  Rect r = rect.screenRect(screen);
  if (const AnimatedBase* anim = animatorOf(o, uiRig())) {
    const UiRect* owner = anim->object().getComponent<UiRect>();
    // Without a pose, or with the animator disabled, the element keeps its own size.
    float grow = anim->pose() && anim->enabled() ? anim->pose()->local[0].scale : 1.0f;
    if (owner && grow != 1.0f) {
      Rect o2 = owner->screenRect(screen);
      glm::vec2 c = (o2.min + o2.max) * 0.5f;
      // Scaling about the animator's centre moves children as well as growing them: with the
      // centre at 100 and a grow of 1.5, an owner from 80 to 120 becomes 70 to 130, and a child
      // from 110 to 120 becomes 115 to 130.
      r.min = c + (r.min - c) * grow;
      r.max = c + (r.max - c) * grow;
    }
  }
  return r;
}

float elementScale(const GameObject& o, const UiRect& rect, glm::vec2 screen) {
  float scale = rect.scale(screen);
  if (const AnimatedBase* anim = animatorOf(o, uiRig())) {
    // Needs the same conditions as the growth in elementRect; otherwise a text's pixel size would
    // no longer match the box it is laid out in.
    if (anim->pose() && anim->enabled() && anim->object().getComponent<UiRect>())
      scale *= anim->pose()->local[0].scale;
  }
  return scale;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one that ends at x =
// 0 is off the screen.
bool overlaps(const Rect& a, const Rect& b) {
  return a.max.x > b.min.x && a.min.x < b.max.x && a.max.y > b.min.y && a.min.y < b.max.y;
}

// Whether the parts the renderer draws on the object would show anything; true for an element
// with no drawn part (a panel that only holds others).
bool partsShow(const GameObject& o) {
  bool hasPart = false, shows = false;
  if (auto* image = o.getComponent<Image>()) {
    hasPart = true;
    // The fill amount counts only when a fill method is set; an amount of 0 then leaves nothing of
    // the image.
    const bool cut = image->fillMethod != "none" && image->fillMethod != "" && image->fillAmount <= 0.0f;
    shows |= image->enabled() && image->color.a > 0.0f && !cut;
  }
  if (auto* text = o.getComponent<Text>()) {
    hasPart = true;
    shows |= text->enabled() && text->color.a > 0.0f && !text->text.empty();
  }
  if (auto* rich = o.getComponent<RichText>()) {
    hasPart = true;
    shows |= rich->enabled() && rich->color.a > 0.0f && !rich->text.empty();
  }
  if (auto* toggle = o.getComponent<Toggle>()) {
    hasPart = true;
    shows |= toggle->enabled();
  }
  if (auto* slider = o.getComponent<Slider>()) {
    hasPart = true;
    shows |= slider->enabled();
  }
  return !hasPart || shows;
}

// A plain, opaque, unclipped image over the whole screen (a loading screen) hides all before it.
bool coversScreen(const GameObject& o, glm::vec2 screen) {
  auto* image = o.getComponent<Image>();
  auto* rect = o.getComponent<UiRect>();
  if (!image || !rect || !image->enabled() || !image->picture.empty() || image->color.a < 0.999f) return false;
  // A partial fill, say 0.5, leaves part of the screen open, so what lies behind can still show.
  if (image->fillMethod != "none" && image->fillMethod != "" && image->fillAmount < 1.0f) return false;
  Rect clip;
  if (clipRectOf(o, screen, clip)) return false;
  Rect r = elementRect(o, *rect, screen);
  return r.min.x <= 0.0f && r.min.y <= 0.0f && r.max.x >= screen.x && r.max.y >= screen.y;
}

}  // namespace

void layoutUi(Engine& engine) {
  std::vector<VerticalLayoutGroup*> columns;
  std::vector<ScrollRect*> lists;
  walkUi(engine, [&](GameObject& o) {
    if (auto* c = o.getComponent<VerticalLayoutGroup>(); c && c->enabled()) columns.push_back(c);
    if (auto* l = o.getComponent<ScrollRect>(); l && l->enabled()) lists.push_back(l);
  });
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) (*it)->layout();
  // Lists are refreshed once the columns have their final heights.
  for (ScrollRect* l : lists) l->refresh();
}

bool drawnRect(Engine& engine, const GameObject& o, Rect& out) {
  auto* rect = o.getComponent<UiRect>();
  if (!rect && o.getComponent<Canvas>()) {
    out = {{0.0f, 0.0f}, screenOf(engine)};  // a canvas without a rectangle of its own is the screen
    return true;
  }
  if (!rect) return false;
  // A text that shares its object with an Image is measured by the rectangle instead of by its
  // ink.
  if (auto* text = o.getComponent<Text>(); text && !o.getComponent<Image>()) {
    textExtent(engine, *text, out);
    return true;
  }
  layoutUi(engine);
  out = elementRect(o, *rect, screenOf(engine));
  return true;
}

void textExtent(Engine& engine, const Text& text, Rect& out) {
  const GameObject& o = text.object();
  auto* rect = o.getComponent<UiRect>();
  out = {};
  if (!rect) return;
  layoutUi(engine);
  const glm::vec2 screen = screenOf(engine);
  const Rect box = elementRect(o, *rect, screen);
  // Rounded to whole pixels: a font size of 20 at a scale of 1.5 gives 30.
  const int px = static_cast<int>(std::lround(text.fontSize * elementScale(o, *rect, screen)));
  FontSet& fonts = FontSet::shared();
  if (text.text.empty() ||
      !inkExtent(fonts, layoutText(fonts, plainText(text.text, text.alignment), box, px), px,
                 out)) {
    const glm::vec2 c = (box.min + box.max) * 0.5f;
    out = {c, c};
  }
}

bool wouldBeDrawn(Engine& engine, const GameObject& o) {
  auto* rect = o.getComponent<UiRect>();
  if ((!rect && !o.getComponent<Canvas>()) || !o.activeInHierarchy()) return false;
  const ads::AdsService* ads = engine.services().find<ads::AdsService>();
  if (ads && ads->fullScreen()) return false;
  layoutUi(engine);
  const glm::vec2 screen = screenOf(engine);
  // Drawn at all: in the walk of the drawn canvases; then nothing opaque over the whole screen
  // drawn after it.
  bool reached = false, covered = false;
  walkUi(engine, [&](GameObject& g) {
    // Only elements walked after this one can cover it; a full-screen image walked earlier lies
    // behind it.
    if (&g == &o) reached = true;
    else if (reached && !covered && coversScreen(g, screen)) covered = true;
  });
  if (!reached || covered || !partsShow(o)) return false;
  if (!rect) return true;  // a canvas: the screen
  // Even for a text this is the element's rectangle, not the box of its ink.
  Rect r = elementRect(o, *rect, screen);
  if (r.size().x <= 0.0f || r.size().y <= 0.0f) return false;
  if (!overlaps(r, {{0.0f, 0.0f}, screen})) return false;
  Rect clip;
  // clipRectOf returns false when no list clips the element, and then being on the screen is
  // enough.
  return !clipRectOf(o, screen, clip) || overlaps(r, clip);
}

}  // namespace bf::gfx
