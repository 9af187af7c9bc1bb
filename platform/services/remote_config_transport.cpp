// The URL transport of the remote-configuration client: http:// and https:// through cpp-httplib,
// file:// from the disk, each fetch on a thread of its own.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/services/remote_config.h"
#include "platform/services/remote_url.h"

namespace bf::remote {

namespace {

using SteadyClock = std::chrono::steady_clock;

// cpp-httplib writes without MSG_NOSIGNAL, so a write to a connection that the server (or stop())
// has closed raises SIGPIPE, which would end the game. Blocked on a fetch thread (and the threads
// it starts), the signal stays pending on that thread and goes with it; the write fails with EPIPE.
void blockSigpipeOnThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

// Tests the same macro that cpp-httplib uses to compile in its TLS client, so the answer holds for
// the library as built into this translation unit.
bool httpsAvailable() {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  return true;
#else
  return false;
#endif
}

// Shared by the frame thread, the fetch threads and their watchers. url, urlText and options are
// set in create() before a thread exists and then only read, so they need no lock.
struct UrlSource::Impl {
  ParsedUrl url;
  std::string urlText;
  TransportOptions options;

  std::mutex mutex;
  // One condition variable serves the watchers of all fetches, hence notify_all: each woken
  // watcher checks its own finished flag and the shared stopping flag.
  std::condition_variable wake;
  bool stopping = false;
  struct Job {
    std::thread thread;
    // Set by the thread as its last act. Held by shared_ptr because the Job moves when the vector
    // grows or is compacted, while the thread keeps its own copy.
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<Job> jobs;

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    // Joined without the mutex, which a watcher needs to see stopping and get() needs to set
    // finished; holding it here would deadlock.
    for (Job& j : jobs) {
      if (j.thread.joinable()) j.thread.join();
    }
  }

  // The caller holds the mutex. The join is brief, since ended is stored after done has returned,
  // and it has to come first: destroying or overwriting a joinable std::thread terminates the
  // program.
  void reapEnded() {
    std::erase_if(jobs, [](Job& j) {
      if (!j.ended->load()) return false;
      j.thread.join();
      return true;
    });
  }

  SourceAnswer readFile() const { return readSwitchFile(url.file, urlText, options.maxBytes); }

  // Runs on the fetch thread. The callbacks record what they saw in locals, the watcher records
  // why it cut the connection, and the checks after the join turn these into one answer.
  SourceAnswer get() {
    httplib::Client client(url.schemeHost);
    auto micros = [](double s) {
      return std::chrono::microseconds(static_cast<long long>(s * 1e6));
    };
    client.set_connection_timeout(micros(options.connectTimeoutSeconds));
    client.set_read_timeout(micros(options.readTimeoutSeconds));
    client.set_write_timeout(micros(options.readTimeoutSeconds));
    client.set_keep_alive(false);

    // The watcher closes the connection when the whole fetch runs over time or the source stops.
    enum class Abort { None, TotalTimeout, Stopped };
    // Written by the watcher under the mutex; read without it only after watcher.join().
    Abort abort = Abort::None;
    bool finished = false;
    const auto start = SteadyClock::now();
    const auto deadline = start + micros(options.totalTimeoutSeconds);
    std::thread watcher([&] {
      std::unique_lock<std::mutex> lock(mutex);
      while (!finished) {
        if (stopping || SteadyClock::now() >= deadline) {
          // The first reason sticks: a fetch that ran over time still reports that if the source
          // stops while the loop repeats.
          if (abort == Abort::None) abort = stopping ? Abort::Stopped : Abort::TotalTimeout;
          // Other fetches and fetch() on the frame thread use this mutex, so it is not held during
          // the library call.
          lock.unlock();
          client.stop();  // before the socket exists this does nothing, so it is repeated
          lock.lock();
          wake.wait_for(lock, std::chrono::milliseconds(20));
        } else {
          // Also returns when another fetch finishes or spuriously; the loop then checks again and
          // goes back to waiting.
          wake.wait_until(lock, deadline);
        }
      }
    });

    int status = 0;
    std::string retryAfter;
    bool tooLarge = false;
    std::string body;
    const size_t limit = options.maxBytes;
    // A callback that returns false cancels the request, and the result then carries only an
    // error. Status, Retry-After and tooLarge are therefore kept outside it.
    httplib::Result result = client.Get(
        url.target, httplib::Headers{{"Accept", "application/json"}},
        [&](const httplib::Response& response) {
          status = response.status;
          if (status == 429) {
            retryAfter = response.get_header_value("Retry-After");
            return false;
          }
          if (status != 200) return false;
          // Refuses early, before any body is read: with a limit of 65536, a length of 70000 fails
          // here and 65536 passes. A missing or unreadable length is left to the receiver's count.
          if (response.has_header("Content-Length")) {
            const std::string length = response.get_header_value("Content-Length");
            unsigned long long n = 0;
            auto res = std::from_chars(length.data(), length.data() + length.size(), n);
            if (res.ec == std::errc() && n > limit) {
              tooLarge = true;
              return false;
            }
          }
          return true;
        },
        [&](const char* data, size_t length) {
          // Checked before appending, so body never exceeds the limit: 65000 bytes held plus a
          // piece of 600 makes 65600, over 65536, and ends the fetch.
          if (body.size() + length > limit) {
            tooLarge = true;
            return false;
          }
          body.append(data, length);
          return true;
        });
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set under the mutex so that the watcher cannot miss the wake-up between its check and its
      // wait; it would otherwise sleep until the deadline and hold up the join.
      finished = true;
    }
    wake.notify_all();
    // The watcher refers to client and the locals above, so it must end before they are read or
    // destroyed.
    watcher.join();

