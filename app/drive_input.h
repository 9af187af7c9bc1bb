#pragma once
// The drive protocol's `input` commands: the same game actions the mouse and keys give, for the
// active player (aim, aimat, fire, zoom, move, key).
#include <string>
#include <vector>

namespace bf {

class Engine;
class Expressions;

// The answer line to `input ...` (words[0] is the command, already decoded).
std::string driveInputCommand(Engine& engine, Expressions& expressions,
                              const std::vector<std::string>& words);

// The answer line to `controller ...`: a game controller plugged in or out, its buttons and axes,
// handed to the input layer as the window hands SDL's controller events.
std::string driveControllerCommand(Engine& engine, const std::vector<std::string>& words);

}  // namespace bf
