#pragma once
// For tests: the text of what a call threw, of each kind the CUDA datatypes
// throw: "<cast>" for a cast, "logic: " and the description for a logic
// exception, the description of any other exception; "" when it threw none.
#include <exception>
#include <functional>
#include <string>

#include "qev/IException.h"

namespace Qev::cuda::testing {

inline std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ICastException&) {
        return "<cast>";
    } catch (const ILogicException& e) {
        return std::string("logic: ") + e.GetDescription();
    } catch (const IException& e) {
        return e.GetDescription();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace Qev::cuda::testing
