#include "ads/AndroidPermissionsUsage.h"

#include "platform/application.h"
#include "platform/log.h"
#include "platform/permissions.h"

namespace {
bool onAndroid() {
  bf::Application* app = bf::Application::current();
  return app ? app->isAndroid() : bf::buildPlatform() == bf::Platform::Android;
}
}  // namespace

AndroidPermissionsUsage::AndroidPermissionsUsage()
    : permissionNames{WRITE_STORAGE_PERMISSION, READ_STORAGE_PERMISSION} {}

AndroidPermissionsUsage& AndroidPermissionsUsage::Instance() {
  // Made once and kept for the process, as the single instance of the game's whole run.
  if (!_instance) _instance = new AndroidPermissionsUsage();
  return *_instance;
}

void AndroidPermissionsUsage::InitiatePermissionsUsage() {
  if (!CheckPermissions()) AskForGrantPermissions();
}

bool AndroidPermissionsUsage::CheckPermissions() {
  if (!onAndroid()) return true;
  bf::PermissionBridge* bridge = bf::PermissionBridge::current();
  if (!bridge) {
    // Nothing can be asked without the bridge; the game goes on as if refused.
    bf::Log::global().error(
        "AndroidPermissionsUsage: no runtime-permission bridge is attached, so " +
        std::string(WRITE_STORAGE_PERMISSION) + " cannot be checked or asked for");
    return true;
  }
  return bridge->isGranted(WRITE_STORAGE_PERMISSION);
}

void AndroidPermissionsUsage::AskForGrantPermissions() {
  bf::PermissionBridge* bridge = bf::PermissionBridge::current();
  if (!bridge) return;
  bf::PermissionBridge::Callbacks callbacks;
  callbacks.granted = [](const std::string&) { bf::Log::global().info("permissions granted"); };
  callbacks.denied = [](const std::string&) { bf::Log::global().info("permissions denied"); };
  bridge->request(permissionNames, std::move(callbacks));
}
