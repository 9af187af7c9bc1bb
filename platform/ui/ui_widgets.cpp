/*
 * Works the controls that change by themselves or by the pointer: stacked rows, scrolled content,
 * text with links, toggles and sliders. Late in the frame ScrollRect has its content's
 * VerticalLayoutGroup place the rows, then measures the pixel rectangles and moves the content
 * through its anchored position. RichText parses its markup when the text has changed and answers
 * link queries from the cached result. Toggle and Slider change their state first, then what shows
 * it, and run their bindings last; they also refresh their look at every update, so a field
 * written directly becomes visible without running bindings.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

constexpr float kEpsilon = 0.01f;  // reference units; below what a player can see

glm::vec2 screenOf(const Engine& engine) {
  // At least one pixel each way, so that a window without a size does not bring zero into the
  // layout.
  return {static_cast<float>(std::max(engine.screenWidth(), 1)),
          static_cast<float>(std::max(engine.screenHeight(), 1))};
}

// A list of control bindings as the drive protocol reads it: their descriptions.
template <class T>
void bindingsField(TypeBuilder<T>& type, std::string name, std::vector<Binding> T::*member,
                   bool passesValue = false) {
  FieldInfo f;
  f.name = std::move(name);
  f.type = {FieldKind::Bindings};
  f.settable = false;
  // The member pointer is captured by value because the functions are called long after this one
  // has returned.
  f.bindings = [member](Component* c) { return &(static_cast<T*>(c)->*member); };
  f.passesValue = passesValue;
  f.get = [member](Component* c) {
    ValueList out;
    for (const auto& b : static_cast<T*>(c)->*member) out.push_back(b.describe());
    return Value(out);
  };
  type.info().fields.push_back(std::move(f));
}

}  // namespace

// --- VerticalLayoutGroup ------------------------------------------------------------------------

void VerticalLayoutGroup::layout() {
  auto* own = getComponent<UiRect>();
  if (!own) return;
  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  // The distance from the container's top edge down to the next row, in reference units.
  float y = top;
  bool first = true;
  for (const auto& child : object().children()) {
    if (!child->activeSelf()) continue;
    auto* row = child->getComponent<UiRect>();
    if (!row) continue;
    // A row that lays out its own rows first knows its height.
    if (auto* inner = child->getComponent<VerticalLayoutGroup>(); inner && inner->enabled()) inner->layout();
    // Spacing goes between rows only; a skipped child leaves no gap.
    if (!first) y += spacing;
    first = false;
    const float h = row->sizeDelta.y;
    row->anchorMin.y = row->anchorMax.y = 1.0f;
    // From the top edge down to the row's pivot. With top 10, height 40 and pivot 0.5 this is -30;
    // with spacing 5 the next row starts at 55.
    row->anchoredPosition.y = -y - h * (1.0f - row->pivot.y);
    if (stretchWidth) {
      row->anchorMin.x = 0.0f;
      row->anchorMax.x = 1.0f;
      // With left 10 and right 30 the row is 40 units narrower than its container. At pivot 0.5
      // the offset is 10 - 20 = -10, which puts the left edge at 10 in a container of any width.
      row->sizeDelta.x = -(left + right);
      row->anchoredPosition.x = left - (left + right) * row->pivot.x;
    } else {
      const float w = row->sizeDelta.x;
      if (childAlignment == "center") {
        row->anchorMin.x = row->anchorMax.x = 0.5f;
        // Uneven padding shifts the middle by half the difference. The second term makes up for
        // the pivot: a row 100 wide with pivot 0 starts 50 to the left of the middle.
        row->anchoredPosition.x = (left - right) * 0.5f + w * (row->pivot.x - 0.5f);
      } else if (childAlignment == "right") {
        row->anchorMin.x = row->anchorMax.x = 1.0f;
        row->anchoredPosition.x = -right - w * (1.0f - row->pivot.x);
      } else {
        row->anchorMin.x = row->anchorMax.x = 0.0f;
        row->anchoredPosition.x = left + w * row->pivot.x;
      }
    }
    y += h;
  }
  const float needed = y + bottom;
  // The container is as tall as its rows: with stretched vertical anchors the parent's share
  // counts already.
  float stretched = 0.0f;
  // The layout adds sizeDelta to the span between the anchors, so that span is taken off here.
  // Rows that need 300 in a parent 500 high, with anchors 0 and 1, give -200, and 500 - 200 is the
  // 300 wanted.
  if (own->anchorMax.y != own->anchorMin.y) {
    glm::vec2 screen = screenOf(engine());
    float s = own->scale(screen);
    float parentH = own->parentRect(screen).size().y;
    if (s > 0.0f) stretched = (own->anchorMax.y - own->anchorMin.y) * parentH / s;
  }
  own->sizeDelta.y = needed - stretched;
}

void VerticalLayoutGroup::onLateUpdate() { layout(); }

// --- ScrollRect ---------------------------------------------------------------------------------

bool ScrollRect::geometry(Geometry& g) const {
  // Fills a snapshot in reference units, which goes stale once the content is laid out again.
  // False means that there is nothing to scroll or no usable scale, and the callers then leave the
  // content where it is.
  auto* view = getComponent<UiRect>();
  GameObject* c = content.get();
  g.content = c ? c->getComponent<UiRect>() : nullptr;
  if (!view || !g.content) return false;
  glm::vec2 screen = screenOf(engine());
  g.scale = view->scale(screen);
  if (g.scale <= 0.0f) return false;
  g.view = view->screenRect(screen);
  Rect cr = g.content->screenRect(screen);
  // How far the view has gone from the content's left and top edges. At scale 2, a content top 100
  // pixels above the view's gives an offset of 50.
  g.offset = {(g.view.min.x - cr.min.x) / g.scale, (cr.max.y - g.view.max.y) / g.scale};
  // Negative where the content is smaller than the view; callers cut it off at zero.
  g.overflow = {(cr.size().x - g.view.size().x) / g.scale, (cr.size().y - g.view.size().y) / g.scale};
  g.contentHeight = cr.size().y / g.scale;
  return true;
}

void ScrollRect::moveTo(Geometry& g, glm::vec2 offset) {
  // A growing offset moves the content left or up, hence the opposite signs, as y runs upwards.
  // Content that fits has the range 0 to 0 and is held at the left and top edges. An axis that is
  // switched off is not touched.
  if (horizontal) {
    float x = std::clamp(offset.x, 0.0f, std::max(g.overflow.x, 0.0f));
    g.content->anchoredPosition.x -= x - g.offset.x;
    g.offset.x = x;
  }
  if (vertical) {
    float y = std::clamp(offset.y, 0.0f, std::max(g.overflow.y, 0.0f));
    g.content->anchoredPosition.y += y - g.offset.y;
    g.offset.y = y;
  }
  // Remembered for the next refresh, which needs to know where the view stood before rows were
  // added. Content that fits counts as being at the bottom, so the first row that overflows is
  // followed too.
  atBottom_ = g.overflow.y <= kEpsilon || g.offset.y >= g.overflow.y - kEpsilon;
  lastContentHeight_ = g.contentHeight;
  measured_ = true;
}

void ScrollRect::refresh() {
  GameObject* c = content.get();
  if (!c) return;
  // The rows are placed before measuring, or the height would be that of the previous layout.
  if (auto* group = c->getComponent<VerticalLayoutGroup>(); group && group->enabled()) group->layout();
  Geometry g;
  if (!geometry(g)) return;
  glm::vec2 target = g.offset;
  // Follows only when the last measurement stood at the bottom and the content has grown since. In
  // a view 400 high, content going from 500 to 560 moves the target to 160. A reader who has
  // scrolled up is not pulled down, and the first measurement never jumps.
  if (followNewRows && vertical && measured_ && atBottom_ && g.contentHeight > lastContentHeight_ + kEpsilon) {
    target.y = g.overflow.y;
  }
  // Called even with an unchanged target, since shrunken content can leave the old offset out of
  // range.
  moveTo(g, target);
}

glm::vec2 ScrollRect::normalizedPosition() const {
  Geometry g;
  if (!geometry(g)) return {0.0f, 1.0f};
  glm::vec2 n;
  n.x = g.overflow.x > kEpsilon ? std::clamp(g.offset.x / g.overflow.x, 0.0f, 1.0f) : 0.0f;
  // Vertically 1 is the top and 0 the bottom: an offset of 75 out of 300 reads 0.75. Content that
  // fits reads as the top, the same answer as when nothing can be measured.
  n.y = g.overflow.y > kEpsilon ? 1.0f - std::clamp(g.offset.y / g.overflow.y, 0.0f, 1.0f) : 1.0f;
  return n;
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
  // Brings rows and overflow up to date first. It may move the content, so the geometry is
  // measured again afterwards.
  refresh();
  Geometry g;
  if (!geometry(g)) return;
  glm::vec2 p = glm::clamp(position, glm::vec2(0.0f), glm::vec2(1.0f));
  // The reverse of normalizedPosition: y 0.25 with an overflow of 300 becomes the offset 225.
  moveTo(g, {p.x * std::max(g.overflow.x, 0.0f), (1.0f - p.y) * std::max(g.overflow.y, 0.0f)});
}

void ScrollRect::scrollBy(glm::vec2 units) {
  refresh();
  Geometry g;
  if (!geometry(g)) return;
  moveTo(g, g.offset + units);
}

void ScrollRect::pointerDown(glm::vec2 pixels) {
  // Cleared first, so a press outside the view also ends a drag that was never released.
  dragging_ = false;
  if (!isActiveAndEnabled()) return;
  Geometry g;
  if (!geometry(g) || !g.view.contains(pixels)) return;
  dragging_ = true;
  lastPointer_ = pixels;
}

void ScrollRect::pointerMove(glm::vec2 pixels) {
  if (!dragging_) return;
  Geometry g;
  if (!geometry(g)) return;
  glm::vec2 d = (pixels - lastPointer_) / g.scale;
  // Moves on even when the scroll is stopped at an end, so turning back scrolls at once instead of
  // first making up the distance dragged past it.
  lastPointer_ = pixels;
  // The content follows the finger: up shows what lies further down, right what lies to the left.
  scrollBy({-d.x, d.y});
}

void ScrollRect::pointerUp(glm::vec2 pixels) {
  // The last stretch of the movement counts before the drag ends.
  pointerMove(pixels);
  dragging_ = false;
}

void ScrollRect::wheel(float notches) {
  // A positive notch lowers the offset, towards the top or the left. With both axes on, the wheel
  // moves the vertical one.
  if (vertical) {
    scrollBy({0.0f, -notches * scrollSensitivity});
  } else if (horizontal) {
    scrollBy({-notches * scrollSensitivity, 0.0f});
  }
}

void ScrollRect::onLateUpdate() { refresh(); }

// --- RichText -----------------------------------------------------------------------------------

namespace {

bool startsWith(const std::string& s, size_t at, std::string_view what) {
  // A text that ends too early simply compares unequal; the position itself must not lie beyond
  // the end.
  return s.compare(at, what.size(), what) == 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RichText::Markup RichText::parse(const std::string& source) {
  // One pass from left to right: plain characters gather in pending, and each tag first flushes
  // them as a run with the look in force before it. The open stack checks the nesting, the colors
  // stack gives back the outer colour when an inner one closes, and link is -1 outside links.
  Markup m;
  enum class Tag { Link, Bold, Color };
  std::vector<Tag> open;
  std::vector<glm::vec4> colors;
  int link = -1;
  int bold = 0;
  // Drops the runs and links made so far and gives the whole source, tags included, as one plain
  // run. The position is counted from 1.
  auto fail = [&](size_t at, const std::string& why) {
    Markup plain;
    plain.error = "malformed markup at character " + std::to_string(at + 1) + " (" + why + ")";
    plain.runs.push_back({source, false, std::nullopt, -1});
    return plain;
  };
  std::string pending;
  auto flush = [&] {
    // Tags with nothing between them make no run.
    if (pending.empty()) return;
    Run r;
    r.text = std::move(pending);
    r.bold = bold > 0;
    if (!colors.empty()) r.color = colors.back();
    r.link = link;
    m.runs.push_back(std::move(r));
    // A moved-from string has no promised content, so it is emptied explicitly before it is used
    // again.
    pending.clear();
  };
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] != '<') {
      pending += source[i++];
      continue;
    }
    if (startsWith(source, i, "<link=")) {
      size_t at = i;
      size_t j = i + 6;
      std::string name;
      // A quoted name may contain '>', while an unquoted one ends at the first.
      if (j < source.size() && source[j] == '"') {
        size_t close = source.find('"', j + 1);
        if (close == std::string::npos) return fail(at, "the link's name is never closed by a quote");
        name = source.substr(j + 1, close - j - 1);
        j = close + 1;
        if (j >= source.size() || source[j] != '>') return fail(at, "<link=\"...\" must end with >");
      } else {
        size_t close = source.find('>', j);
        if (close == std::string::npos) return fail(at, "<link= is never ended by >");
        name = source.substr(j, close - j);
        j = close;
      }
      if (link >= 0) return fail(at, "a link inside a link");
      if (name.empty()) return fail(at, "a link with no name");
      flush();
      // Each link tag gets its own index, even when two share a name.
      m.links.push_back(name);
      link = static_cast<int>(m.links.size()) - 1;
      open.push_back(Tag::Link);
      i = j + 1;
      continue;
    }
    if (startsWith(source, i, "<color=")) {
      size_t at = i;
      size_t j = i + 7;
      bool quoted = j < source.size() && source[j] == '"';
      if (quoted) ++j;
      if (j >= source.size() || source[j] != '#') return fail(at, "a colour is written #rrggbb");
      glm::vec4 c{1.0f};
      size_t k = j + 1;
      int digits = 0;
      // Stops after eight digits, so a ninth is met by the checks for the quote or the '>' and
      // fails there. Seven digits fail just below.
      while (k < source.size() && hexDigit(source[k]) >= 0 && digits < 8) {
        ++k;
        ++digits;
      }
      if (digits != 6 && digits != 8) return fail(at, "a colour is written #rrggbb");
      // Two digits make one channel: 80 is 8 * 16 + 0 = 128, about 0.5. With six digits the alpha
      // keeps its 1.
      for (int n = 0; n < digits / 2; ++n) {
        c[n] = static_cast<float>(hexDigit(source[j + 1 + 2 * n]) * 16 + hexDigit(source[j + 2 + 2 * n])) / 255.0f;
      }
      if (quoted) {
        if (k >= source.size() || source[k] != '"') return fail(at, "the colour's quote is never closed");
        ++k;
      }
      if (k >= source.size() || source[k] != '>') return fail(at, "<color=#rrggbb must end with >");
      flush();
      colors.push_back(c);
      open.push_back(Tag::Color);
      i = k + 1;
      continue;
    }
    struct Simple {
      std::string_view text;
      bool closing;
      Tag tag;
    };
    // None of these begins with another, so at most one matches. The bold tag is the one opening
    // tag here, which is why the branch below counts bold without looking at the tag.
    static const Simple kSimple[] = {{"<b>", false, Tag::Bold},
                                     {"</b>", true, Tag::Bold},
                                     {"</link>", true, Tag::Link},
                                     {"</color>", true, Tag::Color}};
    const Simple* hit = nullptr;
    for (const Simple& s : kSimple) {
      if (startsWith(source, i, s.text)) hit = &s;
    }
    if (!hit) {
      // A '<' that starts none of the text's tags is text ("a < b").
      pending += source[i++];
      continue;
    }
    flush();
    if (!hit->closing) {
      ++bold;
      open.push_back(hit->tag);
    } else {
      // Tags must close in the reverse order of opening: a </b> while a colour opened inside the
      // bold is still open is an error.
      if (open.empty() || open.back() != hit->tag) {
        return fail(i, std::string(hit->text) + (open.empty() ? " closes nothing" : " closes the wrong tag"));
      }
      open.pop_back();
      if (hit->tag == Tag::Bold) --bold;
      if (hit->tag == Tag::Color) colors.pop_back();
      // Links cannot be nested, so there is no outer link to return to.
      if (hit->tag == Tag::Link) link = -1;
    }
    i += hit->text.size();
  }
  if (!open.empty()) {
    // In the order of the Tag enum, whose value is the index. An open tag means that the source is
    // not empty, so size() - 1 below cannot wrap.
    const char* names[] = {"<link>", "<b>", "<color>"};
    return fail(source.size() - 1, std::string(names[static_cast<int>(open.back())]) + " is never closed");
  }
  flush();
  return m;
}

const RichText::Markup& RichText::markup() const {
  // Parsed again only when the text differs from the cached one. The reference returned stays the
  // same object, but its content is replaced by the first call after a change of text.
  if (!parsed_ || parsedText_ != text) {
    cache_ = parse(text);
    parsedText_ = text;
    parsed_ = true;
    if (!cache_.error.empty() && reportedText_ != text && gameObject()) {
      // Once for each text: a text that is drawn every frame must not flood the log.
      reportedText_ = text;
      engine().log().error("RichText " + object().path() + ": " + cache_.error + "; shown as plain text");
    }
  }
  return cache_;
}

int RichText::addLinkClickListener(LinkHandler handler) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(handler)});
  return id;
}

void RichText::removeLinkClickListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

size_t RichText::linkClickListeners() const { return listeners_.size(); }

bool RichText::clickLink(const std::string& linkName) {
  const auto& names = markup().links;
  // The name must be a link of the present text. Malformed markup has no links, so every click on
  // it is refused.
  if (std::find(names.begin(), names.end(), linkName) == names.end()) return false;
  // The listeners as they are now: one added meanwhile waits for the next click, one removed
  // meanwhile is not called any more. Each handler is copied, since it may remove itself.
  std::vector<int> ids;
  // Ids are kept rather than iterators, because a handler that adds or removes listeners can make
  // iterators into the vector invalid.
  for (const Listener& l : listeners_) ids.push_back(l.id);
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    LinkHandler handler = it->handler;
    handler(linkName);
  }
  // True means that the link exists, even when nobody listens.
  return true;
}

std::vector<std::string> RichText::links() const { return markup().links; }

std::string RichText::plainText() const {
  std::string out;
  for (const Run& r : markup().runs) out += r.text;
  return out;
}

std::string RichText::linkAt(glm::vec2 pixels) const {
  const auto& names = markup().links;
  for (const LinkBox& box : drawnLinks) {
    // A box holds an index, not a name, and the text may have changed since the boxes were stored,
    // so the index is checked against the present links.
    if (box.rect.contains(pixels) && box.link >= 0 && box.link < static_cast<int>(names.size())) {
      return names[box.link];
    }
  }
  return {};
}

// --- Toggle -------------------------------------------------------------------------------------

void Toggle::showGraphic() {
  // Compares first, so calling it at every update does not set the graphic's state again
  // needlessly.
  if (GameObject* g = graphic.get(); g && g->activeSelf() != isOn) g->setActive(isOn);
}

void Toggle::setIsOn(bool on) {
  // Setting the present state runs no bindings. Otherwise the state and the graphic change first,
  // so that a binding that reads the toggle finds the new state.
  if (on == isOn) return;
  isOn = on;
  showGraphic();
  runBindings(*this, isOn ? onTurnedOn : onTurnedOff);
}

bool Toggle::press(std::string& reason) {
  if (!controlUsable(*this, interactable, "toggle", reason)) return false;
  setIsOn(!isOn);
  return true;
}

void Toggle::onEnable() { showGraphic(); }
void Toggle::onUpdate() { showGraphic(); }

// --- Slider -------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
  // The bounds are put in order since std::clamp needs the lower one first, and a NaN or infinite
  // value becomes the lower bound.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding can leave the range, hence the second clamp: in 0.5 to 3.5 the value 3.5 rounds to 4
  // and comes back to 3.
  if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

float Slider::normalizedValue() const {
  float range = maxValue - minValue;
  // The share of the way from minValue to maxValue: 15 between 10 and 30 is 0.25. A range of no
  // width gives 0 instead of a division by zero.
  return range != 0.0f ? std::clamp((value - minValue) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::showValue() {
  float t = normalizedValue();
  if (GameObject* f = fill.get()) {
    if (auto* image = f->getComponent<Image>()) image->fillAmount = t;
  }
  if (GameObject* h = handle.get()) {
    if (auto* r = h->getComponent<UiRect>()) {
      // Both anchors at the share, without an offset, put the handle's pivot at that part of its
      // parent's width, whatever the width is.
      r->anchorMin.x = r->anchorMax.x = t;
      r->anchoredPosition.x = 0.0f;
    }
  }
}

void Slider::setValue(float v) {
  // Clamped before the comparison, so dragging on past an end, or within one whole step, does not
  // run the bindings again.
  v = clampValue(v);
  if (v == value) return;
  value = v;
  showValue();
  runBindings(*this, onValueChanged, Value(value));
}

void Slider::pointerAt(glm::vec2 pixels) {
  if (!isActiveAndEnabled() || !interactable) return;
  auto* r = getComponent<UiRect>();
  if (!r) return;
  Rect rect = r->screenRect();
  float w = rect.size().x;
  if (w <= 0.0f) return;
  // With the slider drawn from 200 to 600, a pointer at 300 gives 0.25, which in a range of 0 to 8
  // is the value 2. Beyond either edge the end value holds.
  float t = std::clamp((pixels.x - rect.min.x) / w, 0.0f, 1.0f);
  setValue(minValue + t * (maxValue - minValue));
}

bool Slider::slideTo(float v, std::string& reason) {
  if (!controlUsable(*this, interactable, "slider", reason)) return false;
  // The value is clamped like any other, so true does not promise that exactly v was set.
  setValue(v);
  return true;
}

void Slider::onCreate() {
  // The scene's value within the scene's range, without telling anyone: nothing has changed.
  value = clampValue(value);
}
void Slider::onEnable() { showValue(); }
// Picks up a value or a range that was written as a field, which does not pass through setValue.
void Slider::onUpdate() { showValue(); }

// --- shared -------------------------------------------------------------------------------------

bool controlUsable(const Component& control, bool interactable, const std::string& what, std::string& reason) {
  // The first check that fails writes the reason; on success the reason is left untouched.
  if (!control.object().activeInHierarchy()) {
    reason = control.object().path() + " is not active in the hierarchy";
    return false;
  }
  if (!interactable) {
    reason = "the " + what + " of " + control.object().path() + " is not interactable";
    return false;
  }
  if (!control.enabled()) {
    reason = "the " + what + " of " + control.object().path() + " is disabled";
    return false;
  }
  return true;
}

void registerUiWidgetTypes(Registry& registry) {
  registry.component<VerticalLayoutGroup>("VerticalLayoutGroup")
      .field("spacing", &VerticalLayoutGroup::spacing)
      .field("padding", &VerticalLayoutGroup::padding)
      .field("stretchWidth", &VerticalLayoutGroup::stretchWidth)
      .field("childAlignment", &VerticalLayoutGroup::childAlignment)
      .op("layout", &VerticalLayoutGroup::layout);

  registry.component<ScrollRect>("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .field("followNewRows", &ScrollRect::followNewRows)
      .property<glm::vec2>(
          "normalizedPosition", [](const ScrollRect& s) { return s.normalizedPosition(); },
          [](ScrollRect& s, const glm::vec2& p) { s.setNormalizedPosition(p); })
      .op("setNormalizedPosition", &ScrollRect::setNormalizedPosition)
      .op("scrollBy", &ScrollRect::scrollBy)
      .op("wheel", &ScrollRect::wheel)
      .op("refresh", &ScrollRect::refresh);

  registry.component<RichText>("RichText")
      .field("text", &RichText::text)
      .field("fontSize", &RichText::fontSize)
      .field("color", &RichText::color)
      .field("linkColor", &RichText::linkColor)
      .field("alignment", &RichText::alignment)
      .field("wrap", &RichText::wrap)
      .property<int>("linkClickListeners",
                     [](const RichText& r) { return static_cast<int>(r.linkClickListeners()); })
      .property<std::vector<std::string>>("links", [](const RichText& r) { return r.links(); })
      .property<std::string>("plainText", [](const RichText& r) { return r.plainText(); })
      .op("clickLink", &RichText::clickLink);

  auto toggle = registry.component<Toggle>("Toggle")
                    .field("isOn", &Toggle::isOn)
                    .field("interactable", &Toggle::interactable)
                    .field("graphic", &Toggle::graphic)
                    .op("setIsOn", &Toggle::setIsOn);
  bindingsField(toggle, "onTurnedOn", &Toggle::onTurnedOn);
  bindingsField(toggle, "onTurnedOff", &Toggle::onTurnedOff);

  auto slider = registry.component<Slider>("Slider")
                    .field("minValue", &Slider::minValue)
                    .field("maxValue", &Slider::maxValue)
                    .field("value", &Slider::value)
                    .field("wholeNumbers", &Slider::wholeNumbers)
                    .field("interactable", &Slider::interactable)
                    .field("fill", &Slider::fill)
                    .field("handle", &Slider::handle)
                    .op("setValue", &Slider::setValue);
  bindingsField(slider, "onValueChanged", &Slider::onValueChanged, true);
  // An empty string means valid. Equal bounds pass; a bound that is not finite is refused along
  // with reversed ones.
  slider.info().validate = [](const Component& c) -> std::string {
    const auto& s = static_cast<const Slider&>(c);
    if (!std::isfinite(s.minValue) || !std::isfinite(s.maxValue) || s.minValue > s.maxValue) {
      return "minValue " + formatFloat(s.minValue) + " must not be above maxValue " + formatFloat(s.maxValue);
    }
    return {};
  };
}

}  // namespace bf
