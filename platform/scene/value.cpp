/*
 * Turns dynamically typed values into text, reads numbers back from text, and compares values of
 * different kinds. formatValue picks a writer by the kind held and relies on jsonQuote and the
 * float formatters, while valuesEqual uses that same text to match a reference with a string. The
 * readers report a result code instead of throwing, and the range helpers word the messages for
 * numbers that do not fit.
 */
#include "platform/scene/value.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/scene/object.h"

namespace bf {

// A reference whose object is gone counts as null, just like a value that was never set.
bool Value::isNull() const {
  if (is<std::monostate>()) return true;
  if (auto* r = as<Ref<GameObject>>()) return !*r;
  if (auto* r = as<Ref<Component>>()) return !*r;
  return false;
}

// A kind that is no number gives 0, which looks like a real zero, so check the kind first as
// valuesEqual does.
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
  // Without a precision, to_chars writes the shortest text that reads back as the same float: 0.1f
  // gives 0.1, where widening it to double first would give 0.10000000149011612.
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  std::string s(buf, res.ptr);
  // Negative zero is written as plain 0, so the sign of a zero is lost in the text.
  return s == "-0" ? "0" : s;
}

std::string formatDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  return s == "-0" ? "0" : s;
}

namespace {
// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong
  // forms, so they give 0. For E2 82 AC the lead byte gives 3.
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  // The size check must come before the loop, which reads up to n - 1 bytes past the lead; a
  // sequence cut off by the end of the text is refused here.
  if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char c1 = byte(i + 1);
  if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
  if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
  if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
  if (c == 0xF4 && c1 >= 0x90) return 0;  // past U+10FFFF
  return n;
}
}  // namespace

// Bad bytes are replaced one at a time and scanning resumes at the very next byte, so a valid
// character after a broken one survives and the result is well-formed UTF-8 whatever comes in.
std::string jsonQuote(std::string_view s) {
  std::string out = "\"";
  out.reserve(s.size() + 2);
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      if (size_t n = utf8Length(s, i)) {
        out.append(s.substr(i, n));
        i += n;
      } else {
        out += "\xEF\xBF\xBD";  // U+FFFD
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += "\"";
  return out;
}

std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = utf8Length(s, i);
      out += n ? s.substr(i, n) : std::string_view("\xEF\xBF\xBD");
      i += n ? n : 1;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

NumberText readInteger(std::string_view text, long long& out) {
  const char* end = text.data() + text.size();
  auto res = std::from_chars(text.data(), end, out);
  // Leftover text is tested before the range, so 12abc is not a number, and neither is a run of
  // digits too long for the type with a letter after it. A leading space or plus sign also stops
  // from_chars at once.
  if (text.empty() || res.ptr != end) return NumberText::NotANumber;
  if (res.ec == std::errc::result_out_of_range) return NumberText::OutOfRange;
  return res.ec == std::errc() ? NumberText::Ok : NumberText::NotANumber;
}

// Use out only after Ok: for the text inf it has already been written when NotANumber is returned.
NumberText readReal(std::string_view text, double& out) {
  const char* end = text.data() + text.size();
  auto res = std::from_chars(text.data(), end, out);
  if (text.empty() || res.ptr != end) return NumberText::NotANumber;
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars says the same of 1e400 and 1e-400; only the first is past the range.
    std::string copy(text);
    // strtod needs a terminated string, which a string_view does not promise, hence the copy. It
    // gives infinity for 1e400, which is refused, and a value at or next to 0 for 1e-400, which is
    // accepted.
    double d = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(d) || std::abs(d) > 1.0) return NumberText::OutOfRange;
    out = d;
    return NumberText::Ok;
  }
  // "inf" and "nan" read, but are no amounts of anything.
  return res.ec == std::errc() && std::isfinite(out) ? NumberText::Ok : NumberText::NotANumber;
}

std::string outOfIntRange(const std::string& shown) {
  return shown + " is out of the integer range (-2147483648 to 2147483647)";
}
std::string outOfFloatRange(const std::string& shown) {
  return shown + " is out of the float range (-3.4028235e+38 to 3.4028235e+38)";
}
std::string outOfDoubleRange(const std::string& shown) {
  return shown + " is out of the number range (-1.7976931348623157e+308 to 1.7976931348623157e+308)";
}

