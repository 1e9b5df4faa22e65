#include "libs/lab_geometry/kr_exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text/c_locale.h"

namespace KRLibs {
namespace {

constexpr const char* kNoDescription = "No description provided.";
// Formatted messages keep this many characters at most.
constexpr std::size_t kMaxFormattedLength = 511;

char* CopyText(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// The formatted text, cut to kMaxFormattedLength characters; false when no
// memory is left.
bool FormatText(const char* format, va_list args, std::string& text) noexcept {
  const tqc::detail::CLocaleScope locale;
  char buffer[kMaxFormattedLength + 1];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  try {
    text = length < 0 ? std::string(format).substr(0, kMaxFormattedLength) : std::string(buffer);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

CKRException::CKRException() noexcept = default;

CKRException::CKRException(std::string text) noexcept { SetText(std::move(text)); }

void CKRException::SetText(std::string text) noexcept {
  try {
    m_text = std::make_shared<const std::string>(std::move(text));
  } catch (const std::bad_alloc&) {
  }
}

char* CKRException::GetDescription() const { return CopyText(m_text ? m_text->c_str() : kNoDescription); }

void CKRException::SetFormattedText(const char* format, va_list args) noexcept {
  if (format == nullptr) return;
  std::string text;
  if (FormatText(format, args, text)) SetText(std::move(text));
}

CKRLogicException::CKRLogicException(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  SetFormattedText(format, args);
  va_end(args);
}

CKRMemoryException::CKRMemoryException(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  SetFormattedText(format, args);
  va_end(args);
}

CKRObjectNotReadyException::CKRObjectNotReadyException(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  SetFormattedText(format, args);
  va_end(args);
}

}  // namespace KRLibs
