#pragma once
// Checked handles: a handle to an object or component reads as null once its target is destroyed.
// Every scene object and component owns a Life token; handles share it.
#include <memory>

namespace bf {

struct Life {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* ptr, std::shared_ptr<Life> life) : ptr_(ptr), life_(std::move(life)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.raw()), life_(other.life()) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }

  // For conversions between handle types; not for use as a live pointer.
  T* raw() const { return ptr_; }
  const std::shared_ptr<Life>& life() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Life> life_;
};

}  // namespace bf
