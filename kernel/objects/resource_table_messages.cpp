#include "kernel/objects/resource_table_messages.h"

#include <cstdint>

namespace tqc {

resource_table_messages<char>::catalog resource_table_messages<char>::do_open(const std::string& name,
                                                                              const std::locale& locale) const
{
    if (!name.empty())
        return -1;
    const std::string localeName = locale.name();
    if (localeName == "C")
        return kNeutralLanguage;
    if (localeName == "en_US.UTF-8")
        return 1033;
    if (localeName == "it_IT.UTF-8")
        return 1040;
    return -1;
}

std::string resource_table_messages<char>::do_get(catalog language, int, int id,
                                                  const std::string& defaultText) const
{
    if (language < 0 || language > 0xFFFF || id < 0)
        return defaultText;
    try {
        const auto lang = static_cast<std::uint16_t>(language);
        const char* text = FindModuleString(m_module, static_cast<unsigned>(id), lang);
        if (!text && lang != kNeutralLanguage)
            text = FindModuleString(m_module, static_cast<unsigned>(id), kNeutralLanguage);
        return text ? std::string(text) : defaultText;
    } catch (const std::bad_alloc&) {
        return defaultText;
    }
}

}  // namespace tqc
