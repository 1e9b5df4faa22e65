#pragma once
// The OpenGL context the GPGPU worker keeps current on its thread from its
// set-up to its teardown: a compatibility context of its own, without a
// window shown.
//
// Two ways to one: an EGL context of the surfaceless platform (no display
// needed), or a GLX context on a hidden 10 x 10 window "qev_gpgpu" of the X
// display named by DISPLAY (never mapped; the connection is kept for the
// process). MakeWorkerContext tries the first and, when it cannot be made and
// a display is named, the second.
#include <memory>

namespace Qev::gl {

class IWorkerContext {
public:
    virtual ~IWorkerContext() = default;
    // "EGL" or "GLX".
    virtual const char* Path() const = 0;
};

enum class ContextPath { Egl, Glx };

// Made current on the calling thread for its life (and released after).
// std::runtime_error naming what could not be made.
std::unique_ptr<IWorkerContext> MakeWorkerContext(ContextPath path);
std::unique_ptr<IWorkerContext> MakeWorkerContext();

}  // namespace Qev::gl
