#pragma once
// The exceptions of the lab geometry and drawing library.
//
// Thrown by value and caught by reference to IKRException (or a derived class).
// The message text is owned once and shared by every copy of an exception. The
// classes are exported so that their type information is one across the modules
// that compile the library in.
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/base/export.h"

namespace KRLibs {

class QEV_EXPORT IKRException {
 public:
  virtual ~IKRException() = default;
  // A newly allocated copy of the message text; the caller releases it with free.
  // Null only when no memory is left.
  virtual char* GetDescription() const = 0;
};

class QEV_EXPORT CKRException : public IKRException {
 public:
  // The text "No description provided.".
  CKRException() noexcept;
  explicit CKRException(std::string text) noexcept;
  char* GetDescription() const override;

 protected:
  // Replaces the text; keeps the old one when no memory is left.
  void SetText(std::string text) noexcept;
  // The text as printf formats the arguments (C locale), cut to its first 511
  // characters; a null format keeps the text as it is.
  void SetFormattedText(const char* format, va_list args) noexcept;

 private:
  std::shared_ptr<const std::string> m_text;  // null: no description
};

class QEV_EXPORT CKRLogicException : public CKRException {
 public:
  // "No description provided.".
  CKRLogicException() noexcept = default;
  // The message is the format and the arguments as printf formats them (C
  // locale), at most 511 characters; a null format gives "No description
  // provided.".
  explicit CKRLogicException(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
};

// Memory for a result could not be had. Formatted as the logic exception.
class QEV_EXPORT CKRMemoryException : public CKRException {
 public:
  CKRMemoryException() noexcept = default;
  explicit CKRMemoryException(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
};

// An object asked for a result before it holds what the result needs (a
// trajectory with too few points, say). Formatted as the logic exception.
class QEV_EXPORT CKRObjectNotReadyException : public CKRException {
 public:
  explicit CKRObjectNotReadyException(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
};

// The exception's message as a string ("<null>" when no memory was left for
// it); the copy GetDescription made is released.
inline std::string DescriptionOf(const IKRException& e) {
  char* text = e.GetDescription();
  std::string copy = text != nullptr ? text : "<null>";
  std::free(text);
  return copy;
}

}  // namespace KRLibs
