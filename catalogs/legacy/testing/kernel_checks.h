#pragma once
// What the tests of the legacy catalog in the kernel share: the path of a
// test component as a registration names it, the program's registrations,
// and the text a call throws.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/legacy/testing/registered_components.h"
#include "common/files/scoped_env.h"
#include "qev/IException.h"

namespace Qev::legacy::testing {

// QEV_LEGACY_TEST_COMPONENTS is the folder the build puts the components in.
inline std::string Component(const std::string& name)
{
    return std::string(QEV_LEGACY_TEST_COMPONENTS) + "/" + name;
}

// For a program whose one kernel makes legacy objects: before the kernel
// starts, the classes registered in a store of the program's own, with the
// components' folder as the binaries folder and in PATH (where the catalog
// finds the stand-in of the previous generation's kernel library). Both stay
// for the program's life.
inline void RegisterForTheProgram(const std::vector<RegisteredClass>& classes)
{
    static RegisteredComponents* registry = new RegisteredComponents();
    const std::string folder = QEV_LEGACY_TEST_COMPONENTS;
    const char* path = std::getenv("PATH");
    static tqc::testing::ScopedEnv* pathEnv =
        new tqc::testing::ScopedEnv("PATH", (std::string(path ? path : "") + ":" + folder).c_str());
    (void)pathEnv;
    registry->Write(classes, folder);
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
