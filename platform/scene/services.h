#pragma once
// The engine's table of services: at most one of each kind, found by the type it is asked for
// under. A kind with several implementations is asked for by its interface (ads::AdsService,
// PermissionBridge, Store), any other by its own class (PhysicsWorld, Labels).
//
// The game's program adds its services once, in the order of its start-up (app/program.cpp); the
// table destroys them in the reverse order, after the engine's objects, so that a service may
// rely on every service added before it, and every object on every service. Components only look
// services up: one that needs a service the engine lacks logs one error line (need(), once per
// kind) and does without.
//
//   auto& physics = engine.services().add(std::make_unique<PhysicsWorld>(engine));
//   auto& ads = engine.services().add<ads::AdsService>(std::make_unique<ads::HouseAds>(engine));
//   if (auto* remote = engine.services().find<remote::RemoteConfig>()) ...
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/log.h"

namespace bf {

namespace detail {
int nextServiceSlot();
// A small number for each kind, so that a look-up is an index.
template <class Kind>
inline const int serviceSlot = nextServiceSlot();
}  // namespace detail

class Services {
 public:
  Services() = default;
  ~Services() { clear(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Adds a service under kind Kind (by default its own class). A second service of a kind is a
  // mistake of the program's assembly: std::logic_error.
  template <class Kind = void, class Impl>
  Impl& add(std::unique_ptr<Impl> service) {
    using K = std::conditional_t<std::is_void_v<Kind>, Impl, Kind>;
    static_assert(std::is_base_of_v<K, Impl>, "a service is added under its own class or a base of it");
    if (find<K>()) throw std::logic_error(std::string("a second service of kind ") + typeid(K).name());
    Impl& out = *service;
    K* asKind = service.get();
    put(detail::serviceSlot<K>, asKind, own(std::move(service)), order_.size());
    return out;
  }
  template <class Kind, class... Args>
  Kind& emplace(Args&&... args) {
    return add(std::make_unique<Kind>(std::forward<Args>(args)...));
  }

  // Puts a service in the place of the one of its kind (destroyed first), or adds it when there is
  // none: for tests that change a service half-way.
  template <class Kind = void, class Impl>
  Impl& replace(std::unique_ptr<Impl> service) {
    using K = std::conditional_t<std::is_void_v<Kind>, Impl, Kind>;
    static_assert(std::is_base_of_v<K, Impl>, "a service is put under its own class or a base of it");
    const size_t at = erase(detail::serviceSlot<K>);
    Impl& out = *service;
    K* asKind = service.get();
    put(detail::serviceSlot<K>, asKind, own(std::move(service)), at);
    return out;
  }
  // Destroys the service of the kind, if there is one.
  template <class Kind>
  void remove() {
    erase(detail::serviceSlot<Kind>);
  }

  // The service of the kind, or null.
  template <class Kind>
  Kind* find() const {
    const size_t slot = static_cast<size_t>(detail::serviceSlot<Kind>);
    return slot < bySlot_.size() ? static_cast<Kind*>(bySlot_[slot]) : nullptr;
  }
  // The service of the kind; std::logic_error when there is none (for code that cannot run
  // without it, such as the program's own front ends).
  template <class Kind>
  Kind& get() const {
    if (Kind* s = find<Kind>()) return *s;
    throw std::logic_error(std::string("no service of kind ") + typeid(Kind).name());
  }
  // The service of the kind, or null after one error line in the log, the first time a look-up
  // of that kind fails: what `message()` says (it names who needed the service, and what it
  // does without).
  template <class Kind, class Message>
  Kind* need(Log& log, Message&& message) {
    if (Kind* s = find<Kind>()) return s;
    if (firstMiss(detail::serviceSlot<Kind>)) log.error(message());
    return nullptr;
  }

  size_t size() const { return order_.size(); }
  // Destroys every service, the last added first.
  void clear();

 private:
  using Owner = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    int slot;
    Owner owner;
  };
  template <class Impl>
  static Owner own(std::unique_ptr<Impl> service) {
    return Owner(service.release(), [](void* p) { delete static_cast<Impl*>(p); });
  }
  void put(int slot, void* asKind, Owner owner, size_t at);
  // Destroys the service in the slot; where it stood in the order (the end when there was none).
  size_t erase(int slot);
  bool firstMiss(int slot);

  std::vector<Entry> order_;    // in the order added
  std::vector<void*> bySlot_;   // each kind's service, as its kind's pointer
  std::vector<bool> missed_;    // kinds whose absence has been logged
};

}  // namespace bf
