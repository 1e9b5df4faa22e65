// The image object: layout, initialisation and release, the ROI, copying,
// swapping and the stored forms. The operations are image_operations.cpp,
// files and memory streams image_files.cpp.
#include "catalogs/base_datatypes/image/image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "sdk/image_conversion_plan.h"
#include "kernel/datatypes/binary_form.h"
#include "sdk/color_models.h"

namespace Qev {

using base::BaseError;

namespace {

constexpr const char* kCatalogID = "base";
constexpr const char* kClassID = "image";

constexpr std::int32_t BitsPerChannel(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return 8;
    case PIXEL_MODEL_16U:
    case PIXEL_MODEL_16S: return 16;
    case PIXEL_MODEL_32F: return 32;
    default: return -1;
    }
}

bool IsPacked422(std::int32_t colorModel)
{
    return colorModel == COLOR_MODEL_YUYV || colorModel == COLOR_MODEL_UYVY;
}
bool IsPlanar420(std::int32_t colorModel)
{
    return colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12;
}

counted<CImageInitInfoImpl> NewImageInitInfo(IKernelServices* services)
{
    IDatatypeInitInfo* created = detail::CheckServices(services)->CreateDatatypeInitInfo(kCatalogID, kClassID);
    return counted<CImageInitInfoImpl>(detail::ViewCreated<CImageInitInfoImpl>(created));
}

std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return std::max(low, std::min(value, high));
}

}  // namespace

CImageImpl::CImageImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl(context),
      m_requested(NewImageInitInfo(GetKernelServices())),
      m_layout(NewImageInitInfo(GetKernelServices()))
{
}

CImageImpl::~CImageImpl() { Done(); }

// ---- Initialisation -------------------------------------------------------------

IImageInitInfo& CImageImpl::BeginInit(IDatatypeInitInfo* initInfo)
{
    if (m_dispatcher)
        throw BaseError(base::MSG_ALREADY_INITIALIZED);
    auto* image = CheckCastResult(dynamic_cast<IImageInitInfo*>(initInfo));
    m_requested->AssignFields(*image);
    m_layout->AssignFields(*m_requested.get());
    if (m_requested->GetWidth() < 1)
        throw BaseError(base::MSG_INVALID_WIDTH);
    if (m_requested->GetHeight() < 1)
        throw BaseError(base::MSG_INVALID_HEIGHT);
    return *image;
}

void CImageImpl::Init(IDatatypeInitInfo* initInfo)
{
    const IImageInitInfo& image = BeginInit(initInfo);
    const std::int32_t colorModel = m_layout->GetColorModel();
    const std::int64_t width = m_requested->GetWidth();
    const std::int64_t height = m_requested->GetHeight();
    const std::int64_t bits = BitsPerChannel(m_layout->GetPixelModel());
    std::int64_t layoutWidth = width;
    std::int64_t layoutHeight = height;
    if (IsPacked422(colorModel))
        layoutWidth = 2 * width;
    else if (IsPlanar420(colorModel))
        layoutWidth = 3 * width, layoutHeight = height / 2;
    if (layoutWidth > std::numeric_limits<std::int32_t>::max())
        throw BaseError(base::MSG_INVALID_WIDTH);
    // A 4:2:0 image needs two rows at least.
    if (layoutHeight < 1)
        throw BaseError(base::MSG_INVALID_HEIGHT);
    m_layout->SetWidth(static_cast<std::int32_t>(layoutWidth));
    m_layout->SetHeight(static_cast<std::int32_t>(layoutHeight));
    if (IsSubsampled() && bits > 0)
        m_layout->SetStepSize(static_cast<std::int32_t>(std::min<std::int64_t>(
            bits * layoutWidth / 8, std::numeric_limits<std::int32_t>::max())));
    CreateDispatcher();
    try {
        m_dispatcher->AllocateBuffer();
        ResetRoi();
        if (image.GetClear()) {
            m_dispatcher->SetDouble(0.0);
            // Black in the YUV model has its chroma at the middle of the
            // range (zeros are a dark green there).
            if (colorModel == COLOR_MODEL_YUV ||
                (colorModel == COLOR_MODEL_YUVA && m_layout->GetPixelModel() == PIXEL_MODEL_8U))
                m_dispatcher->Fill(0.0, 0.0, 0.0, 0.0);
        }
    } catch (...) {
        Done();
        throw;
    }
}

