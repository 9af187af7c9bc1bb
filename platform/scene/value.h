#pragma once
// Value: what the registry, the scene loader and the drive protocol exchange. One variant for
// every kind of field the game registers.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/handle.h"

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
// A JSON string: quotes and control characters escaped, bytes that are not UTF-8 replaced by
// U+FFFD, so that any text, input echoed back included, stays on one answer line.
std::string jsonQuote(std::string_view s);
// Text made safe for one answer line: control characters escaped as JSON escapes them, bytes that
// are not UTF-8 replaced by U+FFFD; everything else as it is.
std::string oneLine(std::string_view s);

// Reading outside text as a number. Integers are decimal with an optional '-'; reals are what
// std::from_chars reads in general format, finite only ("inf" and "nan" are no numbers here), and
// a real too small to hold reads as 0 or the nearest denormal, as JSON readers do. OutOfRange
// when the text is a number that its type cannot hold.
enum class NumberText { Ok, NotANumber, OutOfRange };
NumberText readInteger(std::string_view text, long long& out);
NumberText readReal(std::string_view text, double& out);

// What an error says of a number that does not fit its type, naming the value and the range.
std::string outOfIntRange(const std::string& shown);    // int: -2147483648 to 2147483647
std::string outOfFloatRange(const std::string& shown);  // float: ±3.4028235e+38
std::string outOfDoubleRange(const std::string& shown);  // double: ±1.7976931348623157e+308

// Whether two values are equal as the drive protocol's `until` compares them: numbers by value,
// references by target, lists element-wise. A value read back from an answer compares like with
// like: a scene object with its quoted path, a component with "/path:Type", a template with
// "template:NAME", a vector with a list of its numbers.
bool valuesEqual(const Value& a, const Value& b);

const char* valueKindName(const Value& value);

}  // namespace bf
