#pragma once
#include <initializer_list>
#include <string>
#include <utility>

namespace bf {
class Registry;

// The names of the companions an animal lacks, joined with ", ": each entry is whether it has
// one and its name. Empty when it has them all.
inline std::string missingCompanions(std::initializer_list<std::pair<bool, const char*>> needs) {
  std::string missing;
  for (const auto& [has, what] : needs) {
    if (!has) missing += (missing.empty() ? "" : ", ") + std::string(what);
  }
  return missing;
}

// The animals, their walking nodes and indicators, the kill score, the patrol and the spinners.
void registerActorTypes(Registry& registry);
}  // namespace bf
