// The browser's transport of the remote configuration: http:// and https:// over the page's
// fetch, with the desktop's time-outs (connect: until the answer's headers; read: each wait for
// data; total), its size limit and its rules for 429; file:// from the page's own file system.
// Nothing blocks: each fetch answers from a callback of the browser's event loop, as a
// background source does.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/services/remote_config.h"
#include "platform/services/remote_url.h"

namespace bf::remote {

namespace {

using Done = std::function<void(SourceAnswer)>;

struct Pending {
  std::string url;
  TransportOptions options;
  Done done;
  std::filesystem::path file;  // a file:// fetch's
};

// Fetches in flight, by the number the page's side knows them by.
std::map<int, Pending>& pending() {
  static std::map<int, Pending> map;
  return map;
}
int nextFetch = 1;

// kind: 0 the document, 1 HTTP status (in status), 2 throttled (retry-after in text), 3 too large,
// 4 total time-out, 5 connect time-out, 6 read time-out, 7 network failure (text), 8 stopped.
EM_JS(void, js_fetch_start, (int id, const char* url, double connectSeconds, double readSeconds,
                             double totalSeconds, double maxBytes), {
  const target = UTF8ToString(url);
  const control = new AbortController();
  let reason = 0;
  const stop = (why) => { if (!reason) { reason = why; control.abort(); } };
  const connectTimer = setTimeout(() => stop(5), connectSeconds * 1000);
  const totalTimer = setTimeout(() => stop(4), totalSeconds * 1000);
  let readTimer = 0;
  Module.bfFetches = Module.bfFetches || {};
  Module.bfFetches[id] = () => stop(8);
  const finish = (kind, status, text) => {
    clearTimeout(connectTimer);
    clearTimeout(totalTimer);
    clearTimeout(readTimer);
    if (!Module.bfFetches[id]) return;
    delete Module.bfFetches[id];
    const size = lengthBytesUTF8(text) + 1;
    const buf = _malloc(size);
    stringToUTF8(text, buf, size);
    _bf_fetch_done(id, kind, status, buf);
    _free(buf);
  };
  const failed = (e) => finish(reason || 7, 0, reason ? "" : String(e && e.message ? e.message : e));
  fetch(target, { signal: control.signal, headers: { "Accept": "application/json" }, cache: "no-store",
                  credentials: "omit", redirect: "follow" })
    .then(async (response) => {
      clearTimeout(connectTimer);
      if (response.status === 429) {
        stop(-1);
        return finish(2, 429, response.headers.get("Retry-After") || "");
      }
      if (response.status !== 200) {
        stop(-1);
        return finish(1, response.status, "");
      }
      const length = Number(response.headers.get("Content-Length"));
      if (length > maxBytes) {
        stop(-1);
        return finish(3, 200, "");
      }
      const reader = response.body.getReader();
      const chunks = [];
      let got = 0;
      for (;;) {
        readTimer = setTimeout(() => stop(6), readSeconds * 1000);
        const { done, value } = await reader.read();
        clearTimeout(readTimer);
        if (done) break;
        got += value.length;
        if (got > maxBytes) {
          stop(-1);
          return finish(3, 200, "");
        }
        chunks.push(value);
      }
      const all = new Uint8Array(got);
      let at = 0;
      for (const c of chunks) { all.set(c, at); at += c.length; }
      finish(0, 200, new TextDecoder("utf-8").decode(all));
    })
    .catch(failed);
});

EM_JS(void, js_fetch_stop, (int id), {
  const stop = Module.bfFetches && Module.bfFetches[id];
  if (stop) stop();
});

SourceAnswer answerFor(const Pending& p, int kind, int status, const std::string& text) {
  const std::string& u = p.url;
  switch (kind) {
    case 0: return parseSwitchDocument(text, u, p.options.maxBytes);
    case 1: return SourceAnswer::failed(u + ": the server answered HTTP " + std::to_string(status));
    case 2:
      return throttledBy(text, p.options.defaultRetryAfterSeconds, u + ": the server answered 429 Too Many Requests");
    case 3:
      return SourceAnswer::failed(u + ": the document is larger than the limit of " +
                                  std::to_string(p.options.maxBytes) + " bytes");
    case 4:
      return SourceAnswer::failed(u + ": no complete answer within " + formatSeconds(p.options.totalTimeoutSeconds) +
                                  " s (total time-out)");
    case 5:
      return SourceAnswer::failed(u + ": no connection within " + formatSeconds(p.options.connectTimeoutSeconds) +
                                  " s (connect time-out)");
    case 6:
      return SourceAnswer::failed(u + ": no answer within " + formatSeconds(p.options.readTimeoutSeconds) +
                                  " s (read time-out)");
    case 8: return SourceAnswer::failed(u + ": stopped");
    default:
      // The browser says no more of a refused connection, a blocked address or a failed TLS check.
      return SourceAnswer::failed(u + ": the fetch failed (" + (text.empty() ? "no reason given" : text) + ")");
  }
}

// A file:// document answers from the event loop too, never inside fetch(); a source destroyed
// before then has answered "stopped" already.
void answerFile(void* arg) {
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  auto it = pending().find(id);
  if (it == pending().end()) return;
  Pending p = std::move(it->second);
  pending().erase(it);
  p.done(readSwitchFile(p.file, p.url, p.options.maxBytes));
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void bf_fetch_done(int id, int kind, int status, const char* text) {
  auto it = pending().find(id);
  if (it == pending().end()) return;
  Pending p = std::move(it->second);
  pending().erase(it);
  p.done(answerFor(p, kind, status, text ? text : ""));
}

bool httpsAvailable() { return true; }

struct UrlSource::Impl {
  ParsedUrl url;
  std::string urlText;
  TransportOptions options;
  std::vector<int> fetches;  // in flight, stopped with the source

  ~Impl() {
    for (int id : fetches) {
      auto it = pending().find(id);
      if (it == pending().end()) continue;
      Done done = std::move(it->second.done);
      pending().erase(it);
      if (url.scheme != "file") js_fetch_stop(id);
      done(SourceAnswer::failed(urlText + ": stopped"));
    }
  }
};

std::shared_ptr<UrlSource> UrlSource::create(const std::string& url, TransportOptions options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!parseUrl(url, impl->url, error)) return nullptr;
  impl->urlText = url;
  auto seconds = [](double s, double fallback) { return s >= 0.001 && s <= kMaxThrottleSeconds ? s : fallback; };
  const TransportOptions defaults;
  options.connectTimeoutSeconds = seconds(options.connectTimeoutSeconds, defaults.connectTimeoutSeconds);
  options.readTimeoutSeconds = seconds(options.readTimeoutSeconds, defaults.readTimeoutSeconds);
  options.totalTimeoutSeconds = seconds(options.totalTimeoutSeconds, defaults.totalTimeoutSeconds);
  options.defaultRetryAfterSeconds = seconds(options.defaultRetryAfterSeconds, defaults.defaultRetryAfterSeconds);
  impl->options = options;
  auto source = std::shared_ptr<UrlSource>(new UrlSource());
  source->url_ = url;
  source->impl_ = std::move(impl);
  return source;
}

UrlSource::~UrlSource() = default;

void UrlSource::fetch(std::function<void(SourceAnswer)> done) {
  Impl& impl = *impl_;
  std::erase_if(impl.fetches, [](int id) { return !pending().contains(id); });
  const int id = nextFetch++;
  pending()[id] = Pending{impl.urlText, impl.options, std::move(done), impl.url.file};
  impl.fetches.push_back(id);
  if (impl.url.scheme == "file") {
    emscripten_async_call(answerFile, reinterpret_cast<void*>(static_cast<intptr_t>(id)), 0);
    return;
  }
  const TransportOptions& o = impl.options;
  js_fetch_start(id, impl.urlText.c_str(), o.connectTimeoutSeconds, o.readTimeoutSeconds, o.totalTimeoutSeconds,
                 static_cast<double>(o.maxBytes));
}

}  // namespace bf::remote
