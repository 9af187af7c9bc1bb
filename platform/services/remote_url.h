#pragma once
// What the remote-configuration transports share, the desktop's (cpp-httplib) and the browser's
// (fetch): the URL's check, the reading of a 429's Retry-After and of a file:// document.
#include <filesystem>
#include <string>

#include "platform/services/remote_config.h"

namespace bf::remote {

struct ParsedUrl {
  std::string scheme;      // "http", "https" or "file"
  std::string schemeHost;  // "http://host:port", for the HTTP client
  std::string target;      // path and query
  std::filesystem::path file;
};

// False with the reason for anything but an absolute http, https (where this build has it) or
// file URL.
bool parseUrl(const std::string& url, ParsedUrl& out, std::string& error);
// A 429's answer from its Retry-After header (delta-seconds or an HTTP date), else the fallback.
SourceAnswer throttledBy(const std::string& header, double fallback, std::string error);
// A document of switches read from a file, within maxBytes.
SourceAnswer readSwitchFile(const std::filesystem::path& file, const std::string& urlText,
                            size_t maxBytes);
std::string formatSeconds(double s);

}  // namespace bf::remote
