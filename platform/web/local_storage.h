#pragma once
// The page's localStorage, where the browser build keeps the store and the player's settings:
// written synchronously, so a value is the browser's to keep once the call returns, even when the
// tab is closed right after. Under node (the core tests) a stand-in of the same calls serves.
#include <optional>
#include <string>
#include <vector>

namespace bf::web {

// False with the browser's reason (the quota is full, storage is switched off).
bool storageSet(const std::string& key, const std::string& value, std::string& error);
bool storageRemove(const std::string& key, std::string& error);
std::optional<std::string> storageGet(const std::string& key);
// Every key that starts with prefix, in no set order.
std::vector<std::string> storageKeys(const std::string& prefix);

// A file of the page's own file system kept in localStorage too ("brackenfell-file:PATH"):
// keepFile after each write of it, restoreFile before it is read, at start.
bool keepFile(const std::string& path, const std::string& bytes, std::string& error);
void restoreFile(const std::string& path);

}  // namespace bf::web
