#include "catalogs/imaging/composition/image_pip.h"

#include "catalogs/imaging/composition/placement.h"
#include "catalogs/imaging/imaging_routines.h"
#include "common/primitives/arith.h"
#include "qev/ICatalog.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_CANVAS = 8031,
    IDS_CANVAS_DESCRIPTION = 8032,
    IDS_PICTURE = 8033,
    IDS_PICTURE_DESCRIPTION = 8034,
    IDS_MASK = 8035,
    IDS_MASK_DESCRIPTION = 8036,
    IDS_OUTPUT = 8037,
    IDS_OUTPUT_DESCRIPTION = 8038,
    IDS_COORDINATES_TYPE = 8039,
    IDS_COORDINATES_TYPE_DESCRIPTION = 8040,
    IDS_INTERPOLATION = 8041,
    IDS_INTERPOLATION_DESCRIPTION = 8042,
    IDS_MODE = 8043,
    IDS_MODE_DESCRIPTION = 8044,
    IDS_COMPOSITION = 8045,
    IDS_COMPOSITION_DESCRIPTION = 8046,
    IDS_POSITION = 8047,
    IDS_INT_POSITION_DESCRIPTION = 8048,
    IDS_DOUBLE_POSITION_DESCRIPTION = 8049,
    IDS_MIXING = 8050,
};

constexpr const char* kCanvasID = "input_video_stream_1";
constexpr const char* kPictureID = "input_video_stream_2";
constexpr const char* kMaskID = "input_video_mask";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kCoordinatesTypeID = "coordinates_type";
constexpr const char* kInterpolationID = "interpolation";
constexpr const char* kModeID = "parameter_mode";
constexpr const char* kCompositionID = "composition";
constexpr const char* kIntPositionID = "int_position";
constexpr const char* kDoublePositionID = "double_position";
constexpr const char* kMixingID = "mixing";
constexpr const char* kMaskSwitchID = "parameter_mask";

constexpr const char* kCoordinatesTypeItems[] = {"Integer coordinates", "Floating point coordinates"};
constexpr const char* kInterpolationItems[] = {"Nearest Neighbor", "Linear", "Cubic"};
constexpr const char* kModeItems[] = {"insert", "insert with mixing", "insert with masking",
                                      "insert with mixed masking"};
constexpr const char* kCompositionItems[] = {"Over", "In", "Out", "ATOP", "XOR", "PLUS"};

constexpr const char* kMixingDescription =
    "This value control the mixing bethween the overimposed image and the canvas pixels. This value have values "
    "between 0.0 and 1.0.If set to 0.0 the overimposed image is not visible.If set between 0.0 and 1.0 the "
    "overimposed image is mixed twoghter with the canvas pixels. Moving from 0.0 to 1.0 the overimposed image "
    "gradually emerge from the canvas pixels.If set to 1.0 the overimposed image is completely visible.\r\n";
constexpr const char* kMaskSwitchDescription =
    "If enabled use the 'Mask' input image stream as image mask. This parameter can be enabled or disabled in design "
    "time and run time.\r\n";
constexpr const char* kMaskSizeMessage = "The image mask must have the same size of image B.";
constexpr const char* kCoordinatesTypeMessage = "Coordinates type mismatch.\n";

bool HasMask(std::int32_t mode) { return mode == CImagePIP::emMasking || mode == CImagePIP::emMixedMasking; }
bool HasMixing(std::int32_t mode) { return mode == CImagePIP::emMixing || mode == CImagePIP::emMixedMasking; }

pin_info ImageInput(const char* id, int nameID, int descriptionID)
{
    pin_info input(id);
    input.name(nameID).description(descriptionID);
    input.required_interfaces(true).image_conversion().image_roi();
    return input;
}

template <std::size_t N>
pin_info ComboParameter(const char* id, int nameID, int descriptionID, const char* const (&items)[N])
{
    pin_info parameter(id);
    parameter.name(nameID).description(descriptionID);
    combo_layout& combo = parameter.combo(static_cast<int>(N), true, true);
    for (std::size_t i = 0; i < N; ++i)
        combo.item(static_cast<int>(i), items[i]);
    return parameter;
}

