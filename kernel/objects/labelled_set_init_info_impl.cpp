#include "kernel/objects/labelled_set_init_info_impl.h"

#include <cstring>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::detail {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

}  // namespace

void StoreInitInfoCopy(IKernelServices* services, element_init_info& value, IDatatypeInitInfo* initInfo)
{
    const counted_item<IDatatypeInitInfo> copy(CloneInitInfo(services, initInfo));
    value.initInfo.reset(copy.get());
}

std::string ElementInitInfoText(const element_init_info& value)
{
    const std::string parts[] = {value.catalogID, value.classID, SerializeToString(value.initInfo.get(), true)};
    return tqc::JoinEscaped(parts, 3, kSeparator, kEscape);
}

SERIALIZATION_BUFFER* ElementInitInfoBlock(const element_init_info& value)
{
    const std::string text = ElementInitInfoText(value);
    if (text.empty())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(text.size()));
    if (buffer)
        std::memcpy(SerializationBufferData(buffer), text.data(), text.size());
    return buffer;
}

bool ReadElementInitInfoText(IKernelServices* services, element_init_info& value, const char* text)
{
    if (!text)
        return false;
    const std::vector<std::string> parts = tqc::SplitEscaped(text, kSeparator, kEscape);
    if (parts.size() < 3)
        return false;
    const std::string& catalogID = parts[0];
    const std::string& classID = parts[1];
    const std::string& elementText = parts[2];
    if (!elementText.empty()) {
        // Raises for ids the services do not offer; nothing has changed then.
        const counted_item<IDatatypeInitInfo> element(
            services->CreateDatatypeInitInfo(catalogID.c_str(), classID.c_str()));
        if (element.get()) {
            element.get()->UnserializeFromText(elementText.c_str());
            StoreInitInfoCopy(services, value, element.get());
        }
    }
    value.catalogID = catalogID;
    value.classID = classID;
    return true;
}

bool ReadElementInitInfoBlock(IKernelServices* services, element_init_info& value,
                              const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0)
        return false;
    const std::string text(reinterpret_cast<const char*>(SerializationBufferData(buffer)), buffer->size);
    return ReadElementInitInfoText(services, value, text.c_str());
}

}  // namespace Qev::detail
