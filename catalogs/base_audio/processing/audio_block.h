#pragma once
// What the processing blocks of the module share: the guard of the hooks that
// post a kernel exception as an Error message, and the stamps of a written
// output.
#include <cstdint>
#include <exception>
#include <utility>

#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"
#include "sdk/typed_access.h"

namespace Qev::base_audio {

// 10^7 ticks of 100 ns are one second.
inline constexpr double kTicksPerSecond = 1e7;

// Runs the hook; an exception of the kernel family is posted as an Error
// message with its description and the hook answers `onException`.
template <class F>
bool PostingErrors(CCatalogBlock& block, F&& hook, bool onException)
{
    try {
        return std::forward<F>(hook)();
    } catch (const IException& e) {
        block.NotifyError("%s", e.GetDescription());
        return onException;
    }
}

// Runs the declarations of an InitSignature. A kernel exception is posted as
// a Debug message and the declarations run once more on an emptied signature;
// a second failure is posted too and left there, never re-run again.
template <class F>
void DeclareRetryingOnce(CCatalogBlock& block, F&& declare)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            declare();
            return;
        } catch (const IException& e) {
            block.NotifyDebug("%s", e.GetDescription());
            block.Signature().Clear();
        }
    }
}

// Shows the bitmap resource of the module as the block's picture and tells
// the views that it changed.
inline void ShowBitmap(CCatalogBlock& block, std::uint32_t resourceID)
{
    block.SetBlockBitmap(resourceID);
    block.NotifyBitmapChanged();
}

// The output takes the input's presentation and media times, duration and
// media duration; its creation time is `now`.
inline void StampFromInput(IDatatype* output, const IDatatype* input, TIME now)
{
    output->SetCreationTime(now);
    output->SetPresentationTime(input->GetPresentationTime());
    output->SetMediaTime(input->GetMediaTime());
    output->SetDuration(input->GetDuration());
    output->SetMediaDuration(input->GetMediaDuration());
}

// A new init info of the datatype's own class (catalog and class id) holding
// a copy of the datatype's init info; a logic exception when the kernel makes
// none.
inline counted<IDatatypeInitInfo> CopyOfInitInfo(IKernelServices* services, IDatatype* datatype)
{
    const IObjectClass* type = datatype->GetClass();
    counted<IDatatypeInitInfo> info(
        services->CreateDatatypeInitInfo(CatalogIDOf(services, type).c_str(), type ? type->GetID() : ""));
    if (!info)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    info->CopyFrom(datatype->GetInitInfo());
    return info;
}

// The shape a block took from its input at Init.
struct SeriesFormat {
    std::int32_t channels = 0;
    std::int32_t samples = 0;
};

// Whether the input still has the format of Init; when not, a warning names
// both formats and the block skips the buffer.
inline bool KeepsFormat(CCatalogBlock& block, const ITimeSeries& input, const SeriesFormat& format)
{
    const std::int32_t channels = input.GetNumChannels();
    const std::int32_t samples = input.GetNumSamples();
    if (channels == format.channels && samples == format.samples)
        return true;
    block.NotifyWarning("Input buffer skipped: %d channels of %d samples, the block works on %d channels of %d "
                        "samples\n",
                        channels, samples, format.channels, format.samples);
    return false;
}

}  // namespace Qev::base_audio
