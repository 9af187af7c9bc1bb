/*
 * Answers permission requests through functions posted to the engine, so a caller's callbacks do
 * not run inside its own request. The desktop bridge posts the grants straight away; the fake one
 * queues each request until answer takes the oldest.
 */
#include "platform/services/permissions.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace bf {

void DesktopPermissions::request(const std::vector<std::string>& permissions, Callbacks callbacks) {
  for (const std::string& p : permissions) {
    engine_.post([p, granted = callbacks.granted] {
      if (granted) granted(p);
    });
  }
}

bool FakeAndroidBridge::isGranted(std::string_view permission) const {
  return std::find(granted_.begin(), granted_.end(), permission) != granted_.end();
}

void FakeAndroidBridge::setGranted(const std::string& permission, bool granted) {
  // Erasing first keeps a name in the list at most once, however often it is granted.
  std::erase(granted_, permission);
  if (granted) granted_.push_back(permission);
}

void FakeAndroidBridge::request(const std::vector<std::string>& permissions, Callbacks callbacks) {
  requests_.push_back(permissions);
  pending_.push_back({permissions, std::move(callbacks)});
}

int FakeAndroidBridge::unanswered() const {
  return static_cast<int>(pending_.size());
}

bool FakeAndroidBridge::answer(bool grant) {
  if (pending_.empty()) return false;
  std::vector<std::pair<std::string, bool>> grants;
  for (const std::string& p : pending_.front().permissions) grants.emplace_back(p, grant);
  return answer(grants);
}

bool FakeAndroidBridge::answer(const std::vector<std::pair<std::string, bool>>& grants) {
  if (pending_.empty()) return false;
  Pending request = std::move(pending_.front());
  pending_.erase(pending_.begin());
  for (const std::string& p : request.permissions) {
    // A permission that `grants` does not name stays denied; for one named twice the last entry
    // counts.
    bool grant = false;
    for (const auto& [name, g] : grants) {
      if (name == p) grant = g;
    }
    // A denial leaves an earlier grant in place. isGranted changes here, before the notification
    // runs.
    if (grant) setGranted(p, true);
    const auto& notify = grant ? request.callbacks.granted : request.callbacks.denied;
    // The capture copies the callback, since `request` is gone when the posted function runs.
    engine_.post([p, notify] {
      if (notify) notify(p);
    });
  }
  return true;
}

}  // namespace bf
