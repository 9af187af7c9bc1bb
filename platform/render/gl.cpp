/*
 * Turns a pair of shader sources into a linked GL program. Each stage is compiled first, then both
 * are linked; a failure at any stage frees what was made so far, writes the driver's log into the
 * error text and yields 0.
 */
#include "platform/render/gl.h"

#include <vector>

namespace bf::gfx {

namespace {

GLuint compile(GLenum kind, const char* source, const char* name, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // At least one zeroed byte, so that log.data() is a terminated string even when the driver
  // reports no log.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
  glGetShaderInfoLog(s, len, nullptr, log.data());
  error = std::string("the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
          " shader does not compile: " + log.data();
  glDeleteShader(s);
  return 0;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* name,
                    std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fs) {
    // The vertex shader has already compiled, so this exit has to free it.
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks attached shaders for deletion; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  GLint len = 0;
  glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
  glGetProgramInfoLog(p, len, nullptr, log.data());
  error = std::string("the ") + name + " program does not link: " + log.data();
  glDeleteProgram(p);
  return 0;
}

}  // namespace bf::gfx
