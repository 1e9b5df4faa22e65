#include "catalogs/system_directx/sound/dsound_results.h"

#include <portaudio.h>

#include <algorithm>
#include <iterator>

namespace Qev::directx {

namespace {

using namespace results;

constexpr ResultText kTexts[] = {
    {kNoVirtualization, "The call succeeded, but we had to substitute the 3D algorithm"},
    {kUnsupported, "The function called is not supported at this time"},
    {kNoInterface, "The requested COM interface is not available"},
    {kGeneric, "An undetermined error occurred inside the DirectSound subsystem"},
    {kNoAggregation, "This object does not support aggregation"},
    {kAccessDenied, "Access is denied"},
    {kOutOfMemory, "Not enough free memory is available to complete the operation"},
    {kInvalidParam, "An invalid parameter was passed to the returning function"},
    {kAllocated,
     "The call failed because resources (such as a priority level) were already being used by another caller"},
    {kControlUnavailable, "The control (vol, pan, etc.) requested by the caller is not available"},
    {kInvalidCall, "This call is not valid for the current state of this object"},
    {kPriorityLevelNeeded, "The caller does not have the priority level required for the function to succeed"},
    {kBadFormat, "The specified WAVE format is not supported"},
    {kNoDriver, "No sound driver is available for use"},
    {kAlreadyInitialized, "This object is already initialized"},
    {kBufferLost, "The buffer memory has been lost, and must be restored"},
    {kOtherAppHasPriority, "Another app has a higher priority level, preventing this call from succeeding"},
    {kUninitialized, "This object has not been initialized"},
    {kBufferTooSmall, "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN milliseconds"},
    {kVersion8Required, "Attempt to use DirectSound 8 functionality on an older DirectSound object"},
    {kSendLoop, "A circular loop of send effects was detected"},
    {kBadSendBufferGuid, "The GUID specified in an audiopath file does not match a valid MIXIN buffer"},
    {kEffectsUnavailable,
     "The effects requested could not be found on the system, or they were found but in the wrong order, or in "
     "the wrong hardware/software locations"},
    {kObjectNotFound, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)"},
};

struct EndpointErrorRow {
    int error;
    ResultCode code;
};

constexpr EndpointErrorRow kEndpointErrors[] = {
    {paInvalidDevice, kNoDriver},
    {paDeviceUnavailable, kAllocated},
    {paInvalidSampleRate, kBadFormat},
    {paSampleFormatNotSupported, kBadFormat},
    {paInsufficientMemory, kOutOfMemory},
};

}  // namespace

const ResultText* ResultTexts(std::size_t* count)
{
    *count = std::size(kTexts);
    return kTexts;
}

std::string GetDSoundErrorText(ResultCode code)
{
    const auto* row = std::find_if(std::begin(kTexts), std::end(kTexts),
                                   [code](const ResultText& r) { return r.code == code; });
    return row == std::end(kTexts) ? std::string() : std::string(row->text);
}

ResultCode ResultOfEndpointError(int paError)
{
    const auto* row = std::find_if(std::begin(kEndpointErrors), std::end(kEndpointErrors),
                                   [paError](const EndpointErrorRow& r) { return r.error == paError; });
    return row == std::end(kEndpointErrors) ? 0 : row->code;
}

}  // namespace Qev::directx
