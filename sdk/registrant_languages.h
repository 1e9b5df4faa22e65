#pragma once
// Called once, last of a module's static objects: each registered class is
// listed in the languages it has texts in and no other (a class with English
// texts alone stays out of the module's other signatures), and, with
// `english`, a class without texts (a device enumerator) is listed in the
// English signature alone.
#include <cstdint>
#include <vector>

#include "kernel/objects/registrants.h"

namespace Qev {

template <class R>
void KeepRegistrantsToOwnLanguages(bool english, std::int32_t englishLanguage = 1033)
{
    if (std::vector<R*>* registrants = registrant_list<R>::instances)
        for (R* registrant : *registrants) {
            if (english && registrant->get_languages().empty())
                registrant->add_language(englishLanguage);
            registrant->language_fallback(false);
        }
}

}  // namespace Qev
