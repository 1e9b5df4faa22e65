#pragma once
// The OpenGL declarations of the GPGPU module: the compatibility API with the
// entry points of the vendor-neutral library (the framebuffer, render buffer
// and buffer object calls by their core names, whose codes are those of the
// older extensions).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
