#include "catalogs/pcm_audio_buffer/ipp_exception.h"

namespace Qev::PCMAudioBuffer {

namespace {

constexpr const char* kIppError =
    "Ipp library returned an error.\nIpp library info: %s %s %d.%d.%d.%d.\nIpp error description: \"%s\".\n";

}  // namespace

CIppExceptionImpl::CIppExceptionImpl(prim::Status status)
    : CLogicExceptionImpl(kIppError, prim::library_info().name, prim::library_info().version,
                          prim::library_info().major, prim::library_info().minor, prim::library_info().major_build,
                          prim::library_info().build, prim::status_text(status)),
      m_status(status)
{
}

}  // namespace Qev::PCMAudioBuffer
