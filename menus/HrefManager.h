#pragma once
// Links in a text: turns a click on a link of the RichText on the same object into opening the
// address listed for that link's name, through the application service.
//
// Each entry of the list is a HyperLinkDetails component (on a child object, say), so that the
// names and addresses are scene data with a field each. Names match exactly, case and all; the
// first entry of a name wins.
#include <string>
#include <vector>

#include "platform/scene/object.h"

namespace bf {
class RichText;
}

class HyperLinkDetails : public bf::Component {
 public:
  std::string hyperlinkName;
  std::string hyperlinkURL;
};

class HrefManager : public bf::Component {
 public:
  ~HrefManager() override;

  std::vector<bf::Ref<HyperLinkDetails>> hyperLinkDetails;

  void OnHrefClick(const std::string& hrefName);

 protected:
  // Joins the text's link notification each time it is enabled and leaves it when disabled, so
  // the links work at every opening of their panel, however often it has been closed.
  void onEnable() override;
  void onDisable() override;

 private:
  void leave();
  bf::Ref<bf::RichText> text_;  // the text joined, while joined
  int listener_ = 0;
};
