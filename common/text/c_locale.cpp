#include "common/text/c_locale.h"

#include "common/base/sanitizer.h"

#if QEV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace tqc::detail {

locale_t CLocale() noexcept
{
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr))
            l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
#if QEV_ADDRESS_SANITIZER
        // Kept to the end of the process on purpose. Each module that links
        // this library has its own; a module unloaded before the leak check
        // takes the only pointer to it along.
        if (l != static_cast<locale_t>(nullptr))
            __lsan_ignore_object(l);
#endif
        return l;
    }();
    return locale;
}

}  // namespace tqc::detail