void CImageImpl::InitWithBuffer(IDatatypeInitInfo* initInfo, void* buffer)
{
    const IImageInitInfo& image = BeginInit(initInfo);
    if (!buffer)
        throw BaseError(base::MSG_NULL_POINTER);
    CreateDispatcher();
    ResetRoi();
    try {
        m_dispatcher->AttachBuffer(buffer, image.GetStepSize());
    } catch (...) {
        Done();
        throw;
    }
}

void CImageImpl::CreateDispatcher()
{
    m_roi = {0, 0, m_layout->GetWidth(), m_layout->GetHeight()};
    if (IsPacked422(m_layout->GetColorModel()))
        m_roi.width /= 2;
    const std::int32_t pixelModel = m_layout->GetPixelModel();
    if (pixelModel < PIXEL_MODEL_8U || pixelModel > PIXEL_MODEL_32F)
        throw BaseError(base::MSG_INVALID_PIXEL_MODEL);
    const std::int32_t channels = GetColorModelChannels(m_layout->GetColorModel());
    if (channels < 1 || channels > 4)
        throw BaseError(base::MSG_INVALID_COLOR_MODEL);
    const auto make = [&]<template <int> class Family>() -> COpDispatcher* {
        switch (channels) {
        case 3: return new Family<3>(*this);
        case 4: return new Family<4>(*this);
        default: return new Family<1>(*this);
        }
    };
    try {
        switch (pixelModel) {
        case PIXEL_MODEL_8U: m_dispatcher.reset(make.template operator()<COpDispatcher8u>()); break;
        case PIXEL_MODEL_16U: m_dispatcher.reset(make.template operator()<COpDispatcher16u>()); break;
        case PIXEL_MODEL_16S: m_dispatcher.reset(make.template operator()<COpDispatcher16s>()); break;
        default: m_dispatcher.reset(make.template operator()<COpDispatcher32f>()); break;
        }
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(base::BaseMessage(base::MSG_ALLOCATION_FAILED));
    }
    m_dispatcher->UpdateRoi();
}

void CImageImpl::Done()
{
    if (m_dispatcher)
        m_dispatcher->FreeBuffer();
    m_dispatcher.reset();
    m_buffer = nullptr;
    m_step = m_allocatedStep = 0;
    m_externalBuffer = false;
}

IDatatypeInitInfo* CImageImpl::GetInitInfo() { return m_requested.get(); }

// ---- Size and model getters -----------------------------------------------------

std::int32_t CImageImpl::GetColorModel() const { return m_requested->GetColorModel(); }
std::int32_t CImageImpl::GetPixelModel() const { return m_requested->GetPixelModel(); }
std::int32_t CImageImpl::GetWidth() const { return m_requested->GetWidth(); }
std::int32_t CImageImpl::GetHeight() const { return m_requested->GetHeight(); }

void CImageImpl::GetSize(std::int32_t* width, std::int32_t* height) const
{
    if (width)
        *width = GetWidth();
    if (height)
        *height = GetHeight();
}

std::int32_t CImageImpl::GetChannelCount() const { return GetColorModelChannels(GetColorModel()); }
bool CImageImpl::IsSubsampled() const { return IsColorModelSubsampled(GetColorModel()); }
std::int32_t CImageImpl::GetBitsPerChannel() const { return BitsPerChannel(GetPixelModel()); }

