#pragma once
// The two pieces every call table of a vendor library layer is made of: a
// call bound by name in the library mapped with dlopen, and a call that
// answers the layer's failure code and touches nothing (the table used where
// the library is not installed).
#include <dlfcn.h>

#include <functional>
#include <type_traits>

namespace Qev {

// Binds the library's function of that name to the call; false, and the call
// left as it was, when the library has none.
template <class R, class... A>
bool BindLibraryCall(void* library, const char* name, std::function<R(A...)>& call)
{
    void* symbol = ::dlsym(library, name);
    if (!symbol)
        return false;
    call = reinterpret_cast<R (*)(A...)>(symbol);
    return true;
}

// Makes the call answer the code, whatever its arguments.
template <class R, class... A>
void FailLibraryCall(std::function<R(A...)>& call, std::type_identity_t<R> code)
{
    call = [code](A...) -> R { return code; };
}

// The same for each of the calls.
template <class Code, class... Calls>
void FailLibraryCalls(Code code, Calls&... calls)
{
    (FailLibraryCall(calls, code), ...);
}

}  // namespace Qev
