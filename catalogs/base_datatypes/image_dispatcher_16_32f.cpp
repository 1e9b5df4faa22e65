// The 16-bit and float dispatchers. Double operands are normalised: 1.0 is the
// full scale F (65535 unsigned, 32767 signed) of a 16-bit image and 1.0 of a
// float image.
#include "catalogs/base_datatypes/image_dispatcher_helpers.h"

#include <algorithm>

namespace Qev {

namespace {

template <class T>
constexpr std::int32_t kFullScale = std::is_signed_v<T> ? 32767 : 65535;

}  // namespace

template <class T, int Channels>
void CImageImpl::COpDispatcher16<T, Channels>::SetDouble(double value)
{
    SetInt(dispatch::TruncateToInt32(value * kFullScale<T>));
}

// One channel: the value limited to 0..F; three and four channels: its low
// 16 bits, whatever they mean.
template <class T, int Channels>
void CImageImpl::COpDispatcher16<T, Channels>::SetInt(std::int32_t value)
{
    const T sample = Channels == 1 ? static_cast<T>(std::clamp(value, 0, kFullScale<T>))
                                   : static_cast<T>(static_cast<std::uint16_t>(value));
    this->template SetColourChannels<T, Channels>(sample, false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcher16<T, Channels>::CopyFromBuffer(const void* buffer, std::int32_t step)
{
    this->template CopyRoiFromBuffer<T, Channels>(buffer, step);
}

template <class T, int Channels>
void CImageImpl::COpDispatcher16<T, Channels>::CopyToBuffer(void* buffer, std::int32_t step)
{
    this->template CopyRoiToBuffer<T, Channels>(buffer, step, false);
}

// The float scalar operations cover the whole image.
template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SetDouble(double value)
{
    this->template SetColourChannels<float, Channels>(static_cast<float>(value), true);
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SetInt(std::int32_t value)
{
    SetDouble(static_cast<double>(value));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::CopyFromBuffer(const void* buffer, std::int32_t step)
{
    this->template CopyRoiFromBuffer<float, Channels>(buffer, step);
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::CopyToBuffer(void* buffer, std::int32_t step)
{
    this->template CopyRoiToBuffer<float, Channels>(buffer, step, false);
}

template class CImageImpl::COpDispatcher16<std::uint16_t, 1>;
template class CImageImpl::COpDispatcher16<std::uint16_t, 3>;
template class CImageImpl::COpDispatcher16<std::uint16_t, 4>;
template class CImageImpl::COpDispatcher16<std::int16_t, 1>;
template class CImageImpl::COpDispatcher16<std::int16_t, 3>;
template class CImageImpl::COpDispatcher16<std::int16_t, 4>;
template class CImageImpl::COpDispatcher32f<1>;
template class CImageImpl::COpDispatcher32f<3>;
template class CImageImpl::COpDispatcher32f<4>;

}  // namespace Qev
