#pragma once
// Calls into the lab library from a catalog: an exception of the lab library
// goes on as a logic exception of the kernel family, with its text.
#include <cstdlib>
#include <string>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace Qev {

// The text of a lab exception ("" when it has none).
inline std::string LabExceptionText(const KRLibs::IKRException& exception)
{
    char* text = exception.GetDescription();
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

template <class F>
decltype(auto) CallLab(F&& call)
{
    try {
        return std::forward<F>(call)();
    } catch (const KRLibs::IKRException& exception) {
        throw CLogicExceptionImpl("%s", LabExceptionText(exception).c_str());
    }
}

}  // namespace Qev
