#pragma once
// Expressions over the loaded scenes, as the drive protocol names things:
//   TypeName | TypeName#K | /A/B/C | ClassName   then   .name | [K] | :TypeName
// Reads, writes and calls go through the registry; private fields read but do not write.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/engine.h"

namespace bf {

class Animator;

// Lists in a literal nest at most this deep; deeper input is refused before anything is built.
constexpr int kMaxValueDepth = 64;

// Where the JSON-quoted string that starts at text[start] ends (one past its closing quote), or
// npos when it is not closed.
size_t quotedEnd(std::string_view text, size_t start);
// Decodes a JSON-quoted string that is the whole of `quoted`: the one place where quoted input is
// read. False with a message naming the text.
bool unquote(std::string_view quoted, std::string& out, std::string& error);
// A literal as answers write values: integers (int range), floats, true/false/null, JSON strings
// and lists of these. Numbers that do not fit are refused, naming the value and the range.
bool parseLiteral(std::string_view text, Value& out, std::string& error);

class Expressions {
 public:
  explicit Expressions(Engine& engine) : engine_(engine) {}

  bool get(const std::string& expr, Value& out, std::string& error);
  bool set(const std::string& expr, const Value& value, std::string& error);
  // Calls the operation the expression ends in; `result` is null (monostate) for no result.
  bool call(const std::string& expr, const std::vector<Value>& args, Value& result, bool& hasResult,
            std::string& error);
  // False, with the reason, when the expression can never be read whatever the game does: broken
  // syntax, or a type or a member that no type of the registry has. An object path not in the
  // scene yet, or TypeName#K past the current count, can still become valid.
  bool couldBecomeValid(const std::string& expr, std::string& error);
  // The scene object an expression stands for (a component stands for its object).
  bool object(const std::string& expr, GameObject*& out, std::string& error);

  // A literal as answers write them (integers, floats, true/false, null, JSON strings, lists),
  // template:NAME, or else an expression. What a command argument or a set value is.
  bool parseArgument(const std::string& word, Value& out, std::string& error);

  // A reference written as answers write one: "/path" the first scene object of that path,
  // "/path:Type" its component of that type, "template:NAME" a template.
  bool reference(const std::string& text, Value& out, std::string& error);
  // Converts a value for a field or parameter of the given type, where strings written as
  // references stand for what they name.
  bool coerce(const FieldType& type, const Value& in, Value& out, std::string& error);

 private:
  struct Cursor {
    Value value;
    const TypeInfo* holder = nullptr;  // at a type root, before it is resolved to a component
    Animator* params = nullptr;        // after .params of an animator: a parameter's name follows
  };
  struct Root {
    std::string text;     // TypeName, TypeName#K or /path
    bool quoted = false;  // "/path" or "/path:Type", as answers write them
  };
  struct Step {
    char kind;  // '.', '[', ':'
    std::string name;
    long long index = 0;
  };
  bool parse(const std::string& expr, Root& root, std::vector<Step>& steps, std::string& error);
  bool evalRoot(const Root& root, Cursor& out, std::string& error);
  bool resolveHolder(Cursor& c, std::string& error);
  bool apply(Cursor& c, const Step& step, std::string& error);
  bool evalPrefix(const std::string& expr, Cursor& cursor, Step& last, bool& hasLast, std::string& error);

  Engine& engine_;
};

}  // namespace bf
