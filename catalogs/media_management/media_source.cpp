#include "catalogs/media_management/media_source.h"

#include <string>

#include "common/media/media_library_log.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/image_format_texts.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kImageDatatype = "image_data_type";
constexpr const char* kSize = "size";
constexpr const char* kPixelModel = "pixel_model";
constexpr const char* kColorModel = "color_model";

// The image classes the blocks can write into.
const datatype_interface_set& ImageInterfaces()
{
    static const datatype_interface_set interfaces = {{"kernel", image_interface_ids::kImageExchangeFormat},
                                                      {"base", image_interface_ids::kImageRoi},
                                                      {"base", image_interface_ids::kImageConversion}};
    return interfaces;
}

}  // namespace

void CMediaSource::DeclareImageParameters()
{
    if (!FindParameterSignature(kImageDatatype)) {
        pin_info info(kImageDatatype);
        info.name("Output datatype info").description("Output Datatype info").run_time(false);
        datatype_selector_combo_layout& selector = info.datatype_selector_combo(true);
        for (const auto& [catalogID, interfaceID] : ImageInterfaces())
            selector.add(catalogID, interfaceID);
        RegisterParameter(info);
        m_imageDatatype = GetParameterDatatype<IStringPair>(kImageDatatype);
        const auto classes = FindDatatypeClassesImplementing(GetKernelServices(), ImageInterfaces());
        if (!classes.empty()) {
            IDatatypeClass* first = classes.front().get();
            const IObjectClass* catalog = first->GetCatalog();
            m_imageDatatype->SetValue(catalog ? catalog->GetID() : "", first->GetID());
        }
    } else {
        m_imageDatatype = GetParameterDatatype<IStringPair>(kImageDatatype);
    }
    RegisterParameter(MakeSize2DIntParameterInfo(kSize, "Size", kImageSizeDescription));
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    m_pixelModel = RegisterIntParameter(
        MakePixelModelParameterInfo(kPixelModel, kStandardPixelModelName, kStandardPixelModelDescription),
        kDefaultPixelModel);
    m_colorModel = RegisterIntParameter(
        MakeColorModelParameterInfo(kColorModel, "Color model", kImageColorModelDescription), kDefaultColorModel);
}

void CMediaSource::TakeImageParameters()
{
    m_imageDatatype = GetParameterDatatype<IStringPair>(kImageDatatype);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_pixelModel = GetParameterDatatype<IInt>(kPixelModel);
    m_colorModel = GetParameterDatatype<IInt>(kColorModel);
}

void CMediaSource::ReleaseImageParameters()
{
    m_imageDatatype = nullptr;
    m_size = nullptr;
    m_pixelModel = m_colorModel = nullptr;
}

void CMediaSource::DeclareImageOutput(const char* id)
{
    const std::string catalogID = m_imageDatatype ? m_imageDatatype->GetFirst() : "";
    const std::string classID = m_imageDatatype ? m_imageDatatype->GetSecond() : "";
    if (catalogID.empty() || classID.empty()) {
        Signature().RemoveOutput(id);
        return;
    }
    RegisterOutput(pin_info(id).name("Output video").description("Output video").type_catalog_id(catalogID).type_class_id(classID));
}

void CMediaSource::InitImageOutput(const char* id)
{
    ReleaseImageOutput();
    Signature().SetOutputDatatype(id, m_imageDatatype->GetFirst(), m_imageDatatype->GetSecond());
    IDatatype* output = GetOutputDatatype<IDatatype>(id);
    interface_cast<IImageConversion>(output);
    interface_cast<IImageRoi>(output);
    const counted<IDatatypeInitInfo> info(
        GetKernelServices()->CreateDatatypeInitInfo(m_imageDatatype->GetFirst(), m_imageDatatype->GetSecond()));
    auto* fields = interface_cast<IBaseImageInitInfo>(info.get());
    fields->SetPixelModel(m_pixelModel->GetValue());
    fields->SetColorModel(m_colorModel->GetValue());
    fields->SetWidth(m_size->GetWidth());
    fields->SetHeight(m_size->GetHeight());
    output->Done();
    output->Init(fields);
    m_videoOutput = output;
    m_videoImage = dynamic_cast<IImage*>(output);
}

bool CMediaSource::WritePicture(ffmpeg::video_track& video, std::vector<std::uint8_t>& picture)
{
    interface_cast<IImageRoi>(m_videoOutput)->ResetRoi();
    const int width = video.get_width();
    const int height = video.get_height();
    // A BGR 8-bit output of the picture's size takes it directly.
    if (m_videoImage && m_videoImage->GetColorModel() == 2 && m_videoImage->GetPixelModel() == 0 &&
        m_videoImage->GetWidth() == width && m_videoImage->GetHeight() == height)
        return video.convert_to_bgr(static_cast<std::uint8_t*>(static_cast<IMemoryBuffer*>(m_videoImage)->GetBuffer()),
                                    m_videoImage->GetStep());
    if (picture.empty() || !video.convert_to_bgr(picture.data(), width * 3))
        return false;
    interface_cast<IImageConversion>(m_videoOutput)
        ->ConvertFromBuffer(picture.data(), width, height, width * 3, 2, 0, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC,
                            static_cast<ELetterboxMode>(0));
    return true;
}

void CMediaSource::ForgetLibraryMessages()
{
    media::TakeMediaLibraryMessages();
    media::ForgetMediaLibraryMessageKinds();
}

void CMediaSource::SayLibraryMessages()
{
    if (!media::MediaLibraryMessagesWaiting())
        return;
    for (const media::MediaLibraryMessage& message : media::TakeMediaLibraryMessages())
        if (message.error)
            NotifyWarning("The media library: %s\n", message.text.c_str());
        else
            NotifyDebug("The media library: %s\n", message.text.c_str());
}

}  // namespace Qev
