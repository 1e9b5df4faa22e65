#pragma once
// The description of the kernel exception a call throws, for the module's
// tests: "(no failure)" when it throws none.
#include <string>

#include "qev/IException.h"

namespace Qev::directx::testing {

template <class F>
std::string FailureOf(F call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "(no failure)";
}

}  // namespace Qev::directx::testing
