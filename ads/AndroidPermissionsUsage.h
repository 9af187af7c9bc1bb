#pragma once
// Asks for the external-storage permissions at start-up, through the runtime-permission bridge.
// Off Android the permission counts as granted and nothing is asked. Nothing waits for the answer.
#include <string>
#include <vector>

class AndroidPermissionsUsage {
 public:
  static constexpr const char* WRITE_STORAGE_PERMISSION =
      "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr const char* READ_STORAGE_PERMISSION = "android.permission.READ_EXTERNAL_STORAGE";

  static AndroidPermissionsUsage& Instance();

  std::vector<std::string> permissionNames;

  void InitiatePermissionsUsage();

  // Whether the single instance has been made (tests, the drive protocol).
  static bool made() { return _instance != nullptr; }

 private:
  AndroidPermissionsUsage();
  bool CheckPermissions();
  void AskForGrantPermissions();

  static inline AndroidPermissionsUsage* _instance = nullptr;
};
