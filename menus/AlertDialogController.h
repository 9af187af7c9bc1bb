#pragma once
// The alert dialog: shows the message that whoever opens it set first.
#include <string>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class AlertDialogController : public bf::Component {
 public:
  static inline std::string MessageText;

  bf::Ref<bf::Text> Text;

 protected:
  void onEnable() override;
};
