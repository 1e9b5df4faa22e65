#pragma once
// Registration and unregistration of a catalog module, serialised between
// processes (and between kernels of one process) by an exclusive lock on the
// registration lock file of the kernel folder.
#include <chrono>
#include <functional>
#include <string>

#include "qev/IError.h"

namespace Qev {

inline constexpr const char* REGISTRATION_LOCK_FILE = "modules_registration_lock_file.lck";

// One text of at most 511 characters.
class CErrorImplBase final : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IError>>> {
public:
    explicit CErrorImplBase(const std::string& text);
    const char* GetDescription() const override { return m_text.c_str(); }

private:
    std::string m_text;
};

// The two records a module can have: its description in the catalogs folder
// (modules of the current kind) and its entry in catalog_factories.qevl
// (modules of the older kind). Each step throws an IException when it does
// not apply to or fails for the module; both must be set.
struct ModuleRegistrationSteps {
    std::function<void(const std::string& catalogsFolder, const std::string& modulePath)> catalogDescription;
    std::function<void(const std::string& modulePath)> catalogFactories;
};

struct ModuleRegistrationPlace {
    std::string lockFilePath;
    std::string catalogsFolder;
    // How long to wait for the lock.
    std::chrono::milliseconds lockWait = std::chrono::seconds(15);
};

// Null when at least one step succeeded; otherwise a new error, with a
// reference that the caller releases, listing the
// failures, each followed by "\n" (a lock file that cannot be opened: the
// system's text). Not getting the lock in time throws the logic exception
// "Failed to register module ...: timeout expired ..." and changes nothing.
IError* RegisterModule(const std::string& modulePath, const ModuleRegistrationPlace& place,
                       const ModuleRegistrationSteps& steps);
IError* UnregisterModule(const std::string& modulePath, const ModuleRegistrationPlace& place,
                         const ModuleRegistrationSteps& steps);

// Creates the lock file (empty) when it does not exist. False, with the
// error's text, when it still does not exist afterwards.
bool EnsureRegistrationLockFile(const std::string& lockFilePath, std::string* errorText);

}  // namespace Qev
