#include "catalogs/patch_storage_qevx/serializer_support.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/patch/patch_model_support.h"
#include "qev/IKernel.h"

namespace Qev::qevx {

IBlockOperations& BlockOperations(IBlock* block) { return *MustCast<IBlockOperations>(block); }

IBlockSignatureOperations& SignatureOf(IBlock* block)
{
    return *MustCast<IBlockSignatureOperations>(BlockOperations(block).GetSignature());
}

IBlockLayoutOperations* LayoutOf(IBlock* block)
{
    return dynamic_cast<IBlockLayoutOperations*>(BlockOperations(block).GetLayout());
}

IPropertyContainer& PropertiesOf(IObject* object) { return *MustCast<IPropertyContainer>(object); }

IObject* MessageSource(IPatch* patch)
{
    auto* kernel = dynamic_cast<IObject*>(patch->GetKernel());
    return kernel ? kernel : patch;
}

bool KernelFlag(IKernelServices* services, const char* name)
{
    try {
        return services && services->HasProperty(kKernelSet, name) && services->GetPropertyBool(kKernelSet, name);
    } catch (const IException&) {
        return false;
    }
}

std::string ClassIDOf(const IObjectClass* objectClass)
{
    return objectClass && objectClass->GetID() ? objectClass->GetID() : "";
}

bool IsClass(IKernelServices* services, const IObjectClass* objectClass, const char* catalogID, const char* classID)
{
    return ClassIDOf(objectClass) == classID && CatalogIDOf(services, objectClass) == catalogID;
}

bool IsSubpatchClass(std::string_view catalogID, std::string_view classID)
{
    return catalogID == kKernelCatalog && (classID == "subpatch" || classID == "for_loop");
}

std::string ObjectText(ISerialize* object)
{
    if (!object)
        return {};
    char* text = object->SerializeAsText();
    if (!text)
        return {};
    std::string copy(text);
    object->FreeSerializeText(text);
    return copy;
}

bool ReadObjectText(ISerialize* object, const tqc::XmlText& text)
{
    try {
        return object->UnserializeFromText(text.empty() ? nullptr : text.c_str());
    } catch (const IException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

std::string PropertyText(IPropertyContainer& container, const char* setName, const char* name)
{
    try {
        const std::int32_t length = container.GetPropertyValueAsText(setName, name, nullptr, 0);
        if (length <= 1)
            return {};
        std::vector<char> buffer(static_cast<std::size_t>(length));
        container.GetPropertyValueAsText(setName, name, buffer.data(), length);
        return std::string(buffer.data());
    } catch (const IException&) {
        return {};
    }
}

std::string BoolText(bool value) { return value ? "1" : "0"; }

std::string DoubleText(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "infinity";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
    return buffer;
}

std::int32_t ParseInt(std::string_view text, std::int32_t fallback)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty() ? value : fallback;
}

bool ParseInstanceID(std::string_view text, INST_ID& id)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, id);
    return error == std::errc() && last == end && !text.empty();
}

CLogicExceptionImpl NestingTooDeep(const std::string& label)
{
    return CLogicExceptionImpl("%s", ("The subpatch \"" + label + "\" nests deeper than " +
                                      std::to_string(kMaxSubpatchNesting) +
                                      " subpatch levels, more than a patch file may hold.\n")
                                         .c_str());
}

}  // namespace Qev::qevx
