/*
 * Joins the text's link clicks in onEnable, looks the clicked name up in OnHrefClick, and ends the
 * connection in leave, which onDisable and the destructor share. text_ and listener_ are set and
 * cleared together.
 */
#include "menus/HrefManager.h"

#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_widgets.h"

HrefManager::~HrefManager() {
  leave();
}

void HrefManager::onEnable() {
  // A set text_ means already joined, so a repeated enable adds no second listener.
  if (text_) return;
  auto* text = getComponent<bf::RichText>();
  if (!text) {
    engine().log().error("HrefManager on " + object().path() +
                         ": no RichText on the object to take link clicks from");
    return;
  }
  // The listener holds a reference instead of this and tests it at each click.
  auto self = refAs<HrefManager>();
  listener_ = text->addLinkClickListener([self](const std::string& name) {
    if (HrefManager* h = self.get()) h->OnHrefClick(name);
  });
  text_ = text->refAs<bf::RichText>();
}

void HrefManager::onDisable() {
  leave();
}

void HrefManager::leave() {
  // After the first call text_ is empty, so the destructor following onDisable removes nothing
  // twice.
  if (bf::RichText* text = text_.get()) text->removeLinkClickListener(listener_);
  text_ = {};
  listener_ = 0;
}

void HrefManager::OnHrefClick(const std::string& hrefName) {
  engine().log().info("Click on the " + hrefName);
  for (const auto& entry : hyperLinkDetails) {
    const HyperLinkDetails* link = entry.get();
    if (!link || link->hyperlinkName != hrefName) continue;
    if (bf::Application* app = engine().services().find<bf::Application>()) {
      app->openURL(link->hyperlinkURL);
    } else {
      engine().log().error("HrefManager on " + object().path() +
                           ": no application service to open " + link->hyperlinkURL);
    }
    return;
  }
}
