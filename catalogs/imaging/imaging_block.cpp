#include "catalogs/imaging/imaging_block.h"

#include <cstdio>
#include <exception>

#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/ICatalog.h"
#include "qev/IKernelEventDispatcher.h"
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

}  // namespace Qev
