#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Spawn() {
//     co_await waitSeconds(2);     // scaled time; never resumes while the time scale is 0
//     co_await waitRealSeconds(1); // real time
//     co_await nextFrame();        // next frame, after updates, before late update
//   }
//   startSequence(Spawn());
//
// Starting runs the body at once up to its first wait. Deactivating the owner's object (or an
// ancestor) or destroying the owner stops the sequence for good; disabling the component does not.
#include <coroutine>
#include <exception>

namespace bf {

class Engine;
class Component;

enum class WaitKind { None, Scaled, Real, Frame, EndOfFrame };

struct Wait {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;   // as asked
  double until = 0.0;     // game time or real time at which it is over
  long long frame = 0;    // frame in which the wait began; never resumes in that frame
};

class Sequence {
 public:
  struct promise_type {
    Wait wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// The awaitables record what they wait for; the engine fills in the times once the sequence
// has suspended.
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = {kind, seconds, 0.0, 0}; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitSeconds(double seconds) { return {WaitKind::Scaled, seconds}; }
inline WaitAwaiter waitRealSeconds(double seconds) { return {WaitKind::Real, seconds}; }
inline WaitAwaiter nextFrame() { return {WaitKind::Frame, 0.0}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0.0}; }

}  // namespace bf
