#include "common/text/printf_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"
#include "common/text/c_locale.h"

namespace tqc::detail {

namespace {

constexpr const char* kFlags = "-+ 0#'";

// Walks a conversion from the character after '%' to its specifier: flags,
// width, precision and size prefix.
const char* SkipToSizePrefix(const char* p)
{
    while (*p != '\0' && std::strchr(kFlags, *p) != nullptr)
        ++p;
    while (*p == '*' || ascii::IsDigit(*p))
        ++p;
    if (*p == '.') {
        ++p;
        while (*p == '*' || ascii::IsDigit(*p))
            ++p;
    }
    return p;
}

// Size prefix of a conversion as the estimate needs it.
struct SizePrefix {
    bool wide = false;        // 'l' before 'c' or 's'
    bool longInteger = false; // "ll", "l", "j", "z", "t", "q"
    bool longDouble = false;  // 'L'
};

const char* ReadSizePrefix(const char* p, SizePrefix& size)
{
    for (;; ++p) {
        switch (*p) {
        case 'l':
            size.wide = true;
            size.longInteger = true;
            break;
        case 'j': case 'z': case 't': case 'q':
            size.longInteger = true;
            break;
        case 'L':
            size.longDouble = true;
            break;
        case 'h':
            break;
        default:
            return p;
        }
    }
}

// A conversion that names its argument ("%2$s", "%*1$d") reads another argument
// than the one counted for it: refused.
[[noreturn]] void RefusePositional() { throw CTQLogicException("Positional printf arguments are not supported"); }

// Moves past the digits at p; refused when a '$' follows them.
const char* SkipNumber(const char* p)
{
    while (ascii::IsDigit(*p))
        ++p;
    if (*p == '$')
        RefusePositional();
    return p;
}

std::size_t TextLength(const char* text) { return text == nullptr ? 6 : std::max<std::size_t>(std::strlen(text), 1); }

// A wide character becomes up to four UTF-8 bytes.
std::size_t WideTextLength(const wchar_t* text)
{
    return text == nullptr ? 6 : std::max<std::size_t>(4 * std::wcslen(text), 1);
}

}  // namespace

std::string RewriteFormatForCLibrary(const char* format)
{
    std::string result;
    if (format == nullptr)
        return result;
    result.reserve(std::strlen(format) + 8);
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        if (p[1] == '%') {
            result.append(p, 2);
            p += 2;
            continue;
        }
        const char* prefix = SkipToSizePrefix(p + 1);
        result.append(p, prefix);
        p = prefix;
        if (std::strncmp(p, "I64", 3) == 0) {
            result += "ll";
            p += 3;
        }
    }
    return result;
}

std::size_t EstimateFormattedLength(const char* format, va_list args)
{
    std::size_t total = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            ++total;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            ++total;
            continue;
        }
        for (; *p != '\0' && std::strchr(kFlags, *p) != nullptr; ++p)
            if (*p == '#')
                total += 2;
        std::size_t width = 0;
        if (*p == '*') {
            SkipNumber(p + 1);
            const int w = va_arg(args, int);
            width = static_cast<std::size_t>(w < 0 ? -static_cast<long long>(w) : w);
            ++p;
        } else {
            width = static_cast<std::size_t>(std::atoi(p));
            p = SkipNumber(p);
        }
        bool hasPrecision = false;
        std::size_t precision = 0;
        if (*p == '.') {
            ++p;
            hasPrecision = true;
            if (*p == '*') {
                SkipNumber(p + 1);
                const int v = va_arg(args, int);
                hasPrecision = v >= 0;  // a negative precision counts as none
                precision = static_cast<std::size_t>(std::max(v, 0));
                ++p;
            } else {
                precision = static_cast<std::size_t>(std::atoi(p));
                p = SkipNumber(p);
            }
        }
        SizePrefix size;
        p = ReadSizePrefix(p, size);
        std::size_t item = 0;
        switch (*p) {
        case 'c':
        case 'C':
            (void)va_arg(args, int);
            item = (*p == 'C' || size.wide) ? 4 : 2;
            break;
        case 's':
            item = size.wide ? WideTextLength(va_arg(args, const wchar_t*)) : TextLength(va_arg(args, const char*));
            break;
        case 'S':
            item = WideTextLength(va_arg(args, const wchar_t*));
            break;
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            if (size.longInteger)
                (void)va_arg(args, long long);
            else
                (void)va_arg(args, int);
            item = std::max<std::size_t>(32, width + precision);
            break;
        case 'p':
            (void)va_arg(args, void*);
            item = std::max<std::size_t>(32, width + precision);
            break;
        case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            if (size.longDouble)
                (void)va_arg(args, long double);
            else
                (void)va_arg(args, double);
            // Room for the sign, the point and the exponent besides the digits.
            item = std::max<std::size_t>(128, width + precision + 16);
            break;
        case 'f':
        case 'F': {
            // Measured: a fixed-point text can be hundreds of digits long. The
            // precision is raised by 6 and a sign always counted, so the
            // measure is never below the real text.
            const int w = static_cast<int>(std::min<std::size_t>(width, 0x7FFFFFFF));
            const int prec = static_cast<int>(std::min<std::size_t>(precision, 0x7FFFFFF0)) + 6;
            CLocaleScope locale;
            const int n = size.longDouble ? std::snprintf(nullptr, 0, "%+*.*Lf", w, prec, va_arg(args, long double))
                                          : std::snprintf(nullptr, 0, "%+*.*f", w, prec, va_arg(args, double));
            item = n < 0 ? 0 : static_cast<std::size_t>(n);
            break;
        }
        case 'n':
            (void)va_arg(args, void*);
            break;
        default:
            // Not a conversion: no argument is taken; the C library may copy
            // the directive as it stands.
            if (*p == '\0')
                return total + static_cast<std::size_t>(p - start);
            total += static_cast<std::size_t>(p - start) + 1;
            continue;
        }
        if (*p == 'c' || *p == 'C' || *p == 's' || *p == 'S') {
            if (hasPrecision && (*p == 's' || *p == 'S'))
                item = std::min(item, precision);
            item = std::max(item, width);
        }
        total += item;
    }
    return total;
}

}  // namespace tqc::detail