std::int32_t CImageImpl::GetElementChannels() const
{
    const std::int32_t channels = GetColorModelChannels(m_layout->GetColorModel());
    return channels == 2 ? 1 : channels;
}

std::uint32_t CImageImpl::GetImageSize() const
{
    CheckInitialised();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_layout->GetHeight()) *
                                      static_cast<std::uint64_t>(m_step));
}

std::int32_t CImageImpl::GetStep() const
{
    CheckInitialised();
    return m_step;
}

void* CImageImpl::GetRoiData()
{
    CheckInitialised();
    return m_buffer + ElementOffset(m_roi.x, m_roi.y, m_step) * (BitsPerChannel(m_layout->GetPixelModel()) / 8);
}

const void* CImageImpl::GetRoiData() const { return const_cast<CImageImpl*>(this)->GetRoiData(); }

std::int64_t CImageImpl::ElementOffset(std::int32_t x, std::int32_t y, std::int32_t step) const
{
    const std::int64_t bytes = BitsPerChannel(m_layout->GetPixelModel()) / 8;
    return static_cast<std::int64_t>(y) * step / bytes + static_cast<std::int64_t>(x) * GetElementChannels();
}

// ---- Checks ---------------------------------------------------------------------

void CImageImpl::CheckInitialised() const
{
    if (!m_dispatcher)
        throw BaseError(base::MSG_NOT_INITIALIZED);
    if (!m_buffer)
        throw BaseError(base::MSG_NULL_POINTER);
}

void CImageImpl::CheckCompatible(const CImageImpl& other) const
{
    if (other.m_layout->GetWidth() != m_layout->GetWidth())
        throw BaseError(base::MSG_WIDTH_MISMATCH);
    if (other.m_layout->GetHeight() != m_layout->GetHeight())
        throw BaseError(base::MSG_HEIGHT_MISMATCH);
    if (other.m_layout->GetColorModel() != m_layout->GetColorModel())
        throw BaseError(base::MSG_COLOR_MODEL_MISMATCH);
    if (other.m_layout->GetPixelModel() != m_layout->GetPixelModel())
        throw BaseError(base::MSG_PIXEL_MODEL_MISMATCH);
}

void CImageImpl::CheckSameLayout(const CImageImpl& other) const
{
    if (!m_layout->IsEqual(other.m_layout.get()))
        throw BaseError(base::MSG_NOT_COMPATIBLE);
}

// ---- Region of interest ---------------------------------------------------------

void CImageImpl::SetRoi(const ROI_2D_INT& roi)
{
    CheckInitialised();
    m_requestedRoi = roi;
    const std::int32_t width = m_requested->GetWidth();
    const std::int32_t height = m_requested->GetHeight();
    ROI_2D_INT clamped = image_conversion::ClampedRegion(roi, width, height);
    // A negative size stays as it was given (an empty ROI); a positive one is
    // at most the image's size, so the scaling below stays in range.
    const std::int32_t colorModel = m_layout->GetColorModel();
    if (IsPacked422(colorModel)) {
        // Two bytes a pixel: the origin as well as the width counts bytes of
        // the one-channel layout, so that every operation starts a ROI at a
        // pixel's luma byte.
        clamped.x *= 2;
        if (clamped.width > 0)
            clamped.width *= 2;
    } else if (IsPlanar420(colorModel)) {
        // The planes span the layout of three times the width by half the
        // height; the rectangle is mapped onto it in those proportions, so that
        // the whole image is the whole layout.
        clamped.x *= 3;
        if (clamped.width > 0)
            clamped.width *= 3;
        clamped.y /= 2;
        if (clamped.height > 0)
            clamped.height = (clamped.height + 1) / 2;
    }
    // Never beyond the layout.
    const std::int32_t layoutWidth = m_layout->GetWidth();
    const std::int32_t layoutHeight = m_layout->GetHeight();
    clamped.x = Clamp(clamped.x, 0, layoutWidth - 1);
    clamped.y = Clamp(clamped.y, 0, layoutHeight - 1);
    clamped.width = std::min(clamped.width, layoutWidth - clamped.x);
    clamped.height = std::min(clamped.height, layoutHeight - clamped.y);
    m_roi = clamped;
    m_dispatcher->UpdateRoi();
}