// References are written as quoted text, a component as its object's path, a colon and its type
// name. A dead reference or an empty template name gives null without quotes, which keeps it
// distinct from the string "null".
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

namespace {
// The numbers of a vector, for comparing it with a list.
ValueList components(const Value& v) {
  if (auto* x = v.as<glm::vec2>()) return {x->x, x->y};
  if (auto* x = v.as<glm::vec3>()) return {x->x, x->y, x->z};
  if (auto* x = v.as<glm::vec4>()) return {x->x, x->y, x->z, x->w};
  return {};
}
bool isVector(const Value& v) { return v.is<glm::vec2>() || v.is<glm::vec3>() || v.is<glm::vec4>(); }
}  // namespace

// The order of the tests matters: nulls are settled first, so later branches meet only live
// references, and the mixed pairs (numbers, reference with string, vector with list) come before
// the tests that demand the same kind on both sides.
bool valuesEqual(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.isNumber() && b.isNumber()) {
    // A float field compares with the literal read in the field's own precision; a number past
    // the float range is no float's value.
    double x = a.number(), y = b.number();
    // Infinity and NaN pass because they convert to float unchanged in kind. A finite 1e39 does
    // not, and is compared as a double, since casting it to float would be undefined.
    auto fitsFloat = [](double d) { return !std::isfinite(d) || std::abs(d) <= std::numeric_limits<float>::max(); };
    if ((a.is<float>() || b.is<float>()) && fitsFloat(x) && fitsFloat(y)) {
      // Compared as doubles, 0.1f and 0.1 differ; narrowed to float they are equal.
      return static_cast<float>(x) == static_cast<float>(y);
    }
    return x == y;
  }
  // A reference and a string: the string is how an answer writes the reference.
  if (b.is<std::string>() && (a.is<Ref<GameObject>>() || a.is<Ref<Component>>() || a.is<TemplateRef>())) {
    // Both sides go through jsonQuote, so special characters in a path are escaped alike. A
    // template named Coin equals the string template:Coin.
    return formatValue(a) == formatValue(b);
  }
  if (a.is<std::string>() && (b.is<Ref<GameObject>>() || b.is<Ref<Component>>() || b.is<TemplateRef>())) {
    return formatValue(a) == formatValue(b);
  }
  if (isVector(a) || isVector(b)) {
    // Components become a list of floats, so each follows the float rule above and a vector
    // holding 0.1f matches a list holding 0.1. Vectors of different sizes fall through to the list
    // test below and are unequal.
    if (a.v.index() == b.v.index()) return valuesEqual(Value(components(a)), Value(components(b)));
    const Value& vec = isVector(a) ? a : b;
    const Value& other = isVector(a) ? b : a;
    return other.is<ValueList>() && valuesEqual(Value(components(vec)), other);
  }
  if (auto* x = a.as<Ref<GameObject>>()) {
    auto* y = b.as<Ref<GameObject>>();
    // Identity decides, not the path: two objects with the same path are still different.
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
      // Elements go through the full comparison, so nested lists work and a null element matches
      // only another null.
      if (!valuesEqual((*x)[i], (*y)[i])) return false;
    }
    return true;
  }
  if (auto* x = a.as<bool>()) return b.is<bool>() && *x == *b.as<bool>();
  if (auto* x = a.as<std::string>()) return b.is<std::string>() && *x == *b.as<std::string>();
  if (auto* x = a.as<TemplateRef>()) return b.is<TemplateRef>() && *x == *b.as<TemplateRef>();
  return false;
}

const char* valueKindName(const Value& value) {
  // Indexed by the position of the alternative in the variant, so a kind added or moved there
  // needs the same change here. Names repeat where kinds differ only in precision or size.
  static const char* names[] = {"null",   "boolean", "integer",   "float",    "float",   "string",
                                "vector", "vector", "vector", "object",    "component", "template", "list"};
  return names[value.v.index()];
}

}  // namespace bf
