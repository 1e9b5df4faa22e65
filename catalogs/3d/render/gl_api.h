#pragma once
// OpenGL as the 3D module's drawing code calls it: the fixed-function entry
// points of the compatibility profile and GL 3.0's frame buffers, all exported
// by libOpenGL (the dispatch library, which calls the context current on the
// thread: an EGL context of the off-screen targets or a display window's),
// and GLU's projections and quadrics.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
