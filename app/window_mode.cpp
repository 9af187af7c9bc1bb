#include <iostream>

#include "app/front.h"

namespace bf {

int runWindow(Program& program) {
  std::cerr << "brackenfell: this build has no window yet; use --drive" << std::endl;
  return 1;
}

int runDriveWithWindow(Program& program, std::istream& in, std::ostream& out) {
  std::cerr << "brackenfell: this build has no window yet; use --drive without --window" << std::endl;
  return 1;
}

}  // namespace bf
