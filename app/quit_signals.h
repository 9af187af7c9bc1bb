#pragma once
// SIGINT and SIGTERM in window mode: the frame loop sees them at the next frame and ends as a
// closed window does, so the store and the window close cleanly.
namespace bf {

// Installs the handlers (once; later calls do nothing).
void catchQuitSignals();
// The signal that asked to quit, 0 while none has.
int quitSignal();
// "SIGINT", "SIGTERM", or the number.
const char* signalName(int signal);

}  // namespace bf
