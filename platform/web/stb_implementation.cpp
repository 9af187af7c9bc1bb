// Debian's libstb carries the implementations of its headers for the desktop build; the browser
// build compiles the one it uses here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
