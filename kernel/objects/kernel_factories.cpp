#include "kernel/objects/kernel_factories.h"

#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

constexpr std::uint16_t kEnglish = LANGUAGE_ENGLISH;

// Sorted by id.
constexpr tqc::StringTableEntry kEntries[] = {
    {kernel_factory_messages::kFailedToInstantiateBlock, kEnglish, "Failed to istantiate a block.\n"},
    {kernel_factory_messages::kFailedToInstantiateInitInfo, kEnglish, "Failed to istantiate datatype init info.\n"},
    {kernel_factory_messages::kFailedToInstantiateDatatype, kEnglish, "Failed to istantiate a datatype.\n"},
    {kernel_factory_messages::kFailedToInstantiateDomain, kEnglish, "Failed to istantiate a datatype domain.\n"},
    {kernel_factory_messages::kFailedToInstantiateLayout, kEnglish, "Failed to istantiate a datatype layout.\n"},
    {kernel_factory_messages::kFailedToInstantiateClock, kEnglish, "Failed to istantiate a clock.\n"},
    {kernel_factory_messages::kFailedToInstantiateConverter, kEnglish, "Failed to istantiate a datatype converter.\n"},
};

int MessageOf(kernel_object_kind kind)
{
    switch (kind) {
    case kernel_object_kind::block: return kernel_factory_messages::kFailedToInstantiateBlock;
    case kernel_object_kind::datatype: return kernel_factory_messages::kFailedToInstantiateDatatype;
    case kernel_object_kind::datatype_init_info: return kernel_factory_messages::kFailedToInstantiateInitInfo;
    case kernel_object_kind::datatype_domain: return kernel_factory_messages::kFailedToInstantiateDomain;
    case kernel_object_kind::datatype_layout: return kernel_factory_messages::kFailedToInstantiateLayout;
    case kernel_object_kind::datatype_converter: return kernel_factory_messages::kFailedToInstantiateConverter;
    case kernel_object_kind::clock: return kernel_factory_messages::kFailedToInstantiateClock;
    }
    return kernel_factory_messages::kFailedToInstantiateBlock;
}

}  // namespace

const tqc::StringTableEntry* KernelFactoryStringTableEntries(std::size_t& count) noexcept
{
    count = std::size(kEntries);
    return kEntries;
}

std::string OutOfMemoryText(kernel_object_kind kind)
{
    const int id = MessageOf(kind);
    // The module's string table speaks its language; a module whose table lacks
    // the text still says what failed.
    std::string text = LoadResourceString(id);
    if (text.empty())
        text = tqc::FindStringEntry(kEntries, static_cast<unsigned>(id), kEnglish);
    return text;
}

}  // namespace Qev
