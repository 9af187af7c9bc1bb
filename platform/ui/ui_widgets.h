#pragma once
// The menus' user-interface parts beyond text, images and buttons: a scrolling list, a column
// layout for its rows, rich text with inline links, a toggle and a slider. Like the rest of the
// user interface they hold state and layout without drawing; the renderer draws them and feeds
// them the pointer (drags, the wheel, clicks on links).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

namespace bf {

class Registry;

// Lays out the active children of its object top to bottom (each child's UiRect keeps its own
// height; the width follows the container's when stretchWidth), with spacing and padding, and
// makes its own UiRect as tall as the rows need. Rows added at run time (a chat list) take their
// place in the same frame's layout.
class VerticalLayoutGroup : public Component {
 public:
  float spacing = 8.0f;                 // reference units between rows
  glm::vec4 padding{0.0f};              // left, right, top, bottom
  bool stretchWidth = true;
  std::string childAlignment = "left";  // a row narrower than the container: left, center, right
  // Places the rows now; the renderer and the scroll list call it before they use the layout.
  void layout();

 protected:
  void onLateUpdate() override;
};

// A scrolling list: a viewport (this object's UiRect) over `content`, a child whose rectangle may
// be larger. A mouse or touch drag moves the content with the pointer; the wheel scrolls by
// scrollSensitivity a notch; scrolling is clamped so the content never leaves the viewport empty
// while it could fill it. Content shorter than the viewport stays at the top.
class ScrollRect : public Component {
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40.0f;  // reference units a wheel notch
  // Keeps the newest row in view: when content grows while the list was at its bottom end,
  // the list stays at the bottom end (a conversation log).
  bool followNewRows = true;

  // 1 at the top end of the content, 0 at the bottom end (in each axis: 0 left, 1 right).
  glm::vec2 normalizedPosition() const;
  void setNormalizedPosition(glm::vec2 position);
  // Moves the content by this many reference units (positive y shows what lies further down).
  void scrollBy(glm::vec2 units);
  // The pointer: a press inside the viewport starts a drag, moves follow it, a release ends it.
  void pointerDown(glm::vec2 pixels);
  void pointerMove(glm::vec2 pixels);
  void pointerUp(glm::vec2 pixels);
  void wheel(float notches);  // positive: towards the top

  // Lays out the content and clamps the scroll position to it, keeping a list that was at its
  // bottom end there when rows were added (followNewRows). The scrolling operations above start
  // with it, the renderer calls it before drawing and the list itself in late update;
  // normalizedPosition reads the layout as it stands.
  void refresh();
  bool dragging() const { return dragging_; }

 protected:
  void onLateUpdate() override;

 private:
  struct Geometry {
    Rect view;                   // pixels
    UiRect* content = nullptr;
    float scale = 1.0f;          // pixels per reference unit
    glm::vec2 offset{0.0f};      // units: content moved left (x) and up (y) from its rest
    glm::vec2 overflow{0.0f};    // units the content is larger than the viewport
    float contentHeight = 0.0f;  // units
  };
  bool geometry(Geometry& g) const;
  void moveTo(Geometry& g, glm::vec2 offset);
  bool dragging_ = false;
  glm::vec2 lastPointer_{0.0f};
  bool measured_ = false;
  bool atBottom_ = true;
  float lastContentHeight_ = 0.0f;
};

// Text with inline markup: <link="name">shown words</link> (a link, drawn in linkColor and
// underlined), <b>...</b>, <color=#rrggbb>...</color>. A click on a link's words raises the
// link-click notification with the link's name.
class RichText : public Component {
 public:
  std::string text;
  int fontSize = 32;
  glm::vec4 color{1.0f};
  glm::vec4 linkColor{0.55f, 0.78f, 1.0f, 1.0f};
  std::string alignment = "center";  // left, center, right
  bool wrap = true;                  // break lines at the rectangle's width

  using LinkHandler = std::function<void(const std::string& linkName)>;
  // Handlers run in the order they were added; one added during a notification runs from the
  // next one on. The id removes it again.
  int addLinkClickListener(LinkHandler handler);
  void removeLinkClickListener(int id);
  size_t linkClickListeners() const;
  // What a click on the link's words does (the renderer's hit test and the drive's tap end here);
  // false when the text has no link of that name.
  bool clickLink(const std::string& linkName);
  // The links of the text in order of appearance, and the text without its markup.
  std::vector<std::string> links() const;
  std::string plainText() const;

  // The text cut into runs of one look. Malformed markup (a tag never closed, one closing the
  // wrong tag, a link inside a link, a bad colour) gives one plain run of the whole text, with
  // the reason in `error`; a '<' that starts no known tag is text.
  struct Run {
    std::string text;
    bool bold = false;
    std::optional<glm::vec4> color;
    int link = -1;  // index into Markup::links, -1 outside links
  };
  struct Markup {
    std::vector<Run> runs;
    std::vector<std::string> links;
    std::string error;
  };
  static Markup parse(const std::string& source);
  // The parsed text, cached until the text changes; malformed markup is logged once per text,
  // naming the object.
  const Markup& markup() const;

  // Where the renderer last drew each link's words, in pixels (one box a line piece); the
  // pointer's hit test reads them. linkAt gives the link under the pixel, or "".
  struct LinkBox {
    Rect rect;
    int link = -1;
  };
  std::vector<LinkBox> drawnLinks;
  std::string linkAt(glm::vec2 pixels) const;

 private:
  struct Listener {
    int id;
    LinkHandler handler;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
  mutable Markup cache_;
  mutable std::string parsedText_;
  mutable std::string reportedText_;
  mutable bool parsed_ = false;
};

// An on/off control. A press flips isOn and runs onTurnedOn or onTurnedOff (bindings as a
// Button's). `graphic` (a child such as a check mark) is shown while on.
class Toggle : public Component {
 public:
  bool isOn = true;
  bool interactable = true;
  Ref<GameObject> graphic;
  std::vector<Binding> onTurnedOn;
  std::vector<Binding> onTurnedOff;
  // Sets the state; runs the bindings only when it changes.
  void setIsOn(bool on);
  // A press as a player makes it; false (with the reason) when it cannot be pressed now.
  bool press(std::string& reason);

 protected:
  void onEnable() override;
  void onUpdate() override;

 private:
  void showGraphic();
};

// A horizontal slider from minValue to maxValue. A press or drag on its rectangle sets the value
// at the pointer; onValueChanged bindings receive the new value as their one float argument.
class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<GameObject> fill;    // an Image whose fillAmount shows the value
  Ref<GameObject> handle;  // moved along the rectangle
  std::vector<Binding> onValueChanged;
  // Clamped (and rounded with wholeNumbers); runs the bindings only when the value changes.
  void setValue(float v);
  void pointerAt(glm::vec2 pixels);  // sets the value where the pointer is on the rectangle

  // The value a player would get asking for v (clamped, rounded with wholeNumbers).
  float clampValue(float v) const;
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  // What a player's slide to v does; false (with the reason) when the slider cannot be used now.
  bool slideTo(float v, std::string& reason);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;

 private:
  void showValue();  // the fill's amount and the handle's place follow the value
};

// Whether a control can be used by a player now: active in the hierarchy, interactable, enabled;
// the reason names the object otherwise. `what` names the control in the reason ("toggle").
bool controlUsable(const Component& control, bool interactable, const std::string& what, std::string& reason);

void registerUiWidgetTypes(Registry& registry);

}  // namespace bf