bool IsDesignAndRunTime(const IParameterPinSignature* parameter)
{
    return parameter->IsDesignTime() && parameter->IsRunTime();
}

IBaseImageInitInfo* ImageInitInfoOf(IDatatype* datatype)
{
    return CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(datatype->GetInitInfo()));
}

// canvas (1 - k) + picture k over the two images' regions, of one size, in
// one pass: the products rounded and the sum saturated as the image's own
// constant multiplications and addition give them, k and 1 - k taken to the
// full scale and truncated. False (nothing done) where the images are not
// 8-bit grey or three-channel colour or k lies outside 0..1.
bool MixInOnePass(IImage& canvas, IImage& picture, double mixing, const ROI_2D_INT& rect)
{
    const std::int32_t channels = canvas.GetChannelCount();
    if (canvas.GetPixelModel() != PIXEL_MODEL_8U || picture.GetPixelModel() != PIXEL_MODEL_8U ||
        picture.GetChannelCount() != channels || (channels != 1 && channels != 3) || !(mixing >= 0.0) ||
        !(mixing <= 1.0))
        return false;
    constexpr double kFullScale = 255.0;
    const auto ks = static_cast<std::uint8_t>(mixing * kFullScale);
    const auto kd = static_cast<std::uint8_t>((1.0 - mixing) * kFullScale);
    const prim::CView<std::uint8_t> source{static_cast<const std::uint8_t*>(picture.GetRoiData()), picture.GetStep()};
    const prim::View<std::uint8_t> target{static_cast<std::uint8_t*>(canvas.GetRoiData()), canvas.GetStep()};
    const prim::Size size{rect.width, rect.height};
    CheckIppStatus(channels == 1 ? prim::mix_scale<std::uint8_t, prim::C1>(source, ks, kd, target, size)
                                 : prim::mix_scale<std::uint8_t, prim::C3>(source, ks, kd, target, size));
    return true;
}

// Whether a resampling into the image writes every pixel of the target
// rectangle: grey and three-channel images other than packed YUV.
bool ResizesEveryPixel(const IImage& image)
{
    const std::int32_t model = image.GetColorModel();
    return model == COLOR_MODEL_BW ||
           (image.GetChannelCount() == 3 && model != COLOR_MODEL_YUYV && model != COLOR_MODEL_UYVY);
}

}  // namespace

CImagePIP::CImagePIP(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kCanvasID, kPictureID});
}

void CImagePIP::InitSignature()
{
    RegisterInput(ImageInput(kCanvasID, IDS_CANVAS, IDS_CANVAS_DESCRIPTION));
    RegisterInput(ImageInput(kPictureID, IDS_PICTURE, IDS_PICTURE_DESCRIPTION)
                      .required_for_initialization(false)
                      .read_write(true));
    RegisterKernelOutput(
        pin_info(kOutputID).name(IDS_OUTPUT).description(IDS_OUTPUT_DESCRIPTION).inplace_id(kCanvasID),
        "generic_datatype");
    m_coordinatesType = RegisterIntParameter(
        ComboParameter(kCoordinatesTypeID, IDS_COORDINATES_TYPE, IDS_COORDINATES_TYPE_DESCRIPTION,
                       kCoordinatesTypeItems)
            .run_time(false),
        m_initialCoordinatesType);
    m_interpolation = RegisterIntParameter(
        ComboParameter(kInterpolationID, IDS_INTERPOLATION, IDS_INTERPOLATION_DESCRIPTION, kInterpolationItems),
        kDefaultInterpolation);
    m_mode = RegisterIntParameter(
        ComboParameter(kModeID, IDS_MODE, IDS_MODE_DESCRIPTION, kModeItems).run_time(false), kDefaultMode);
    m_composition = RegisterIntParameter(
        ComboParameter(kCompositionID, IDS_COMPOSITION, IDS_COMPOSITION_DESCRIPTION, kCompositionItems),
        kDefaultComposition);
    BuildPins();
}

