#include "catalogs/base_datatypes/ipp_exception.h"

#include "catalogs/base_datatypes/base_messages.h"

namespace Qev {

namespace {

std::string IppErrorText(prim::Status status)
{
    const prim::LibraryInfo& info = prim::library_info();
    return CLogicExceptionImpl(base::BaseMessage(base::MSG_IPP_ERROR), info.name, info.version, info.major,
                               info.minor, info.major_build, info.build, prim::status_text(status))
        .GetDescription();
}

}  // namespace

CIppExceptionImpl::CIppExceptionImpl(prim::Status status)
    : CLogicExceptionImpl("%s", IppErrorText(status).c_str()), m_status(status)
{
}

}  // namespace Qev
