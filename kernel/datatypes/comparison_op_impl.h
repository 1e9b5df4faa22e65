#pragma once
// Four comparisons from two: the datatype's own Less and its byte-wise IsEqual.
#include "qev/IDatatype.h"

namespace Qev {

template <class I>
class CInterfaceComparisonOpImpl : public I {
public:
    using I::I;

    bool NotEqual(IDatatype* other) override { return !this->IsEqual(other); }
    bool Greater(IDatatype* other) override { return NotEqual(other) && !this->Less(other); }
    bool GreaterOrEqual(IDatatype* other) override { return !this->Less(other); }
    bool LessOrEqual(IDatatype* other) override { return !Greater(other); }
};

}  // namespace Qev
