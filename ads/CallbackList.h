#pragma once
// A list of parameterless callbacks, called in the order added. A receiver joins with a key of
// its own (itself and a name) and leaves with the same key, the way a component adds a callback
// when it is enabled and takes the same one off when it is disabled.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bf::ads {

class CallbackList {
 public:
  void add(const void* owner, std::string name, std::function<void()> fn) {
    if (fn) entries_.push_back({owner, std::move(name), std::move(fn)});
  }
  // Removes the last entry added under that key; nothing when there is none.
  void remove(const void* owner, const std::string& name) {
    auto it = std::find_if(entries_.rbegin(), entries_.rend(),
                           [&](const Entry& e) { return e.owner == owner && e.name == name; });
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
  }
  // Calls each entry once, as the list stood when the call began: a callback that joins or
  // leaves lists meanwhile changes the next call, not this one.
  void invoke() const {
    std::vector<Entry> now = entries_;
    for (const Entry& e : now) e.fn();
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  // "owner-name" texts for the drive protocol, oldest first.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
  }

 private:
  struct Entry {
    const void* owner;
    std::string name;
    std::function<void()> fn;
  };
  std::vector<Entry> entries_;
};

}  // namespace bf::ads
