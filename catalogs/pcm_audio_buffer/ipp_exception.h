#pragma once
// The logic exception of a failed call into the primitives library, with the
// library's name, version and status text. Every status other than success,
// warnings included, is raised.
#include "common/primitives/core.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::PCMAudioBuffer {

class CIppExceptionImpl : public CLogicExceptionImpl {
public:
    explicit CIppExceptionImpl(prim::Status status);
    CIppExceptionImpl(const CIppExceptionImpl&) = default;

    prim::Status GetStatus() const { return m_status; }

private:
    prim::Status m_status;
};

inline void CheckIppStatus(prim::Status status)
{
    if (status != prim::Status::Ok)
        throw CIppExceptionImpl(status);
}

}  // namespace Qev::PCMAudioBuffer
