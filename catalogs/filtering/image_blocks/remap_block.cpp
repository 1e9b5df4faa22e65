#include "catalogs/filtering/image_blocks/remap_block.h"

#include <utility>

#include "catalogs/filtering/image_blocks/image_pixels.h"
#include "catalogs/filtering/interpolation_parameter.h"
#include "common/primitives/convert.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

constexpr const char* kDestinationRoi = "dest-roi";
constexpr const char* kInput = "input_video_stream";
constexpr const char* kXMap = "x_map";
constexpr const char* kYMap = "y_map";
constexpr const char* kOutput = "output_remapped";

}  // namespace

CRemap::CRemap(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

CRemap::~CRemap() = default;

void CRemap::InitSignature()
{
    RegisterParameter(pin_info(kDestinationRoi).name("Dest. ROI").description("Destination ROI").roi2d_int_type());
    m_destinationRoi = GetParameterDatatype<IRoi2DInt>(kDestinationRoi);
    m_interpolation =
        RegisterIntParameter(CreateInterpolationAlgorithmInfo(kInterpolationAlgorithmID), kDefaultInterpolation);
    RegisterInput(pin_info(kInput).name("Image").description("Image").image_type());
    RegisterInput(pin_info(kXMap).name("X map").description("X map").image_type());
    RegisterInput(pin_info(kYMap).name("Y map").description("Y map").image_type());
    RegisterOutput(pin_info(kOutput).name("Remapped image").description("Remapped image").image_type());
}

void CRemap::CheckSignature()
{
    m_destinationRoi = GetParameterDatatype<IRoi2DInt>(kDestinationRoi);
    m_interpolation = GetParameterDatatype<IInt>(kInterpolationAlgorithmID);
    GetInputSignature(kInput);
    GetInputSignature(kXMap);
    GetInputSignature(kYMap);
    GetOutputSignature(kOutput);
}

bool CRemap::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_xMap = GetInputDatatype<IImage>(kXMap);
        m_yMap = GetInputDatatype<IImage>(kYMap);
        m_output = GetOutputDatatype<IImage>(kOutput);
        IImageInitInfo& xInfo = filtering::ImageInfoOf(*m_xMap);
        IImageInitInfo& yInfo = filtering::ImageInfoOf(*m_yMap);
        IImageInitInfo& inputInfo = filtering::ImageInfoOf(*m_input);
        if (inputInfo.GetPixelModel() != PIXEL_MODEL_8U && inputInfo.GetPixelModel() != PIXEL_MODEL_32F) {
            NotifyError("Pixel model not supported.\n");
            return false;
        }
        if (xInfo.GetColorModel() != COLOR_MODEL_BW) {
            NotifyError("X map Color model not supported( BW only).\n");
            return false;
        }
        if (xInfo.GetPixelModel() != PIXEL_MODEL_32F)
            NotifyWarning("The X map Pixel model requires a pixel model conversion.\n");
        if (yInfo.GetColorModel() != COLOR_MODEL_BW) {
            NotifyError("Y map Color model not supported( BW only).\n");
            return false;
        }
        if (!Fits(*m_xMap) || !Fits(*m_yMap)) {
            NotifyError("The maps size doesn't match input image size\n");
            return false;
        }
        m_xConversion = {};
        m_yConversion = {};
        m_mismatchReported = false;
        m_output->Done();
        m_output->Init(&inputInfo);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CRemap::Fits(const IImage& map) const
{
    return map.GetColorModel() == COLOR_MODEL_BW && map.GetWidth() == m_input->GetWidth() &&
           map.GetHeight() == m_input->GetHeight();
}

IImage* CRemap::FloatMap(IImage* map, counted<IImage>& conversion)
{
    if (map->GetPixelModel() == PIXEL_MODEL_32F)
        return map;
    if (!conversion || conversion->GetWidth() != map->GetWidth() || conversion->GetHeight() != map->GetHeight()) {
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->CopyFrom(&filtering::ImageInfoOf(*map));
        info->SetPixelModel(PIXEL_MODEL_32F);
        info->SetColorModel(COLOR_MODEL_BW);
        conversion = NewDatatype<IImage>("base", "image");
        conversion->Init(info.get());
    }
    // The samples are coordinates: converted as they are, not rescaled to
    // the float range of an image.
    const prim::Size size{map->GetWidth(), map->GetHeight()};
    const prim::View<float> to{static_cast<float*>(conversion->GetBuffer()), conversion->GetStep()};
    const auto from = [map]<class T>(T) {
        return prim::CView<T>{static_cast<const T*>(std::as_const(*map).GetBuffer()), map->GetStep()};
    };
    prim::Status status = prim::Status::NotSupportedErr;
    switch (map->GetPixelModel()) {
    case PIXEL_MODEL_8U:
        status = prim::convert<std::uint8_t, float, 1>(from(std::uint8_t{}), to, size);
        break;
    case PIXEL_MODEL_16U:
        status = prim::convert<std::uint16_t, float, 1>(from(std::uint16_t{}), to, size);
        break;
    case PIXEL_MODEL_16S:
        status = prim::convert<std::int16_t, float, 1>(from(std::int16_t{}), to, size);
        break;
    default:
        break;
    }
    if (status != prim::Status::Ok)
        throw CLogicExceptionImpl("The map cannot be converted to float\n");
    return conversion.get();
}

bool CRemap::OnExecute()
{
    try {
        // Maps or images that changed after Init are checked before use.
        const bool fits = Fits(*m_xMap) && Fits(*m_yMap) && m_input->GetWidth() == m_output->GetWidth() &&
                          m_input->GetHeight() == m_output->GetHeight() &&
                          m_input->GetColorModel() == m_output->GetColorModel() &&
                          m_input->GetPixelModel() == m_output->GetPixelModel();
        if (!fits) {
            if (!m_mismatchReported)
                NotifyWarning("The maps size doesn't match input image size: the image is skipped\n");
            m_mismatchReported = true;
            return true;
        }
        m_mismatchReported = false;
        dynamic_cast<IImageRoi&>(*m_output).SetRoi(filtering::RoiOf(*m_input));
        IImage* xMap = FloatMap(m_xMap, m_xConversion);
        IImage* yMap = FloatMap(m_yMap, m_yConversion);
        m_output->Remap(m_input, xMap, yMap, static_cast<EInterpolation>(m_interpolation->GetValue()));
        auto& region = dynamic_cast<IImageRoi&>(*m_output);
        if (m_destinationRoi->IsWholeImage())
            region.ResetRoi();
        else
            region.SetRoi(m_destinationRoi->GetRoi());
        CopyTimeAttributes(m_output, m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CRemap::OnDone()
{
    m_input = m_xMap = m_yMap = m_output = nullptr;
    m_xConversion = {};
    m_yConversion = {};
}

}  // namespace Qev
