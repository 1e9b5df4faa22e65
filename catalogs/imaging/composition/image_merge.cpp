#include "catalogs/imaging/composition/image_merge.h"

#include <cstddef>
#include <cstring>

#include "catalogs/imaging/composition/placement.h"
#include "catalogs/imaging/imaging_routines.h"

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_COORDINATES_TYPE_DESCRIPTION = 217,
    IDS_INTEGER_COORDINATES = 218,
    IDS_FLOATING_POINT_COORDINATES = 219,
    IDS_INT_POSITION_DESCRIPTION = 228,
    IDS_DOUBLE_POSITION_DESCRIPTION = 229,
    IDS_INPUT = 232,
    IDS_OUTPUT = 234,
    IDS_OUTPUT_DESCRIPTION = 235,
    IDS_INPUT_DESCRIPTION = 240,
    IDS_INPUT1_OVER_INPUT2_DESCRIPTION = 241,
    IDS_INPUT1_OVER_INPUT2 = 1555,
    IDS_POSITION = 1556,
};

constexpr const char* kInput1ID = "input_video_stream_1";
constexpr const char* kInput2ID = "input_video_stream_2";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kInput1OverInput2ID = "input1_over_input2";
constexpr const char* kCoordinatesTypeID = "coordinates_type";
constexpr const char* kIntPositionID = "int_position";
constexpr const char* kDoublePositionID = "double_position";
constexpr const char* kCoordinatesTypeMessage = "Coordinates type mismatch.\n";

IBaseImageInitInfo* ImageInitInfoOf(IImage* image)
{
    return CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(image->GetInitInfo()));
}

}  // namespace

CImageMerge::CImageMerge(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInput1ID, kInput2ID});
}

void CImageMerge::InitSignature()
{
    RegisterInput(pin_info(kInput1ID).name(IDS_INPUT).description(IDS_INPUT_DESCRIPTION).image_type());
    RegisterInput(pin_info(kInput2ID)
                      .name(IDS_INPUT)
                      .description(IDS_INPUT_DESCRIPTION)
                      .image_type()
                      .required_for_initialization(false));
    m_input1OverInput2 = RegisterBoolParameter(pin_info(kInput1OverInput2ID)
                                                   .name(IDS_INPUT1_OVER_INPUT2)
                                                   .description(IDS_INPUT1_OVER_INPUT2_DESCRIPTION)
                                                   .run_time(false),
                                               kDefaultInput1OverInput2);
    pin_info coordinates(kCoordinatesTypeID);
    coordinates.name("coordinates type").description(IDS_COORDINATES_TYPE_DESCRIPTION).run_time(false);
    coordinates.combo(2, true, true).item(0, IDS_INTEGER_COORDINATES).item(1, IDS_FLOATING_POINT_COORDINATES);
    m_coordinatesType = RegisterIntParameter(coordinates, kDefaultCoordinatesType);
    DeclarePositionAndOutput();
}

const char* CImageMerge::ReceivingInputID() const
{
    return m_input1OverInput2 && m_input1OverInput2->GetValue() ? kInput2ID : kInput1ID;
}

void CImageMerge::DeclarePositionAndOutput()
{
    const std::int32_t type = m_coordinatesType->GetValue();
    if (type == 0) {
        RegisterParameter(
            pin_info(kIntPositionID).name(IDS_POSITION).description(IDS_INT_POSITION_DESCRIPTION).point_2d_int_type());
        m_intPosition = GetParameterDatatype<IPoint2DInt>(kIntPositionID);
        m_intPosition->SetPoint(m_intPoint[0], m_intPoint[1]);
    } else if (type == 1) {
        RegisterParameter(pin_info(kDoublePositionID)
                              .name(IDS_POSITION)
                              .description(IDS_DOUBLE_POSITION_DESCRIPTION)
                              .point_2d_double_type());
        m_doublePosition = GetParameterDatatype<IPoint2DDouble>(kDoublePositionID);
        m_doublePosition->SetPoint(m_doublePoint[0], m_doublePoint[1]);
    }
    RegisterOutput(pin_info(kOutputID)
                       .name(IDS_OUTPUT)
                       .description(IDS_OUTPUT_DESCRIPTION)
                       .image_type()
                       .inplace_id(ReceivingInputID()));
}

void CImageMerge::DoneSignature()
{
    m_input1OverInput2 = nullptr;
    m_coordinatesType = nullptr;
    m_intPosition = nullptr;
    m_doublePosition = nullptr;
}

void CImageMerge::CheckSignature()
{
    if (GetInputSignature(kInput1ID)->IsReadWrite() || GetInputSignature(kInput2ID)->IsReadWrite())
        throw CLogicExceptionImpl();
    m_input1OverInput2 = GetParameterDatatype<IBool>(kInput1OverInput2ID);
    m_coordinatesType = GetParameterDatatype<IInt>(kCoordinatesTypeID);
    const std::int32_t type = m_coordinatesType->GetValue();
    if (type == 0)
        m_intPosition = GetParameterDatatype<IPoint2DInt>(kIntPositionID);
    else if (type == 1)
        m_doublePosition = GetParameterDatatype<IPoint2DDouble>(kDoublePositionID);
    GetInPlaceOutputSignature(kOutputID, ReceivingInputID());
}

