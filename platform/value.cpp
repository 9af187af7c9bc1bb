/*
 * Turns a Value into text and compares two Values, choosing the path by the alternative the
 * variant holds. formatValue dispatches through std::visit to the number and string formatters and
 * calls itself for list elements, so nested lists come out as nested brackets. valuesEqual settles
 * nulls first, then numbers, then the remaining kinds, and recurses for lists as well. The
 * functions keep no state between calls.
 */
#include "platform/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/object.h"

namespace bf {

// A reference that tests false counts as null just like the empty variant, so callers need not
// tell the two apart.
bool Value::isNull() const {
  if (is<std::monostate>()) return true;
  if (auto* r = as<Ref<GameObject>>()) return !*r;
  if (auto* r = as<Ref<Component>>()) return !*r;
  return false;
}

// A bool converts to 1 or 0 although isNumber excludes it, and text, vectors, references and lists
// give 0. Check isNumber first where a real zero must be told from no number, as valuesEqual does.
double Value::number() const {
  if (auto* i = as<int>()) return *i;
  if (auto* f = as<float>()) return *f;
  if (auto* d = as<double>()) return *d;
  if (auto* b = as<bool>()) return *b ? 1.0 : 0.0;
  return 0.0;
}

std::string formatFloat(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  // to_chars writes no terminating NUL, so the string has to end at res.ptr. Negative zero then
  // loses its sign.
  std::string s(buf, res.ptr);
  return s == "-0" ? "0" : s;
}

std::string formatDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Uses double precision: 0.1f widened to double would print as 0.10000000149011612, so floats go
  // through formatFloat, which gives 0.1.
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  return s == "-0" ? "0" : s;
}

std::string jsonQuote(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up cannot turn negative and match the control-character
  // test below; they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\"";
  return out;
}

std::string formatValue(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return formatFloat(f); }
    std::string operator()(double d) const { return formatDouble(d); }
    std::string operator()(const std::string& s) const { return jsonQuote(s); }
    std::string operator()(glm::vec2 v) const { return "[" + formatFloat(v.x) + "," + formatFloat(v.y) + "]"; }
    std::string operator()(glm::vec3 v) const {
      return "[" + formatFloat(v.x) + "," + formatFloat(v.y) + "," + formatFloat(v.z) + "]";
    }
    std::string operator()(glm::vec4 v) const {
      return "[" + formatFloat(v.x) + "," + formatFloat(v.y) + "," + formatFloat(v.z) + "," + formatFloat(v.w) + "]";
    }
    std::string operator()(const Ref<GameObject>& r) const {
      return r ? jsonQuote(r->path()) : "null";
    }
    std::string operator()(const Ref<Component>& r) const {
      return r ? jsonQuote(r->object().path() + ":" + r->typeName()) : "null";
    }
    std::string operator()(const TemplateRef& t) const {
      return t.empty() ? "null" : jsonQuote("template:" + t.name);
    }
    std::string operator()(const ValueList& l) const {
      std::string out = "[";
      for (size_t i = 0; i < l.size(); ++i) {
        if (i) out += ",";
        out += formatValue(l[i]);
      }
      return out + "]";
    }
  };
  return std::visit(Visitor{}, value.v);
}

bool valuesEqual(const Value& a, const Value& b) {
  // Settled before the types are compared, so an empty reference equals a plain null.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.isNumber() && b.isNumber()) {
    // A float field compares with the literal read in the field's own precision.
    if (a.is<float>() || b.is<float>()) return static_cast<float>(a.number()) == static_cast<float>(b.number());
    // With no float involved both sides meet as doubles, so the integer 2 equals the double 2.0.
    return a.number() == b.number();
  }
  if (auto* x = a.as<Ref<GameObject>>()) {
    auto* y = b.as<Ref<GameObject>>();
    return y && x->get() == y->get();
  }
  if (auto* x = a.as<Ref<Component>>()) {
    auto* y = b.as<Ref<Component>>();
    return y && x->get() == y->get();
  }
  if (auto* x = a.as<ValueList>()) {
    auto* y = b.as<ValueList>();
    if (!y || x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i) {
      // Elements follow the same rules as top-level values, so [1, null] equals [1.0, null].
      if (!valuesEqual((*x)[i], (*y)[i])) return false;
    }
    return true;
  }
  if (auto* x = a.as<glm::vec3>()) {
    if (auto* y = b.as<glm::vec3>()) return *x == *y;
    if (auto* l = b.as<ValueList>(); l && l->size() == 3) {
      // Each component is wrapped as a float, so the list may mix number kinds: the vector (1,
      // 2.5, 0) equals a list of integer 1, double 2.5 and integer 0.
      return valuesEqual(Value(x->x), (*l)[0]) && valuesEqual(Value(x->y), (*l)[1]) &&
             valuesEqual(Value(x->z), (*l)[2]);
    }
    return false;
  }
  // A bool is not a number here, so true does not equal 1.
  if (auto* x = a.as<bool>()) return b.is<bool>() && *x == *b.as<bool>();
  if (auto* x = a.as<std::string>()) return b.is<std::string>() && *x == *b.as<std::string>();
  if (auto* x = a.as<glm::vec2>()) return b.is<glm::vec2>() && *x == *b.as<glm::vec2>();
  if (auto* x = a.as<glm::vec4>()) return b.is<glm::vec4>() && *x == *b.as<glm::vec4>();
  if (auto* x = a.as<TemplateRef>()) return b.is<TemplateRef>() && *x == *b.as<TemplateRef>();
  return false;
}

const char* valueKindName(const Value& value) {
  // Indexed by the variant's alternative, so the order must match Value::Storage entry for entry.
  static const char* names[] = {"null",   "boolean", "integer",   "float",    "float",   "string",
                                "vector", "vector", "vector", "object",    "component", "template", "list"};
  return names[value.v.index()];
}

}  // namespace bf
