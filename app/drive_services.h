#pragma once
// The drive protocol's `ads` and `remote` commands, over the services the game itself uses (the
// engine's ads service and the remote client's bundled source).
#include <string>
#include <vector>

namespace bf {

class Engine;

// The answer line to `ads ...` or `remote ...` (words[0] is the command, already decoded), e.g.
// "ok", "ok {...}" or "error the reason".
std::string driveServiceCommand(Engine& engine, const std::string& command, const std::vector<std::string>& words);

}  // namespace bf
