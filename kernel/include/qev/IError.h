#pragma once
// A counted error description handed to a caller, which releases it.
#include "qev/reference_counted.h"

namespace Qev {

class QEV_EXPORT IError : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetDescription() const = 0;

protected:
    ~IError() = default;
};

}  // namespace Qev
