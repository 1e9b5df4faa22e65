#include "common/windows/backend_module.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tqc::windows {
namespace backend_module_test {

TEST(BackendModuleTest, AMissingModuleFailsClearlyAndLeavesNothingLoaded)
{
    CTQWindowBackendModule module;
    try {
        module.Load("no_such_window_backend.so", "/tmp/host");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/tmp/no_such_window_backend.so"), std::string::npos) << e.what();
    }
    EXPECT_EQ(module.Backend(), nullptr);
    module.Unload();
}

}  // namespace backend_module_test
}  // namespace tqc::windows
