#include "libs/lab_geometry/detail/text_form.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace KRLibs::detail {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

}  // namespace

char* NewCText(std::string_view text) noexcept {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void CTextWriter::Append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    const std::size_t end = m_text.size();
    m_text.resize(end + static_cast<std::size_t>(length));
    std::vsnprintf(m_text.data() + end, static_cast<std::size_t>(length) + 1, format, args);
  }
  va_end(args);
}

std::string NumberText(double v) {
  char text[64];
  const tqc::detail::CLocaleScope locale;
  // Two decimals, as the forms have always printed them, while they hold the
  // value (and the value is short enough to print that way).
  if (!std::isfinite(v) || std::fabs(v) < 1e15) {
    std::snprintf(text, sizeof text, "%6.2f", v);
    if (!std::isfinite(v) || std::strtod(text, nullptr) == v) return text;
  }
  for (int digits = 3; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%6.*g", digits, v);
    if (std::strtod(text, nullptr) == v) return text;
  }
  std::snprintf(text, sizeof text, "%6.17g", v);
  return text;
}

bool CTextScanner::Scan(const char* format, std::span<double> numbers, std::span<int> ints) {
  std::size_t nextFloat = 0, nextInt = 0;
  const char* p = m_position;
  for (const char* f = format; *f != '\0'; ++f) {
    if (IsSpace(*f)) {
      p = SkipSpace(p);
    } else if (f[0] == '%' && f[1] == 'f') {
      if (nextFloat == numbers.size()) return false;
      p = SkipSpace(p);
      char* end = nullptr;
      const double value = strtod_l(p, &end, tqc::detail::CLocale());
      if (end == p) return false;
      numbers[nextFloat++] = value;
      p = end;
      ++f;
    } else if (f[0] == '%' && f[1] == 'd') {
      if (nextInt == ints.size()) return false;
      p = SkipSpace(p);
      char* end = nullptr;
      errno = 0;
      const long value = strtol_l(p, &end, 10, tqc::detail::CLocale());
      if (end == p || errno == ERANGE || value < std::numeric_limits<int>::min() ||
          value > std::numeric_limits<int>::max())
        return false;
      ints[nextInt++] = static_cast<int>(value);
      p = end;
      ++f;
    } else {
      if (*p != *f) return false;
      ++p;
    }
  }
  m_position = p;
  return true;
}

bool CTextScanner::TryScan(const char* format, std::span<double> numbers, std::span<int> ints) {
  const char* start = m_position;
  if (Scan(format, numbers, ints)) return true;
  m_position = start;
  return false;
}

}  // namespace KRLibs::detail