void CImagePIP::BuildPins()
{
    const std::int32_t mode = m_mode->GetValue();
    const std::int32_t type = m_coordinatesType->GetValue();
    if (HasMask(mode)) {
        RegisterInput(ImageInput(kMaskID, IDS_MASK, IDS_MASK_DESCRIPTION).required_for_initialization(false));
        SetActivatingInput(kMaskID, true);
    }
    if (type == 0) {
        RegisterParameter(
            pin_info(kIntPositionID).name(IDS_POSITION).description(IDS_INT_POSITION_DESCRIPTION).roi2d_int_type());
        m_intPosition = GetParameterDatatype<IRoi2DInt>(kIntPositionID);
        m_intPosition->SetRect(m_intRect.data());
    } else if (type == 1) {
        RegisterParameter(pin_info(kDoublePositionID)
                              .name(IDS_POSITION)
                              .description(IDS_DOUBLE_POSITION_DESCRIPTION)
                              .roi2d_double_type());
        m_doublePosition = GetParameterDatatype<IRoi2DDouble>(kDoublePositionID);
        m_doublePosition->SetRect(m_doubleRect.data());
    }
    if (HasMixing(mode)) {
        pin_info mixing(kMixingID);
        mixing.name(IDS_MIXING).description(kMixingDescription).layout_flag(true);
        mixing.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        m_mixing = RegisterDoubleParameter(mixing, m_mixingValue);
    }
    if (HasMask(mode))
        m_maskSwitch = RegisterBoolParameter(pin_info(kMaskSwitchID).name("mask").description(kMaskSwitchDescription),
                                             m_maskValue);
}

void CImagePIP::TearDownPins()
{
    if (Signature().GetInputs()->Contains(kMaskID)) {
        SetActivatingInput(kMaskID, false);
        RemoveInput(kMaskID);
    }
    if (m_intPosition)
        m_intPosition->GetRect(m_intRect.data());
    RemoveParameter(kIntPositionID);
    m_intPosition = nullptr;
    if (m_doublePosition)
        m_doublePosition->GetRect(m_doubleRect.data());
    RemoveParameter(kDoublePositionID);
    m_doublePosition = nullptr;
    if (m_mixing)
        m_mixingValue = m_mixing->GetValue();
    RemoveParameter(kMixingID);
    m_mixing = nullptr;
    if (m_maskSwitch)
        m_maskValue = m_maskSwitch->GetValue();
    RemoveParameter(kMaskSwitchID);
    m_maskSwitch = nullptr;
}

void CImagePIP::DoneSignature()
{
    m_coordinatesType = m_interpolation = m_mode = m_composition = nullptr;
    m_intPosition = nullptr;
    m_doublePosition = nullptr;
    m_mixing = nullptr;
    m_maskSwitch = nullptr;
}

void CImagePIP::CheckSignature()
{
    GetInputSignature(kCanvasID);
    GetInputSignature(kPictureID);
    // The older form: the rectangle as a position and a size, in pixels.
    auto* position = FindParameterDatatype<IPoint2DInt>("position");
    auto* size = FindParameterDatatype<ISize2DInt>("size");
    if ((position == nullptr) != (size == nullptr))
        throw CLogicExceptionImpl();
    if (position) {
        m_intRect = {position->GetX(), position->GetY(), size->GetWidth(), size->GetHeight()};
        m_initialCoordinatesType = 0;
    }
    m_coordinatesType = GetParameterDatatype<IInt>(kCoordinatesTypeID);
    const std::int32_t type = m_coordinatesType->GetValue();
    const char* positionID = type == 0 ? kIntPositionID : type == 1 ? kDoublePositionID : nullptr;
    if (!positionID)
        throw CLogicExceptionImpl();
    if (type == 0)
        m_intPosition = GetParameterDatatype<IRoi2DInt>(kIntPositionID);
    else
        m_doublePosition = GetParameterDatatype<IRoi2DDouble>(kDoublePositionID);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    m_interpolation = GetParameterDatatype<IInt>(kInterpolationID);
    m_composition = GetParameterDatatype<IInt>(kCompositionID);
    const IParameterPinSignature* coordinates = GetParameterSignature(kCoordinatesTypeID);
    if (!coordinates->IsDesignTime() || coordinates->IsRunTime() ||
        !IsDesignAndRunTime(GetParameterSignature(positionID)) ||
        !IsDesignAndRunTime(GetParameterSignature(kInterpolationID)) ||
        !IsDesignAndRunTime(GetParameterSignature(kCompositionID)))
        throw CLogicExceptionImpl();
    GetInPlaceOutputSignature(kOutputID, kCanvasID);
    const std::int32_t mode = m_mode->GetValue();
    if (HasMask(mode)) {
        GetInputSignature(kMaskID);
        SetActivatingInput(kMaskID, true);
        m_maskSwitch = GetParameterDatatype<IBool>(kMaskSwitchID);
    }
    if (HasMixing(mode)) {
        m_mixing = GetParameterDatatype<IDouble>(kMixingID);
        if (!IsDesignAndRunTime(GetParameterSignature(kMixingID)))
            throw CLogicExceptionImpl();
    }
}

