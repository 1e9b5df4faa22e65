#include "catalogs/imaging/imaging_block.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/ICatalog.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IPins.h"

namespace Qev {

std::string FormatResourceStringV(int messageID, std::va_list args)
{
    const std::string format = LoadResourceString(messageID);
    char buffer[kResourceMessageCapacity];
    if (std::vsnprintf(buffer, sizeof buffer, format.c_str(), args) < 0)
        buffer[0] = '\0';
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string FormatResourceString(int messageID, ...)
{
    std::va_list args;
    va_start(args, messageID);
    std::string text = FormatResourceStringV(messageID, args);
    va_end(args);
    return text;
}

const char* RectParameterDescription()
{
    return "In the case that the selected drawing operation is a Filled Rectangle or a frame rectangle, this "
           "paramater specifies the position and size of the rectangle.\nIf set to null, then the rectangle covers "
           "the whole image.";
}

counted<IDatatypeInitInfo> CreateDatatypeInitInfoOfClassAsIs(IKernelServices* services, IDatatypeInitInfo* initInfo)
{
    if (!initInfo)
        return {};
    const IObjectClass* infoClass = initInfo->GetClass();
    const auto* catalog = infoClass ? infoClass->GetCatalog() : nullptr;
    if (!catalog)
        return {};
    return counted<IDatatypeInitInfo>(services->CreateDatatypeInitInfo(catalog->GetID(), infoClass->GetID()));
}

counted<IImageInitInfo> CreateImageInitInfo(IKernelServices* services)
{
    counted<IImageInitInfo> created = CreateDatatypeInitInfoAs<IImageInitInfo>(services, "base", "image");
    CheckCastResult(created.get());
    return created;
}

void CImagingBlock::NotifyError(int messageID, ...)
{
    std::va_list args;
    va_start(args, messageID);
    const std::string text = FormatResourceStringV(messageID, args);
    va_end(args);
    NotifyMessage(MESSAGE_LEVEL_ERROR, text.c_str());
}

IParameterPinSignature* CImagingBlock::FindParameterSignature(const char* id) const noexcept
{
    try {
        auto* parameters = Signature().GetParameters();
        return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return nullptr;
}

IParameterPin* CImagingBlock::GetParameterPin(const char* id) const
{
    return interface_cast<IParameterPin>(GetParameterSignature(id)->GetPin());
}

std::int32_t CImagingBlock::GetParameterComboItemCount(const char* id) const
{
    return GetComboLayout(id)->GetItemCount();
}

void CImagingBlock::SetOutputClass(const char* outputID, const std::string& catalogID, const std::string& classID)
{
    IDatatype* current = FindOutputDatatype<IDatatype>(outputID);
    const IObjectClass* currentClass = current ? current->GetClass() : nullptr;
    if (!currentClass || classID != currentClass->GetID() ||
        catalogID != CatalogIDOf(GetKernelServices(), currentClass))
        Signature().SetOutputDatatype(outputID, catalogID.c_str(), classID.c_str());
}

IDatatype* CImagingBlock::TakeInputClass(const char* outputID, IDatatype* input)
{
    const IObjectClass* inputClass = input->GetClass();
    SetOutputClass(outputID, CatalogIDOf(GetKernelServices(), inputClass), inputClass->GetID());
    return GetOutputDatatype<IDatatype>(outputID);
}

std::string CImagingBlock::RefusedConversion(const char* catalogID, const char* classID, const PictureFormat& from,
                                             const PictureFormat& to, bool resized)
{
    if (from.colorModel == to.colorModel && from.pixelModel == to.pixelModel)
        return {};
    // Small white pictures of both formats, of one size or of two (a resize
    // on the way from an odd size, as pictures of other sizes take): the
    // conversion is tried, and what it made of the white is looked at.
    const auto picture = [&](const PictureFormat& format, std::int32_t width, std::int32_t height) {
        counted<IDatatypeInitInfo> info = NewInitInfo<IDatatypeInitInfo>(catalogID, classID);
        auto& fields = *interface_cast<IBaseImageInitInfo>(info.get());
        fields.SetColorModel(format.colorModel);
        fields.SetPixelModel(format.pixelModel);
        fields.SetWidth(width);
        fields.SetHeight(height);
        counted<IDatatype> image = NewDatatype<IDatatype>(catalogID, classID);
        image->Init(info.get());
        return image;
    };
    // (What a class without the host image's faces made is not looked at.)
    const auto bytes = [](IDatatype* image) {
        auto* memory = dynamic_cast<IMemoryBuffer*>(image);
        auto* layout = dynamic_cast<IImage*>(image);
        std::vector<std::uint8_t> all(memory && layout ? memory->GetSize() : 0);
        if (!all.empty())
            memory->CopyToBuffer(all.data(), static_cast<std::uint32_t>(layout->GetStep()));
        return all;
    };
    try {
        const counted<IDatatype> source = resized ? picture(from, 9, 7) : picture(from, 8, 8);
        if (auto* image = dynamic_cast<IImage*>(source.get()))
            image->Fill(1.0, 1.0, 1.0, 1.0);
        // Stretched, and letterboxed with mattes as pictures read whole are.
        for (const ELetterboxMode letterbox : {ELetterboxMode{0}, ELetterboxMode{resized ? 1 : 0}}) {
            const counted<IDatatype> target = picture(to, 8, 8);
            const std::vector<std::uint8_t> before = bytes(target.get());
            interface_cast<IImageConversion>(target.get())
                ->ConvertFrom(source.get(), INTERPOLATION_NEAREST, ALGORITHM_ACCURATE, letterbox);
            if (!before.empty() && bytes(target.get()) == before)
                return "the image datatype makes nothing of it";
        }
    } catch (const IException& e) {
        std::string text = e.GetDescription() ? e.GetDescription() : "";
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.empty() ? "the image datatype refuses it" : text;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace Qev