    const std::string& u = urlText;
    // From here the order matters: a stop, a refused status or an exceeded limit also shows up as
    // a library error, so the specific causes are tested before result.error().
    if (abort == Abort::Stopped) return SourceAnswer::failed(u + ": stopped");
    if (status == 429) {
      return throttledBy(retryAfter, options.defaultRetryAfterSeconds,
                         u + ": the server answered 429 Too Many Requests");
    }
    if (tooLarge) {
      return SourceAnswer::failed(u + ": the document is larger than the limit of " +
                                  std::to_string(limit) + " bytes");
    }
    if (abort == Abort::TotalTimeout) {
      return SourceAnswer::failed(u + ": no complete answer within " +
                                  formatSeconds(options.totalTimeoutSeconds) +
                                  " s (total time-out)");
    }
    // Status 0 means that no response headers arrived; the library's error below explains that
    // case.
    if (status != 0 && status != 200) {
      return SourceAnswer::failed(u + ": the server answered HTTP " + std::to_string(status));
    }
    if (!result) {
      switch (result.error()) {
        case httplib::Error::Connection:
          return SourceAnswer::failed(u + ": could not connect to " + url.schemeHost +
                                      " (the connection was refused, or the host cannot be reached)");
        case httplib::Error::ConnectionTimeout:
          return SourceAnswer::failed(u + ": no connection within " +
                                      formatSeconds(options.connectTimeoutSeconds) +
                                      " s (connect time-out)");
        case httplib::Error::Read:
          // The library reports Read both for a time-out and for a closed connection, so the time
          // since the start decides, with 0.05 s of slack. With 10 s allowed, an error at 9.96 s
          // counts as a time-out, one at 3 s as a closed connection.
          if (elapsed + 0.05 >= options.readTimeoutSeconds) {
            return SourceAnswer::failed(u + ": no answer within " +
                                        formatSeconds(options.readTimeoutSeconds) +
                                        " s (read time-out)");
          }
          return SourceAnswer::failed(u + ": the connection closed before a complete answer");
        case httplib::Error::SSLConnection:
          return SourceAnswer::failed(u + ": the TLS connection failed");
        case httplib::Error::SSLServerVerification:
          return SourceAnswer::failed(u + ": the server's TLS certificate is not trusted");
        default:
          return SourceAnswer::failed(u + ": " + httplib::to_string(result.error()));
      }
    }
    return parseSwitchDocument(body, u, limit);
  }
};

std::shared_ptr<UrlSource> UrlSource::create(const std::string& url, TransportOptions options,
                                             std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!parseUrl(url, impl->url, error)) return nullptr;
  impl->urlText = url;
  // The settings check their ranges; a caller that passes its own numbers still gets time-outs
  // that convert to microseconds (a millisecond to a day) and a limit that is a size.
  auto seconds = [](double s, double fallback) { return s >= 0.001 && s <= kMaxThrottleSeconds ? s : fallback; };
  const TransportOptions defaults;
  // Out-of-range values are replaced, not clamped: 0, a negative number, NaN or 100000 all give
  // the default of 5 s here.
  options.connectTimeoutSeconds = seconds(options.connectTimeoutSeconds, defaults.connectTimeoutSeconds);
  options.readTimeoutSeconds = seconds(options.readTimeoutSeconds, defaults.readTimeoutSeconds);
  options.totalTimeoutSeconds = seconds(options.totalTimeoutSeconds, defaults.totalTimeoutSeconds);
  options.defaultRetryAfterSeconds = seconds(options.defaultRetryAfterSeconds, defaults.defaultRetryAfterSeconds);
  impl->options = options;
  // The constructor is private, so std::make_shared cannot reach it.
  auto source = std::shared_ptr<UrlSource>(new UrlSource());
  source->url_ = url;
  source->impl_ = std::move(impl);
  return source;
}

// Defined here, where Impl is complete, as unique_ptr needs; destroying Impl stops and joins the
// threads.
UrlSource::~UrlSource() = default;

void UrlSource::fetch(std::function<void(SourceAnswer)> done) {
  Impl& impl = *impl_;
  std::lock_guard<std::mutex> lock(impl.mutex);
  impl.reapEnded();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // The plain reference to impl stays valid because ~Impl joins every job before its members go.
  impl.jobs.push_back({std::thread([&impl, ended, done = std::move(done)] {
                         blockSigpipeOnThisThread();
                         SourceAnswer answer =
                             impl.url.scheme == "file" ? impl.readFile() : impl.get();
                         done(std::move(answer));
                         // Stored after done, so reapEnded() never waits for a callback, nor joins
                         // the calling thread if done itself starts another fetch.
                         ended->store(true);
                       }),
                       ended});
}

}  // namespace bf::remote
