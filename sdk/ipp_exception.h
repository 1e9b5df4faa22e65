#pragma once
// The logic exception of a failed call into the primitives library: its text
// names the library, its version and the status's text, and it keeps the
// status. Every status other than success, warnings included, is raised. One
// class for every catalog module whose code calls the primitives.
#include "common/primitives/core.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

// The text's template: the library's name and version (%s %s), its major,
// minor, major build and build numbers (%d each) and the status's text (%s).
inline constexpr const char* kIppErrorTemplate =
    "Ipp library returned an error.\nIpp library info: %s %s %d.%d.%d.%d.\nIpp error description: \"%s\".\n";

class CIppExceptionImpl : public CLogicExceptionImpl {
public:
    explicit CIppExceptionImpl(prim::Status status, const char* textTemplate = kIppErrorTemplate)
        : CLogicExceptionImpl(textTemplate, prim::library_info().name, prim::library_info().version,
                              prim::library_info().major, prim::library_info().minor,
                              prim::library_info().major_build, prim::library_info().build,
                              prim::status_text(status)),
          m_status(status)
    {
    }
    CIppExceptionImpl(const CIppExceptionImpl&) = default;

    prim::Status GetStatus() const { return m_status; }

private:
    prim::Status m_status;
};

// Does nothing for success; raises CIppExceptionImpl for any other status.
inline void CheckIppStatus(prim::Status status)
{
    if (status != prim::Status::Ok)
        throw CIppExceptionImpl(status);
}

}  // namespace Qev
