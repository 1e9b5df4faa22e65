#include "hosts/console/kernel_failure.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace Qev::console {

void RunThenCleanUp(const std::function<void()>& work, const std::function<void()>& cleanUp)
{
    std::optional<KernelFailure> kernelFailure;
    std::optional<std::runtime_error> standardFailure;
    try {
        work();
    } catch (const IException& failure) {
        kernelFailure.emplace(failure.GetDescription());
    } catch (const std::exception& failure) {
        standardFailure.emplace(failure.what());
    }
    cleanUp();
    if (kernelFailure)
        throw *kernelFailure;
    if (standardFailure)
        throw *standardFailure;
}

}  // namespace Qev::console
