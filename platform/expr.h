#pragma once
// Expressions over the loaded scenes, as the drive protocol names things:
//   TypeName | TypeName#K | /A/B/C | ClassName   then   .name | [K] | :TypeName
// Reads, writes and calls go through the registry; private fields read but do not write.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace bf {

class Expressions {
 public:
  explicit Expressions(Engine& engine) : engine_(engine) {}

  bool get(const std::string& expr, Value& out, std::string& error);
  bool set(const std::string& expr, const Value& value, std::string& error);
  // Calls the operation the expression ends in; `result` is null (monostate) for no result.
  bool call(const std::string& expr, const std::vector<Value>& args, Value& result, bool& hasResult,
            std::string& error);
  // The scene object an expression stands for (a component stands for its object).
  bool object(const std::string& expr, GameObject*& out, std::string& error);

  // A literal as answers write them (integers, floats, true/false, null, JSON strings, lists) or,
  // failing that, an expression. What a command argument or a set value is.
  bool parseArgument(const std::string& word, Value& out, std::string& error);

 private:
  struct Cursor {
    Value value;
    const TypeInfo* holder = nullptr;  // at a type root, before it is resolved to a component
  };
  struct Step {
    char kind;  // '.', '[', ':'
    std::string name;
    long long index = 0;
  };
  bool parse(const std::string& expr, std::string& root, std::vector<Step>& steps, std::string& error);
  bool evalRoot(const std::string& root, Cursor& out, std::string& error);
  bool resolveHolder(Cursor& c, std::string& error);
  bool apply(Cursor& c, const Step& step, std::string& error);
  bool evalPrefix(const std::string& expr, Cursor& cursor, Step& last, bool& hasLast, std::string& error);

  Engine& engine_;
};

}  // namespace bf
