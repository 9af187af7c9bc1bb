#pragma once
// Asks for the external-storage permissions at start-up, through the engine's runtime-permission
// bridge. Off Android the permission counts as granted and nothing is asked. Nothing waits for the
// answer.
#include <string>
#include <vector>

namespace bf {
class Engine;
class PermissionBridge;
}  // namespace bf

class AndroidPermissionsUsage {
 public:
  static constexpr const char* WRITE_STORAGE_PERMISSION =
      "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr const char* READ_STORAGE_PERMISSION = "android.permission.READ_EXTERNAL_STORAGE";

  static AndroidPermissionsUsage& Instance();

  std::vector<std::string> permissionNames;

  // The platform and the bridge are the engine's services (the application, the permission bridge).
  void InitiatePermissionsUsage(bf::Engine& engine);
  // The class-wide call (the drive's): on the build's platform, with no bridge to ask.
  void InitiatePermissionsUsage();

  // Whether the single instance has been made (tests, the drive protocol).
  static bool made() { return _instance != nullptr; }

 private:
  AndroidPermissionsUsage();
  // Whether the permission is there; true off Android and, after one error line, without a bridge.
  bool CheckPermissions(bool android, const bf::PermissionBridge* bridge);
  void AskForGrantPermissions(bf::PermissionBridge& bridge);

  static inline AndroidPermissionsUsage* _instance = nullptr;
};
