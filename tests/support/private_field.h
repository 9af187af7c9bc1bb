#pragma once
// Puts a private field of a component in a state the component reaches only by chance or after a
// long run, through the setter its registration holds (scenes and the drive protocol are refused
// it). For tests only.
#include <string_view>

#include <gtest/gtest.h>

#include "platform/scene/registry.h"

namespace bf::test {

inline void setPrivateField(Component& component, std::string_view name, const Value& value) {
  const FieldInfo* field = component.type() ? component.type()->field(name) : nullptr;
  ASSERT_NE(field, nullptr) << component.typeName() << " has no registered field " << name;
  ASSERT_FALSE(field->settable) << name << " is public: set it directly";
  Value coerced;
  std::string error;
  ASSERT_TRUE(coerceValue(field->type, value, coerced, error)) << name << ": " << error;
  field->set(&component, coerced);
}

}  // namespace bf::test
