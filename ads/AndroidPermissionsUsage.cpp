#include "ads/AndroidPermissionsUsage.h"

#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/services/permissions.h"

AndroidPermissionsUsage::AndroidPermissionsUsage()
    : permissionNames{WRITE_STORAGE_PERMISSION, READ_STORAGE_PERMISSION} {}

AndroidPermissionsUsage& AndroidPermissionsUsage::Instance() {
  // Made once and kept for the process, as the single instance of the game's whole run.
  if (!_instance) _instance = new AndroidPermissionsUsage();
  return *_instance;
}

void AndroidPermissionsUsage::InitiatePermissionsUsage(bf::Engine& engine) {
  const bf::Application* app = engine.services().find<bf::Application>();
  const bool android = app ? app->isAndroid() : bf::buildPlatform() == bf::Platform::Android;
  bf::PermissionBridge* bridge = engine.services().find<bf::PermissionBridge>();
  if (!CheckPermissions(android, bridge)) AskForGrantPermissions(*bridge);
}

void AndroidPermissionsUsage::InitiatePermissionsUsage() {
  // Called without an engine (a class-wide call): the build's platform, and no bridge to ask.
  CheckPermissions(bf::buildPlatform() == bf::Platform::Android, nullptr);
}

bool AndroidPermissionsUsage::CheckPermissions(bool android, const bf::PermissionBridge* bridge) {
  if (!android) return true;
  if (!bridge) {
    // Nothing can be asked without the bridge; the game goes on as if refused.
    bf::Log::global().error(
        "AndroidPermissionsUsage: no runtime-permission bridge is attached, so " +
        std::string(WRITE_STORAGE_PERMISSION) + " cannot be checked or asked for");
    return true;
  }
  return bridge->isGranted(WRITE_STORAGE_PERMISSION);
}

void AndroidPermissionsUsage::AskForGrantPermissions(bf::PermissionBridge& bridge) {
  bf::PermissionBridge::Callbacks callbacks;
  callbacks.granted = [](const std::string&) { bf::Log::global().info("permissions granted"); };
  callbacks.denied = [](const std::string&) { bf::Log::global().info("permissions denied"); };
  bridge.request(permissionNames, std::move(callbacks));
}
