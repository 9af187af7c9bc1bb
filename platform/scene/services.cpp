#include "platform/scene/services.h"

#include <algorithm>
#include <atomic>

namespace bf {

int detail::nextServiceSlot() {
  static std::atomic<int> next{0};
  return next++;
}

void Services::put(int slot, void* asKind, Owner owner, size_t at) {
  const size_t s = static_cast<size_t>(slot);
  if (bySlot_.size() <= s) bySlot_.resize(s + 1, nullptr);
  bySlot_[s] = asKind;
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(std::min(at, order_.size())),
                Entry{slot, std::move(owner)});
}

size_t Services::erase(int slot) {
  for (size_t i = 0; i < order_.size(); ++i) {
    if (order_[i].slot != slot) continue;
    // Out of the table before it goes, so that its destructor finds no trace of itself.
    Owner owner = std::move(order_[i].owner);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(i));
    bySlot_[static_cast<size_t>(slot)] = nullptr;
    owner.reset();
    return i;
  }
  return order_.size();
}

void Services::clear() {
  // The last added first; each is out of the table before it goes, so a service that looks up an
  // earlier one while it is destroyed still finds it, and never a later, half-gone one.
  while (!order_.empty()) {
    Owner owner = std::move(order_.back().owner);
    bySlot_[static_cast<size_t>(order_.back().slot)] = nullptr;
    order_.pop_back();
    owner.reset();
  }
}

bool Services::firstMiss(int slot) {
  const size_t s = static_cast<size_t>(slot);
  if (missed_.size() <= s) missed_.resize(s + 1, false);
  if (missed_[s]) return false;
  missed_[s] = true;
  return true;
}

}  // namespace bf
