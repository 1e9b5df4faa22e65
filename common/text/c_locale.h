#pragma once
// The C locale (with UTF-8 character handling) for number texts: formatting and
// parsing of numbers give the same texts whatever locale the program set.
#include <clocale>
#include <locale.h>

namespace tqc::detail {

// The process-wide C.UTF-8 locale object (the plain C locale where that is missing).
locale_t CLocale() noexcept;

// Makes the C locale the calling thread's locale for the scope's lifetime.
class CLocaleScope {
 public:
    CLocaleScope() noexcept : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
    locale_t m_previous;
};

}  // namespace tqc::detail
