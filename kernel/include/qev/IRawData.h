#pragma once
// Raw data ("base", "raw_data"): a buffer of bytes of any size, reached
// through its IMemoryBuffer face (address and size; SetSize resizes and keeps
// the bytes both sizes share, new bytes are 0).
#include "qev/IDatatype.h"
#include "qev/IMemoryBuffer.h"

namespace Qev {

class QEV_EXPORT IRawData : public IDatatype {
protected:
    ~IRawData() = default;
};

}  // namespace Qev