void CImagePIP::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || (id != kCoordinatesTypeID && id != kModeID) || !m_mode || !m_coordinatesType)
        return;
    try {
        TearDownPins();
        BuildPins();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CImagePIP::ReleaseRun()
{
    m_converted.reset();
    m_pictureAlpha.reset();
    m_convertedAlpha.reset();
    m_work.reset();
    m_alphaPlane.reset();
    m_maskPlane.reset();
    m_canvasMask.reset();
    m_canvasInfo.reset();
    m_canvasDatatype = nullptr;
    m_canvas = m_picture = m_maskInput = nullptr;
    m_placement = nullptr;
    m_mixingOn = m_maskingOn = m_convert = m_alphaLast = false;
}

template <class F>
counted<IImage> CImagePIP::NewCanvasImage(F&& change)
{
    const IObjectClass* canvasClass = m_canvasDatatype->GetClass();
    const auto* catalog = canvasClass ? canvasClass->GetCatalog() : nullptr;
    if (!catalog)
        throw CCastExceptionImpl();
    counted<IImage> image = NewDatatype<IImage>(catalog->GetID(), canvasClass->GetID());
    const counted<IBaseImageInitInfo> info =
        CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), m_canvasInfo.get());
    CheckCastResult(info.get());
    change(*info);
    image->Init(info.get());
    return image;
}

