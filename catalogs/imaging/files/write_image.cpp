#include "catalogs/imaging/files/write_image.h"

#include "catalogs/imaging/files/image_file_types.h"
#include "common/files/files.h"

namespace Qev {

namespace {

constexpr const char* kFileTypeDescription =
    "Specifies the type of the image. Specifying the image type, instead of letting the block deduce it from the "
    "image header, may reduce the time needed to load the image";
constexpr const char* kQualityDescription =
    "Quality of the compression(if used). This parameter only affects compressed  formats. Some formats do not "
    "guarantee a continuos tuning of the quality; in such case the given value may be quantized to the appropriate "
    "number of levels. In any case, when the quality parameter is used, 0.0 is the lowest quality, 1.0 is the highest "
    "quality.";
constexpr const char* kAlphaWarning =
    "Note: saving an image with alpha channel is not supported for many formats (e.g., JPeg)\n";

}  // namespace

CWriteImage::CWriteImage(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({"input"}); }

void CWriteImage::InitSignature()
{
    pin_info path("path");
    path.name("Destination path").description("Full pathname of the destination file");
    path.filename(true).filter(kImageFileFilter).save_mode(true);
    m_path = RegisterStringParameter(path, "");
    m_imageFileType = RegisterIntParameter(
        MakeImageFileTypeParameterInfo("image_file_type", "Image File type", kFileTypeDescription),
        kAutomaticImageFileType);
    pin_info quality("quality");
    quality.name("Quality").description(kQualityDescription);
    quality.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_quality = RegisterDoubleParameter(quality, m_carriedQuality);
    pin_info input("input");
    input.name("Input Image");
    input.required_interfaces(true).add("kernel", image_interface_ids::kImageExchangeFormat);
    RegisterInput(input);
}

void CWriteImage::DoneSignature()
{
    m_path = nullptr;
    m_imageFileType = nullptr;
    m_quality = nullptr;
}

void CWriteImage::CheckSignature()
{
    // The quality was once a percentage.
    if (IInt* percent = dynamic_cast<IInt*>(GetParameterDatatype<IDatatype>("quality")))
        m_carriedQuality = percent->GetValue() / 100.0;
    m_quality = GetParameterDatatype<IDouble>("quality");
    m_path = GetParameterDatatype<IString>("path");
    m_imageFileType = GetParameterDatatype<IInt>("image_file_type");
    GetInputSignature("input");
}

bool CWriteImage::OnInit()
{
    try {
        IDatatype* input = GetInputDatatype<IDatatype>("input");
        m_inputFile = interface_cast<IImageExchangeFormat>(input);
        if (auto* image = dynamic_cast<IBaseImageInitInfo*>(input->GetInitInfo());
            image && IsColorModelAlphaLast(image->GetColorModel()))
            NotifyWarning("%s", kAlphaWarning);
        // What a write of the file killed half-way left beside it goes now,
        // not at the next write of that name (a picture file can be large).
        tqc::RemoveStrayTemporaries(m_path->GetValue());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CWriteImage::OnExecute()
{
    try {
        m_inputFile->SaveToFile(m_imageFileType->GetValue(), m_quality->GetValue(), m_path->GetValue());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CWriteImage::OnDone() { m_inputFile = nullptr; }

}  // namespace Qev