void CImageImpl::ResetRoi()
{
    m_roi = {0, 0, m_layout->GetWidth(), m_layout->GetHeight()};
    m_requestedRoi = {0, 0, m_requested->GetWidth(), m_requested->GetHeight()};
    if (m_dispatcher)
        m_dispatcher->UpdateRoi();
}

void CImageImpl::GetRoi(ROI_2D_INT* roi) const
{
    if (roi)
        *roi = m_roi;
}

void CImageImpl::GetRequestedRoi(ROI_2D_INT* roi) const
{
    if (roi)
        *roi = m_requestedRoi;
}

// ---- Copy, swap, stored forms -----------------------------------------------------

void CImageImpl::CopyFrom(ISerialize* other)
{
    auto* datatype = CheckCastResult(dynamic_cast<IDatatype*>(other));
    CheckDatatypesCompatible(this, datatype);
    CImageImpl& source = *CheckCastResult(dynamic_cast<CImageImpl*>(datatype));
    CheckSameLayout(source);
    SetRoi(source.m_requestedRoi);
    m_fieldParity = source.m_fieldParity;
    const ROI_2D_INT& requested = source.m_requestedRoi;
    if (requested.width < 1 || requested.height < 1 || IsRoiEmpty())
        return;
    source.CheckInitialised();
    // The same rectangle of the source (both layouts are equal, so it lies in
    // the source's buffer whatever the source's own ROI).
    const std::int64_t offset = source.ElementOffset(m_roi.x, m_roi.y, source.m_step) *
                                (BitsPerChannel(m_layout->GetPixelModel()) / 8);
    m_dispatcher->CopyFromBuffer(source.m_buffer + offset, source.m_step);
}

void CImageImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CImageImpl& that = *CheckCastResult(dynamic_cast<CImageImpl*>(other));
    CheckSameLayout(that);
    if (m_externalBuffer || that.m_externalBuffer)
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    // A released image of the same layout has no buffer to give.
    CheckInitialised();
    that.CheckInitialised();
    if (&that == this)
        return;
    std::swap(m_buffer, that.m_buffer);
    std::swap(m_step, that.m_step);
    std::swap(m_fieldParity, that.m_fieldParity);
    std::swap(m_roi, that.m_roi);
    std::swap(m_requestedRoi, that.m_requestedRoi);
    if (m_dispatcher)
        m_dispatcher->UpdateRoi();
    if (that.m_dispatcher)
        that.m_dispatcher->UpdateRoi();
}

SERIALIZATION_BUFFER* CImageImpl::Serialize()
{
    if (!m_buffer)
        return nullptr;
    const std::uint32_t size = GetImageSize();
    SERIALIZATION_BUFFER* block = AllocSerializationBuffer(size + sizeof m_fieldParity);
    if (!block)
        throw CMemoryExceptionImpl(base::BaseMessage(base::MSG_ALLOCATION_FAILED));
    std::memcpy(SerializationBufferData(block), m_buffer, size);
    std::memcpy(SerializationBufferData(block) + size, &m_fieldParity, sizeof m_fieldParity);
    return block;
}

bool CImageImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    const std::uint32_t size = GetImageSize();
    if (!buffer || buffer->size != static_cast<std::uint64_t>(size) + sizeof m_fieldParity)
        return false;
    std::memcpy(m_buffer, SerializationBufferData(buffer), size);
    std::memcpy(&m_fieldParity, SerializationBufferData(buffer) + size, sizeof m_fieldParity);
    ResetRoi();
    return true;
}

}  // namespace Qev
