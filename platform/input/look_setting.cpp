/*
 * Keeps one stored setting and one screen control in step. At start the stored value goes into the
 * slider or toggle, and after that the controls' calls write back to Settings. A sensitivity is
 * divided by its shipped value on the way to the slider and multiplied by it on the way back.
 * Registration exposes the fields and operations by name and adds a check that ties the key to the
 * control it needs.
 */
#include "platform/input/look_setting.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/value.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/ui/ui_widgets.h"

namespace bf {

namespace {

constexpr const char* kSensitivities[] = {"input.lookSensitivity", "input.touchSensitivity",
                                          "input.controllerSensitivity"};
constexpr const char* kInvert = "input.invertLook";

bool isSensitivity(const std::string& key) {
  return std::find(std::begin(kSensitivities), std::end(kSensitivities), key) != std::end(kSensitivities);
}

}  // namespace

// A missing service, a missing key, a non-number and a value not above zero all give 0, so callers
// need one test before dividing.
double LookSetting::shippedDefault() const {
  const Settings* s = engine().services().find<Settings>();
  if (!s) return 0.0;
  auto it = s->shippedValues().find(key);
  return it != s->shippedValues().end() && it->is_number() && it->get<double>() > 0.0 ? it->get<double>() : 0.0;
}

void LookSetting::onStart() {
  const Settings* s = engine().services().find<Settings>();
  if (auto* t = toggle ? toggle->getComponent<Toggle>() : nullptr) {
    t->setIsOn(s && s->getBool(key, false));
  }
  if (auto* sl = slider ? slider->getComponent<Slider>() : nullptr) {
    const double base = shippedDefault();
    if (!(base > 0.0)) {
      sl->interactable = false;
      engine().log().info("LookSetting on " + object().path() + ": the shipped settings have no " + key +
                          ", so its slider is off");
    } else {
      // With a shipped 2.0 and a stored 3.0 the slider shows 1.5; with nothing stored it shows 1.
      sl->setValue(static_cast<float>((s ? s->getDouble(key, base) : base) / base));
    }
  }
  // Set last, so that a callback raised by the calls above stores nothing.
  started_ = true;
}

void LookSetting::Store(float multiple) {
  // The slider's first value is the stored one, shown at start: nothing new to store.
  if (!started_ || !std::isfinite(multiple)) return;
  Settings* s = engine().services().find<Settings>();
  const double base = shippedDefault();
  if (!s || !(base > 0.0)) return;
  // The floor keeps the stored value above zero: with a base of 2.0, a multiple of 0 stores about
  // 0.1.
  s->set(key, base * std::max(multiple, 0.05f));
}

void LookSetting::storeInvert(bool on) {
  if (!started_) return;
  if (Settings* s = engine().services().find<Settings>()) s->set(key, on);
}

void registerLookSettingTypes(Registry& registry) {
  auto b = registry.component<LookSetting>("LookSetting");
  b.field("key", &LookSetting::key)
      .field("slider", &LookSetting::slider)
      .field("toggle", &LookSetting::toggle)
      .op("Store", &LookSetting::Store)
      .op("StoreOn", &LookSetting::StoreOn)
      .op("StoreOff", &LookSetting::StoreOff);
  // An empty string means the component is valid.
  b.info().validate = [](const Component& c) -> std::string {
    const auto& l = static_cast<const LookSetting&>(c);
    if (l.key == kInvert) return l.toggle ? "" : "the invert's setting needs its toggle";
    if (!isSensitivity(l.key))
      return "key " + jsonQuote(l.key) +
             " is none of input.lookSensitivity, input.touchSensitivity, input.controllerSensitivity, "
             "input.invertLook";
    return l.slider ? "" : "a sensitivity's setting needs its slider";
  };
}

}  // namespace bf
