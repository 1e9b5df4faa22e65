// The 8-bit unsigned dispatchers: single samples.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>

#include "catalogs/base_datatypes/base_messages.h"

namespace Qev {

// The one-channel class reads the packed 4:2:2 models by pixel: channel 0 is
// the pixel's Y, 1 its pair's U, 2 its pair's V.
template <int Channels>
double CImageImpl::COpDispatcher8u<Channels>::GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel)
{
    const std::int32_t colorModel = this->Owner().GetColorModel();
    const bool yuyv = colorModel == COLOR_MODEL_YUYV;
    if (Channels != 1 || (!yuyv && colorModel != COLOR_MODEL_UYVY))
        return COpDispatcher::GetPixel(row, column, channel);
    if (channel < 0 || channel > 2)
        throw base::BaseError(base::MSG_INVALID_CHANNEL);
    const std::int64_t x = column;
    const std::int64_t pair = (x >= 0 ? x / 2 : -1) * 4;
    std::int64_t byte;
    if (channel == 0)
        byte = x * 2 + (yuyv ? 0 : 1);
    else
        byte = pair + (channel == 1 ? (yuyv ? 1 : 0) : (yuyv ? 3 : 2));
    return *this->SampleAddress(row, x < 0 ? -1 : byte) / 255.0;
}

// The one-channel class writes the byte of the column, whatever the model.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel,
                                                     double value)
{
    if (Channels != 1)
        return COpDispatcher::SetPixel(row, column, channel, value);
    if (channel < 0 || channel >= this->Owner().GetChannelCount())
        throw base::BaseError(base::MSG_INVALID_CHANNEL);
    *this->SampleAddress(row, column) = static_cast<std::uint8_t>(dispatch::TruncateToInt64(value * 255.0));
}

template class CImageImpl::COpDispatcher8u<1>;
template class CImageImpl::COpDispatcher8u<3>;
template class CImageImpl::COpDispatcher8u<4>;

}  // namespace Qev
