#include "app/drive.h"
#include "app/front.h"

#include <iostream>
#include <string>

namespace bf {

int runDrive(Program& program, std::istream& in, std::ostream& out) {
  Drive drive(program, program.options.frameStep);
  std::string line;
  while (!drive.quitRequested() && std::getline(in, line)) {
    if (auto answer = drive.handle(line)) out << *answer << std::endl;
  }
  return 0;
}

}  // namespace bf