bool CImagePIP::OnInit()
{
    try {
        ReleaseRun();
        const std::int32_t mode = m_mode->GetValue();
        m_mixingOn = HasMixing(mode);
        m_maskingOn = HasMask(mode);
        m_canvasDatatype = GetInputDatatype<IDatatype>(kCanvasID);
        interface_cast<IImageRoi>(m_canvasDatatype);
        m_placement = dynamic_cast<IImageResizePlacement*>(m_canvasDatatype);
        m_canvasInfo = counted<IBaseImageInitInfo>(ImageInitInfoOf(m_canvasDatatype));
        if (m_placement)
            return true;
        m_canvas = interface_cast<IImage>(m_canvasDatatype);
        m_alphaLast = IsColorModelAlphaLast(m_canvasInfo->GetColorModel());
        if (!m_alphaLast)
            EnableParameter(kCompositionID, false);
        else if (m_mixingOn || m_maskingOn)
            m_alphaPlane = NewCanvasImage([](IBaseImageInitInfo& info) { info.SetColorModel(COLOR_MODEL_BW); });
        m_work = NewCanvasImage([](IBaseImageInitInfo&) {});
        if (m_maskingOn)
            m_maskPlane = NewCanvasImage([](IBaseImageInitInfo& info) { info.SetColorModel(COLOR_MODEL_BW); });
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CImagePIP::OnCheck()
{
    try {
        IDatatype* picture = GetInputDatatype<IDatatype>(kPictureID);
        interface_cast<IImageRoi>(picture);
        IDatatype* mask = m_maskingOn ? GetInputDatatype<IDatatype>(kMaskID) : nullptr;
        if (m_placement) {
            m_pictureDatatype = picture;
            m_maskDatatype = mask;
            return true;
        }
        m_picture = interface_cast<IImage>(picture);
        const IBaseImageInitInfo* pictureInfo = ImageInitInfoOf(picture);
        if (m_maskingOn) {
            m_maskInput = interface_cast<IImage>(mask);
            const IBaseImageInitInfo* maskInfo = ImageInitInfoOf(mask);
            if (maskInfo->GetWidth() != pictureInfo->GetWidth() || maskInfo->GetHeight() != pictureInfo->GetHeight())
                throw CLogicExceptionImpl("%s", kMaskSizeMessage);
            if (!m_alphaLast)
                m_canvasMask = NewCanvasImage([](IBaseImageInitInfo&) {});
        }
        const std::int32_t pictureModel = pictureInfo->GetColorModel();
        const std::int32_t canvasModel = m_canvasInfo->GetColorModel();
        m_convert = pictureModel != canvasModel || pictureInfo->GetPixelModel() != m_canvasInfo->GetPixelModel() ||
                    IsColorModelAlphaLast(pictureModel) != IsColorModelAlphaLast(canvasModel);
        if (m_convert) {
            const auto bSized = [&](IBaseImageInitInfo& info) {
                info.SetWidth(pictureInfo->GetWidth());
                info.SetHeight(pictureInfo->GetHeight());
            };
            m_converted = NewCanvasImage(bSized);
            // A conversion into an alpha-last model leaves the target's alpha
            // as it is: a picture without alpha shows opaque, one with alpha
            // keeps its own, read at its own pixel size and then converted.
            if (m_alphaLast && !IsColorModelAlphaLast(pictureModel)) {
                m_converted->Fill(0.0, 0.0, 0.0, 1.0);
            } else if (m_alphaLast) {
                const counted<IBaseImageInitInfo> planeInfo =
                    CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), picture->GetInitInfo());
                CheckCastResult(planeInfo.get());
                planeInfo->SetColorModel(COLOR_MODEL_BW);
                planeInfo->SetStepSize(0);
                m_pictureAlpha = NewDatatype<IImage>("base", "image");
                m_pictureAlpha->Init(planeInfo.get());
                m_convertedAlpha = NewCanvasImage([&](IBaseImageInitInfo& info) {
                    bSized(info);
                    info.SetColorModel(COLOR_MODEL_BW);
                });
            }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

ROI_2D_INT CImagePIP::Destination() const
{
    const std::int32_t type = m_coordinatesType->GetValue();
    if (type == 0 && m_intPosition)
        return m_intPosition->GetRoi();
    if (type == 1 && m_doublePosition) {
        const double* rect = m_doublePosition->GetValue();
        const PixelRect pixels = DenormalizeRect({rect[0], rect[1], rect[2], rect[3]}, m_canvasInfo->GetWidth(),
                                                 m_canvasInfo->GetHeight());
        return {pixels.x, pixels.y, pixels.width, pixels.height};
    }
    throw CLogicExceptionImpl("%s", kCoordinatesTypeMessage);
}

void CImagePIP::Place(const ROI_2D_INT& sourceRect, const ROI_2D_INT& rect)
{
    IImage* source = m_picture;
    if (m_convert) {
        m_converted->ConvertFrom(m_picture, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, ELetterboxMode(0));
        if (m_pictureAlpha) {
            m_pictureAlpha->GetChannel(m_picture, 3);
            m_convertedAlpha->ConvertFrom(m_pictureAlpha.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC,
                                          ELetterboxMode(0));
            m_converted->SetChannel(m_convertedAlpha.get(), 3);
        }
        source = m_converted.get();
    }
    const auto interpolation = static_cast<EInterpolation>(m_interpolation->GetValue());
    if (!m_alphaLast && !m_mixingOn && !m_maskingOn && source != m_canvas && ResizesEveryPixel(*m_canvas)) {
        // A plain insertion: resampled straight into the canvas's rectangle,
        // which takes the field parity a copy would have given it.
        m_canvas->ResizeRegionFrom(source, sourceRect, rect, interpolation);
        m_canvas->SetFieldParity(m_work->GetFieldParity());
        return;
    }
    m_work->ResizeRegionFrom(source, sourceRect, rect, interpolation);
    m_work->SetRoi(rect);

    IImage* mask = nullptr;
    if (m_maskingOn && m_maskSwitch && m_maskSwitch->GetValue()) {
        m_maskPlane->ResizeRegionFrom(m_maskInput, sourceRect, rect, interpolation);
        m_maskPlane->SetRoi(rect);
        mask = m_maskPlane.get();
        if (!m_alphaLast) {
            m_canvasMask->SetRoi(rect);
            m_canvasMask->ConvertFrom(mask, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, ELetterboxMode(0));
            mask = m_canvasMask.get();
        }
    }
    const double mixing = m_mixingOn && m_mixing ? m_mixing->GetValue() : 0.0;
    if (mask && m_mixingOn)
        mask->MultiplyDouble(mixing);

    if (!m_alphaLast) {
        // Inside the rectangle A (1 - k) + B' k, k being mask x mixing, the
        // mask, the mixing or 1.
        if (!mask && m_mixingOn) {
            m_canvas->SetRoi(rect);
            if (MixInOnePass(*m_canvas, *m_work, mixing, rect))
                return;
        }
        if (mask)
            m_work->Multiply(mask);
        else if (m_mixingOn)
            m_work->MultiplyDouble(mixing);
        m_canvas->SetRoi(rect);
        if (mask) {
            mask->Not();
            m_canvas->Multiply(mask);
            m_canvas->Add(m_work.get());
        } else if (m_mixingOn) {
            m_canvas->MultiplyDouble(1.0 - mixing);
            m_canvas->Add(m_work.get());
        } else {
            m_canvas->CopyFrom(m_work.get());
        }
        return;
    }
    // Alpha composition: the mask and the mixing weigh B's alpha, their
    // complement A's.
    if (m_alphaPlane) {
        m_alphaPlane->SetRoi(rect);
        m_alphaPlane->GetChannel(m_work.get(), 3);
        if (mask)
            m_alphaPlane->Multiply(mask);
        else if (m_mixingOn)
            m_alphaPlane->MultiplyDouble(mixing);
        m_work->SetChannel(m_alphaPlane.get(), 3);
    }
    if (m_alphaPlane) {
        // A channel is put back over the whole image: the plane takes all of
        // A's alpha and changes only the rectangle's.
        m_canvas->ResetRoi();
        m_alphaPlane->ResetRoi();
        m_alphaPlane->GetChannel(m_canvas, 3);
        m_alphaPlane->SetRoi(rect);
        if (mask) {
            mask->Not();
            m_alphaPlane->Multiply(mask);
        } else if (m_mixingOn) {
            m_alphaPlane->MultiplyDouble(1.0 - mixing);
        }
        m_canvas->SetChannel(m_alphaPlane.get(), 3);
    }
    m_canvas->SetRoi(rect);
    m_canvas->AlphaComposite(m_work.get(), m_composition->GetValue());
}

bool CImagePIP::OnExecute()
{
    ROI_2D_INT rect{};
    try {
        rect = Destination();
        if (m_placement) {
            const double weight = m_mixingOn && m_mixing ? m_mixing->GetValue() : 1.0;
            if (m_maskingOn)
                m_placement->PlaceResizedMasked(m_pictureDatatype, m_maskDatatype, weight, rect);
            else
                m_placement->PlaceResized(m_pictureDatatype, weight, rect);
            return true;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    ROI_2D_INT canvasRoi{}, pictureRoi{};
    m_canvas->GetRequestedRoi(&canvasRoi);
    m_picture->GetRequestedRoi(&pictureRoi);
    try {
        ROI_2D_INT sourceRect{};
        m_picture->GetRoi(&sourceRect);
        if (ClipPlacement(sourceRect, rect, m_canvasInfo->GetWidth(), m_canvasInfo->GetHeight()))
            Place(sourceRect, rect);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    try {
        m_canvas->SetRoi(canvasRoi);
        m_picture->SetRoi(pictureRoi);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImagePIP::OnDone()
{
    if (const IParameterPinSignature* composition = FindParameterSignature(kCompositionID);
        composition && !composition->IsEnabled())
        EnableParameter(kCompositionID, true);
    ReleaseRun();
    m_pictureDatatype = m_maskDatatype = nullptr;
}

}  // namespace Qev
