#pragma once
// What the tests of the legacy catalog in the kernel share: the path of a
// test component as a registration names it, and the text a call throws.
#include <functional>
#include <string>

#include "qev/IException.h"

namespace Qev::legacy::testing {

// QEV_LEGACY_TEST_COMPONENTS is the folder the build puts the components in.
inline std::string Component(const std::string& name)
{
    return std::string(QEV_LEGACY_TEST_COMPONENTS) + "/" + name;
}

// What a call throws, "" when it throws nothing.
inline std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "";
}

}  // namespace Qev::legacy::testing
