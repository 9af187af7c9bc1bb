/*
 * Keeps the latest SIGINT or SIGTERM in one flag, which callers poll through quitSignal once
 * catchQuitSignals has installed the handler.
 */
#include "app/quit_signals.h"

#include <csignal>

namespace bf {

namespace {
// A type that a handler may write; a second signal replaces the first.
volatile std::sig_atomic_t caught = 0;

void onSignal(int signal) { caught = signal; }
}  // namespace

void catchQuitSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int quitSignal() { return caught; }

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace bf
