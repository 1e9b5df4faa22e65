#include "kernel/catalogs/catalog_messages.h"

namespace Qev {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kEntries[] = {
    {302, kEnglish, MESSAGE_USER_CATALOG_LOAD_FAILED},
    {303, kEnglish, MESSAGE_AUTHOR_MISSING},
    {304, kEnglish, MESSAGE_COMPANY_MISSING},
    {305, kEnglish, MESSAGE_LICENCE_MISSING},
    {306, kEnglish, MESSAGE_INVALID_USER_DLL},
    {2005, kEnglish, MESSAGE_MODULE_SDK_TOO_OLD},
    {2006, kEnglish, MESSAGE_MODULE_NOT_CATALOG_FACTORY},
    {2007, kEnglish, MESSAGE_MODULE_NOT_EXTERNAL_MODULE},
    {2008, kEnglish, MESSAGE_MODULE_NOT_MINIMAL},
};

}  // namespace

std::span<const tqc::StringTableEntry> CatalogStringTableEntries() { return kEntries; }

}  // namespace Qev
