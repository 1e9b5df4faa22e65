#pragma once
// The OpenGL buffer objects the backends register are named per context: two
// contexts (two processors' threads) have buffers of the same name. A
// registration is therefore kept under the context current on the calling
// thread (the EGL context, which the processors make; null when none is
// current or EGL cannot be loaded) and the buffer's name.
#include <dlfcn.h>

#include <utility>

namespace Qev::cuda_runtime {

using GLBufferKey = std::pair<void*, unsigned int>;

inline void* CurrentGLContext()
{
    using GetCurrentContext = void* (*)();
    static const GetCurrentContext current = [] {
        void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<GetCurrentContext>(dlsym(library, "eglGetCurrentContext")) : nullptr;
    }();
    return current ? current() : nullptr;
}

inline GLBufferKey CurrentGLBuffer(unsigned int buffer) { return {CurrentGLContext(), buffer}; }

}  // namespace Qev::cuda_runtime
