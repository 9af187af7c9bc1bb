#pragma once
// Value: what the registry, the scene loader and the drive protocol exchange. One variant for
// every kind of field the game registers.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/handle.h"

namespace bf {

class GameObject;
class Component;

struct TemplateRef {
  std::string name;
  bool operator==(const TemplateRef&) const = default;
  bool empty() const { return name.empty(); }
};

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  using Storage = std::variant<std::monostate, bool, int, float, double, std::string, glm::vec2,
                               glm::vec3, glm::vec4, Ref<GameObject>, Ref<Component>, TemplateRef, ValueList>;
  Storage v;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v(b) {}
  Value(int i) : v(i) {}
  Value(float f) : v(f) {}
  Value(double d) : v(d) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(glm::vec2 x) : v(x) {}
  Value(glm::vec3 x) : v(x) {}
  Value(glm::vec4 x) : v(x) {}
  Value(Ref<GameObject> r) : v(std::move(r)) {}
  Value(Ref<Component> r) : v(std::move(r)) {}
  Value(TemplateRef t) : v(std::move(t)) {}
  Value(ValueList l) : v(std::move(l)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(v); }
  template <class T>
  const T* as() const { return std::get_if<T>(&v); }
  bool isNull() const;
  // Numbers of any kind, for comparisons and conversions.
  bool isNumber() const { return is<int>() || is<float>() || is<double>(); }
  double number() const;
};

// The answer form of the drive protocol: integers in decimal, floats shortest round-trip in their
// own precision, strings JSON-quoted, objects as quoted paths, lists in brackets.
std::string formatValue(const Value& value);
// Shortest decimal form that reads back as the same single-precision float ("250", "12.5").
std::string formatFloat(float f);
std::string formatDouble(double d);
std::string jsonQuote(const std::string& s);

// Whether two values are equal as the drive protocol's `until` compares them: numbers by value,
// references by target, lists element-wise.
bool valuesEqual(const Value& a, const Value& b);

const char* valueKindName(const Value& value);

}  // namespace bf
