#include "kernel/core/module_registration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

// An exclusive whole-file lock held through its own open file description, so
// that it also excludes other openers within this process.
class RegistrationLock {
public:
    explicit RegistrationLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot open lock file \"" + path + "\"");
    }
    RegistrationLock(const RegistrationLock&) = delete;
    RegistrationLock& operator=(const RegistrationLock&) = delete;
    ~RegistrationLock()
    {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);  // a failure to unlock is of no consequence: closing unlocks
        ::close(m_fd);
    }

    bool LockWithin(std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return m_locked = true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "Cannot lock the lock file");
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    int m_fd;
    bool m_locked = false;
};

// Runs one step; its failure text is added to the errors.
void RunStep(const std::function<void()>& step, bool& succeeded, std::string& errors)
{
    try {
        step();
        succeeded = true;
    } catch (const IException& e) {
        errors += e.GetDescription();
        errors += "\n";
    }
}

IError* ChangeRegistration(const char* timeoutFormat, const std::string& modulePath,
                           const ModuleRegistrationPlace& place, const ModuleRegistrationSteps& steps)
{
    bool succeeded = false;
    std::string errors;
    try {
        RegistrationLock lock(place.lockFilePath);
        if (!lock.LockWithin(place.lockWait))
            throw CLogicExceptionImpl(timeoutFormat, modulePath.c_str(), place.lockFilePath.c_str());
        RunStep([&] { steps.catalogDescription(place.catalogsFolder, modulePath); }, succeeded, errors);
        RunStep([&] { steps.catalogFactories(modulePath); }, succeeded, errors);
    } catch (const std::exception& e) {
        errors += e.what();
        errors += "\n";
    }
    if (succeeded)
        return nullptr;
    IError* error = new CErrorImplBase(errors);
    error->AddRef();  // the caller's reference
    return error;
}

}  // namespace

CErrorImplBase::CErrorImplBase(const std::string& text) : m_text(text.substr(0, 511)) {}

IError* RegisterModule(const std::string& modulePath, const ModuleRegistrationPlace& place,
                       const ModuleRegistrationSteps& steps)
{
    return ChangeRegistration(
        "Failed to register module \"%s\": timeout expired while trying to get exclusive access to lock file \"%s\".",
        modulePath, place, steps);
}

IError* UnregisterModule(const std::string& modulePath, const ModuleRegistrationPlace& place,
                         const ModuleRegistrationSteps& steps)
{
    return ChangeRegistration(
        "Failed to unregister module \"%s\": timeout expired while trying to get exclusive access to lock file "
        "\"%s\".",
        modulePath, place, steps);
}

bool EnsureRegistrationLockFile(const std::string& lockFilePath, std::string* errorText)
{
    std::error_code error;
    if (std::filesystem::exists(lockFilePath, error))
        return true;
    std::ofstream(lockFilePath, std::ios::app).close();
    if (std::filesystem::exists(lockFilePath, error))
        return true;
    if (errorText)
        *errorText = std::error_code(errno, std::generic_category()).message();
    return false;
}

}  // namespace Qev
