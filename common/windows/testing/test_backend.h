#pragma once
// The one Qt backend of a test process, loaded as hosts load it, on Qt's
// off-screen platform unless QT_QPA_PLATFORM names another: a display in the
// environment is not taken (the cases of a test program run side by side
// under CTest, and on one shared screen their windows cover each other and
// take each other's focus); the runs on a screen of their own
// (qev_add_xvfb_test) ask for the X11 platform. It is unloaded when the tests
// end, before the process tears down its static objects (Qt's among them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/windows/backend_module.h"

namespace tqc::windows::testing {

class BackendEnvironment final : public ::testing::Environment {
public:
    static IWindowBackend* Backend(std::string& why)
    {
        if (!s_module && s_failure.empty()) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            s_module = std::make_unique<CTQWindowBackendModule>();
            try {
                s_module->Load(QEV_QT_BACKEND);
            } catch (const std::exception& e) {
                s_failure = e.what();
                s_module.reset();
            }
        }
        why = s_failure;
        return s_module ? s_module->Backend() : nullptr;
    }
    void TearDown() override { s_module.reset(); }

private:
    static inline std::unique_ptr<CTQWindowBackendModule> s_module;
    static inline std::string s_failure;
};

inline const auto* const kBackendEnvironment = ::testing::AddGlobalTestEnvironment(new BackendEnvironment);

// Null (and the reason in `why`) when the backend cannot start.
inline IWindowBackend* TestBackend(std::string& why) { return BackendEnvironment::Backend(why); }

}  // namespace tqc::windows::testing
