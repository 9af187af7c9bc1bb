#include "app/drive.h"
#include "app/front.h"

#include <iostream>
#include <string>

namespace bf {

bool gameQuit(const Program& program) {
  const Application* app = program.engine->services().find<Application>();
  return app && app->quitRequested();
}

int runDrive(Program& program, std::istream& in, std::ostream& out) {
  Drive drive(program, program.options.frameStep);
  std::string line;
  // The game's own exit (the menu's Leave) ends the program after the answer to the command.
  while (!drive.quitRequested() && !gameQuit(program) && std::getline(in, line)) {
    if (auto answer = drive.handle(line)) out << *answer << std::endl;
  }
  return 0;
}

}  // namespace bf
