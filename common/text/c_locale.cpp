#include "common/text/c_locale.h"

namespace tqc::detail {

locale_t CLocale() noexcept
{
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr))
            l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

}  // namespace tqc::detail
