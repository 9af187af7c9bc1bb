#pragma once
// The runtime-permission bridge: a granted query and a non-blocking request whose answer comes
// later, one granted or denied notification per permission, on the frame thread.
//
// PermissionBridge is the interface, a service of the engine (services.h). On the desktop the
// platform is not Android, so the game asks nothing (it checks Application::isAndroid() first),
// and DesktopPermissions, the bridge the program installs there, grants everything.
// FakeAndroidBridge is the Android system as the tests play it: it keeps what is granted, records
// each request, and answers when the test says how the player answered.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bf {

class Engine;

class PermissionBridge {
 public:
  struct Callbacks {
    std::function<void(const std::string& permission)> granted;
    std::function<void(const std::string& permission)> denied;
  };

  virtual ~PermissionBridge() = default;
  virtual bool isGranted(std::string_view permission) const = 0;
  // Returns at once; the notifications come in a later frame, never inside this call.
  virtual void request(const std::vector<std::string>& permissions, Callbacks callbacks) = 0;
};

// The desktop: nothing needs asking; a request is granted, each permission in the next frame.
class DesktopPermissions : public PermissionBridge {
 public:
  explicit DesktopPermissions(Engine& engine) : engine_(engine) {}
  bool isGranted(std::string_view permission) const override { return true; }
  void request(const std::vector<std::string>& permissions, Callbacks callbacks) override;

 private:
  Engine& engine_;
};

// A stand-in for Android's permission system, for tests of the Android path.
class FakeAndroidBridge : public PermissionBridge {
 public:
  explicit FakeAndroidBridge(Engine& engine) : engine_(engine) {}

  bool isGranted(std::string_view permission) const override;
  void request(const std::vector<std::string>& permissions, Callbacks callbacks) override;

  // What the system holds before any request.
  void setGranted(const std::string& permission, bool granted);
  // Every request made, oldest first, with the permissions it named in its order.
  const std::vector<std::vector<std::string>>& requests() const { return requests_; }
  // Requests not yet answered.
  int unanswered() const;
  // The player answers the oldest unanswered request: each permission in it is granted or
  // denied (granted ones then read as granted) and its notification is posted to the next frame.
  // False when no request waits.
  bool answer(bool grant);
  // The same, permission by permission: `grants` maps each name to the answer; unnamed ones are
  // denied.
  bool answer(const std::vector<std::pair<std::string, bool>>& grants);

 private:
  struct Pending {
    std::vector<std::string> permissions;
    Callbacks callbacks;
  };
  Engine& engine_;
  std::vector<std::string> granted_;
  std::vector<std::vector<std::string>> requests_;
  std::vector<Pending> pending_;
};

}  // namespace bf
