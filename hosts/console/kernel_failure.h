#pragma once
// Failures that outlive the modules that raised them.
//
// An exception thrown by the kernel or by a catalog module carries code of
// that module (its virtual functions, its type information). Deinitialising
// the kernel unloads catalog modules, so such an exception must not be in
// flight while the kernel is deinitialised: its text is copied into an
// exception of this program first.
#include <functional>
#include <string>

#include "qev/IException.h"

namespace Qev::console {

// A kernel failure, with its description copied.
class KernelFailure final : public IException {
public:
    explicit KernelFailure(std::string description) : m_description(std::move(description)) {}
    KernelFailure(const KernelFailure&) = default;
    KernelFailure& operator=(const KernelFailure&) = default;
    ~KernelFailure() = default;

    void Destroy() override {}
    const char* GetDescription() const override { return m_description.c_str(); }

private:
    std::string m_description;
};

// Runs work, then cleanUp, also when work fails. A Qev::IException or a
// standard exception of work is raised again after the clean-up, as a
// KernelFailure or a std::runtime_error with the same text; other
// exceptions pass without the clean-up.
void RunThenCleanUp(const std::function<void()>& work, const std::function<void()>& cleanUp);

}  // namespace Qev::console
