#pragma once
// The off-screen target of the drawing code: the shared EGL context without a
// window and its frame buffer (libs/gl_offscreen).
#include "catalogs/3d/render/gl_api.h"
#include "libs/gl_offscreen/offscreen_target.h"

namespace Qev::gl3d {

using gl::COffscreenTarget;
using gl::ReadFrameTopRowFirst;

}  // namespace Qev::gl3d