void CImageMerge::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || (id != kCoordinatesTypeID && id != kInput1OverInput2ID) || !m_coordinatesType)
        return;
    try {
        if (m_intPosition)
            m_intPosition->GetPointAsInts(m_intPoint.data());
        RemoveParameter(kIntPositionID);
        m_intPosition = nullptr;
        if (m_doublePosition)
            m_doublePosition->GetPointAsDoubles(m_doublePoint.data());
        RemoveParameter(kDoublePositionID);
        m_doublePosition = nullptr;
        Signature().RemoveOutput(kOutputID);
        DeclarePositionAndOutput();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CImageMerge::OnInit()
{
    m_converted.reset();
    const bool swapped = m_input1OverInput2->GetValue();
    m_receiving = GetInputDatatype<IImage>(swapped ? kInput2ID : kInput1ID);
    m_merged = GetInputDatatype<IImage>(swapped ? kInput1ID : kInput2ID);
    m_receivingInfo = counted<IBaseImageInitInfo>(ImageInitInfoOf(m_receiving));
    m_mergedInfo = counted<IBaseImageInitInfo>(ImageInitInfoOf(m_merged));
    // Sizes and the coordinates type stay as they are for the run.
    m_receivingSize = {m_receivingInfo->GetWidth(), m_receivingInfo->GetHeight()};
    m_mergedSize = {m_mergedInfo->GetWidth(), m_mergedInfo->GetHeight()};
    m_runCoordinatesType = m_coordinatesType->GetValue();
    m_pixelBytes = 0;
    if (m_receivingInfo->GetColorModel() == m_mergedInfo->GetColorModel() &&
        m_receivingInfo->GetPixelModel() == m_mergedInfo->GetPixelModel()) {
        // Whole pixels of one plane: an unscaled paste copies their rows.
        if (!m_receiving->IsSubsampled() && m_receivingInfo->GetColorModel() != COLOR_MODEL_NONE &&
            m_receiving->GetBitsPerChannel() > 0)
            m_pixelBytes = m_receiving->GetChannelCount() * m_receiving->GetBitsPerChannel() / 8;
        return true;
    }
    // The merged image's size in the receiving image's models, with a row
    // step of its own.
    const counted<IBaseImageInitInfo> info =
        CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), m_mergedInfo.get());
    CheckCastResult(info.get());
    info->SetColorModel(m_receivingInfo->GetColorModel());
    info->SetPixelModel(m_receivingInfo->GetPixelModel());
    info->SetStepSize(0);
    m_converted = NewDatatype<IImage>("base", "image");
    m_converted->Init(info.get());
    return true;
}

POINT_2D_INT CImageMerge::Position() const
{
    const std::int32_t type = m_runCoordinatesType;
    if (type == 0 && m_intPosition)
        return {m_intPosition->GetX(), m_intPosition->GetY()};
    if (type == 1 && m_doublePosition) {
        const PixelRect pixels = DenormalizeRect({m_doublePosition->GetX(), m_doublePosition->GetY(), 0.0, 0.0},
                                                 m_receivingSize.width, m_receivingSize.height);
        return {pixels.x, pixels.y};
    }
    throw CLogicExceptionImpl("%s", kCoordinatesTypeMessage);
}

bool CImageMerge::OnExecute()
{
    ROI_2D_INT receivingRoi{}, mergedRoi{}, source{};
    m_receiving->GetRequestedRoi(&receivingRoi);
    m_merged->GetRequestedRoi(&mergedRoi);
    m_merged->GetRoi(&source);
    try {
        const POINT_2D_INT position = Position();
        ROI_2D_INT destination{position.x, position.y, m_mergedSize.width, m_mergedSize.height};
        if (ClipPlacement(source, destination, m_receivingSize.width, m_receivingSize.height)) {
            // The nearest-neighbour resize of a rectangle onto one of its own
            // size is a copy of its rows, and the receiving region it would
            // set is set back at once: the rows alone.
            if (m_pixelBytes > 0 && source.width == destination.width && source.height == destination.height) {
                CopyRows(source, destination);
                return true;
            }
            IImage* from = m_merged;
            if (m_converted) {
                m_merged->ResetRoi();
                m_converted->ConvertFrom(m_merged, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, ELetterboxMode(0));
                from = m_converted.get();
            }
            m_receiving->ResizeRegionFrom(from, source, destination, INTERPOLATION_NEAREST);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    try {
        m_receiving->SetRoi(receivingRoi);
        // The paste reads the merged image without moving its region, which
        // then needs setting back only after a conversion reset it.
        ROI_2D_INT now{};
        m_merged->GetRequestedRoi(&now);
        if (now != mergedRoi)
            m_merged->SetRoi(mergedRoi);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageMerge::CopyRows(const ROI_2D_INT& source, const ROI_2D_INT& destination)
{
    const std::ptrdiff_t fromStep = m_merged->GetStep(), toStep = m_receiving->GetStep();
    const std::size_t bytes = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(m_pixelBytes);
    const auto* from = static_cast<const std::uint8_t*>(static_cast<const IImage*>(m_merged)->GetBuffer()) +
                       source.y * fromStep + static_cast<std::ptrdiff_t>(source.x) * m_pixelBytes;
    auto* to = static_cast<std::uint8_t*>(m_receiving->GetBuffer()) + destination.y * toStep +
               static_cast<std::ptrdiff_t>(destination.x) * m_pixelBytes;
    for (std::int32_t y = 0; y < source.height; ++y)
        std::memmove(to + y * toStep, from + y * fromStep, bytes);
}

void CImageMerge::OnDone()
{
    m_receiving = m_merged = nullptr;
    m_receivingInfo.reset();
    m_mergedInfo.reset();
    m_converted.reset();
}

}  // namespace Qev
