/*
 * Turns the text of a remote-configuration URL into the parts a fetch needs, and turns replies and
 * files into a SourceAnswer. parseUrl fills a ParsedUrl with either a file path or a host and
 * target, or gives the reason it cannot. Such a path is what readSwitchFile takes; it limits the
 * size and passes the text to parseSwitchDocument. For a throttled HTTP reply, throttledBy works
 * out the wait. No state is kept between calls.
 */
#include "platform/services/remote_url.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace bf::remote {

std::string formatSeconds(double s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The checks go from the whole text down to the port and stop at the first failure. Since out is
// filled along the way, its contents mean nothing after false.
bool parseUrl(const std::string& url, ParsedUrl& out, std::string& error) {
  const std::string where = "remote-configuration URL \"" + url + "\"";
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) {
      error = where + ": contains a space or control character";
      return false;
    }
  }
  const size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0) {
    error = where + ": not an absolute URL; use http://, https:// or file://";
    return false;
  }
  std::string scheme = url.substr(0, sep);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https" && scheme != "file") {
    error = where + ": unsupported scheme \"" + scheme + "\"; use http://, https:// or file://";
    return false;
  }
  out.scheme = scheme;
  std::string rest = url.substr(sep + 3);

  if (scheme == "file") {
    // "localhost" is nine characters, so the cut keeps the slash: localhost/a.json becomes
    // /a.json. Any other host leaves no leading slash and is refused.
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') {
      error = where + ": a file URL names an absolute path, as file:///path/to/switches.json";
      return false;
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
      // %41 becomes 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after it
      // is copied as it stands.
      if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
          hexValue(rest[i + 2]) >= 0) {
        path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
        i += 2;
      } else {
        path += rest[i];
      }
    }
    out.file = path;
    return true;
  }

  if (scheme == "https" && !httpsAvailable()) {
    error = where +
            ": https is not available in this build (cpp-httplib was compiled without TLS support)";
    return false;
  }
  if (size_t hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
  const size_t end = rest.find_first_of("/?");
  std::string authority = rest.substr(0, end);
  out.target = end == std::string::npos ? "/" : rest.substr(end);
  if (out.target[0] == '?') out.target = "/" + out.target;
  if (authority.find('@') != std::string::npos) {
    error = where + ": credentials in the URL are not supported";
    return false;
  }
  std::string host = authority;
  std::string port;
  // An IPv6 address has colons of its own, so brackets are matched before a colon can mean a port:
  // [::1]:8080 gives host [::1] and port 8080.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) {
      error = where + ": unclosed [ in the host";
      return false;
    }
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = where + ": unexpected text after the host";
        return false;
      }
      port = authority.substr(close + 2);
    }
  } else if (size_t colon = authority.find(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || host == "[]") {
    error = where + ": no host";
    return false;
  }
  if (!port.empty()) {
    int n = 0;
    auto res = std::from_chars(port.data(), port.data() + port.size(), n);
    // Overflow shows in ec, and 80a is refused because parsing stops before its end. -1 does
    // parse, and fails the n < 1 test.
    if (res.ec != std::errc() || res.ptr != port.data() + port.size() || n < 1 || n > 65535) {
      error = where + ": port \"" + port + "\" is not a number from 1 to 65535";
      return false;
    }
  }
  out.schemeHost = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  return true;
}

// A 429's answer from its Retry-After: delta-seconds (bounded as they are read, so no number of
// digits overflows), or an HTTP date, left for the client to measure against its own clock;
// anything else waits the fallback.
SourceAnswer throttledBy(const std::string& header, double fallback, std::string error) {
  // all_of is true for an empty range, so without the first test an empty header would mean a wait
  // of 0 seconds instead of the fallback.
  if (!header.empty() &&
      std::all_of(header.begin(), header.end(), [](unsigned char c) { return std::isdigit(c); })) {
    double secs = 0;
    for (char c : header) {
      secs = secs * 10 + (c - '0');
      if (secs > kMaxThrottleSeconds) break;
    }
    return SourceAnswer::throttled(secs, std::move(error));
  }
  std::tm tm{};
  const char* end =
      header.empty() ? nullptr : strptime(header.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // strptime returns null on a mismatch, else the first unread character, so a date with text
  // after GMT takes the fallback too.
  if (!end || *end != '\0') return SourceAnswer::throttled(fallback, std::move(error));
  return SourceAnswer::throttledUntil(timegm(&tm), std::move(error));
}

SourceAnswer readSwitchFile(const std::filesystem::path& file, const std::string& urlText,
                            size_t maxBytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec)
    return SourceAnswer::failed(urlText + ": cannot read " + file.string() + ": " + ec.message());
  // Checked before the file is opened, so an oversized document is refused without being loaded
  // into memory.
  if (size > maxBytes) {
    return SourceAnswer::failed(urlText + ": the document is " + std::to_string(size) +
                                " bytes, larger than the limit of " + std::to_string(maxBytes));
  }
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return SourceAnswer::failed(urlText + ": cannot open " + file.string() + ": " +
                                std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseSwitchDocument(text, urlText, maxBytes);
}

}  // namespace bf::remote
