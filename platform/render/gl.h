#pragma once
// Small OpenGL ES 3.0 helpers shared by the renderer's passes.
#include <string>

#include <GLES3/gl3.h>

namespace bf::gfx {

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
};

// Compiles and links a program from GLSL ES 3.00 sources; 0 with the compiler's message.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* name,
                    std::string& error);

}  // namespace bf::gfx
