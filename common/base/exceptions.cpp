// The common library's exception family.
#include "common/base/exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* Dup(const char* s) noexcept { return s ? ::strdup(s) : nullptr; }

// snprintf into the buffer, cut to fit; the last byte of the buffer is NUL.
void Format(char* buffer, std::size_t size, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));
void Format(char* buffer, std::size_t size, const char* format, ...) noexcept {
  if (size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, size, format, args);
  va_end(args);
  buffer[size - 1] = '\0';
}

// Prefix + system text, with every trailing '\r' and '\n' removed.
void FormatSystemText(char* buffer, std::size_t size, const char* prefix, bool found, const std::string& text) noexcept {
  if (size == 0) return;
  if (!found) {
    Format(buffer, size, "%s Unknown", prefix);
    return;
  }
  Format(buffer, size, "%s %s", prefix, text.c_str());
  std::size_t n = std::strlen(buffer);
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n')) buffer[--n] = '\0';
}

}  // namespace

// ---- CTQException ----------------------------------------------------------
CTQException::CTQException(const CTQException& other) noexcept : m_description(Dup(other.m_description)) {}

CTQException& CTQException::operator=(const CTQException& other) noexcept {
  if (this != &other) {
    std::free(m_description);
    m_description = Dup(other.m_description);
  }
  return *this;
}

CTQException::~CTQException() { std::free(m_description); }

const char* CTQException::GetDescription() const noexcept {
  if (!m_description) {
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    FormatDescription(buffer, sizeof buffer);
    m_description = Dup(buffer);
  }
  return m_description;
}

void CTQException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Generic Exception>");
}

// ---- CTQLogicException -----------------------------------------------------
CTQLogicException::CTQLogicException(const char* message) noexcept : m_message(Dup(message)) {}

CTQLogicException::CTQLogicException(const CTQLogicException& other) noexcept
    : CTQException(other), m_message(Dup(other.m_message)) {}

CTQLogicException& CTQLogicException::operator=(const CTQLogicException& other) noexcept {
  if (this != &other) {
    CTQException::operator=(other);
    std::free(m_message);
    m_message = Dup(other.m_message);
  }
  return *this;
}

CTQLogicException::~CTQLogicException() { std::free(m_message); }

void CTQLogicException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  if (m_message)
    Format(buffer, size, "<Logic Exception>: \"%s\"", m_message);
  else
    Format(buffer, size, "%s", "<Logic Exception>");
}

void CTQIndexException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "<Index Exception> Requested index: %i; Valid Boundaries: [%i, %i]", m_index, m_low, m_high);
}

void CTQCastException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Cast Exception>");
}

void CTQContainerException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  static const char* const kReasons[] = {"ItemNotFound", "ItemAlreadyExists", "ContainerEmpty", "ContainerFull"};
  Format(buffer, size, "<Container Exception> Reason is %s", m_reason < 4 ? kReasons[m_reason] : "Undefined");
}

void CTQDeadlockException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Deadlock Exception>");
}

void CTQWrongStateException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Wrong State Exception>");
}

void CTQMemoryException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "<Memory Exception> Requesting a %u bytes memory block", m_size);
}

// ---- CTQNotImplException ---------------------------------------------------
CTQNotImplException::CTQNotImplException(const char* function) noexcept : m_function(Dup(function)) {}

CTQNotImplException::CTQNotImplException(const CTQNotImplException& other) noexcept
    : CTQException(other), m_function(Dup(other.m_function)) {}

CTQNotImplException& CTQNotImplException::operator=(const CTQNotImplException& other) noexcept {
  if (this != &other) {
    CTQException::operator=(other);
    std::free(m_function);
    m_function = Dup(other.m_function);
  }
  return *this;
}

CTQNotImplException::~CTQNotImplException() { std::free(m_function); }

void CTQNotImplException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  if (m_function)
    Format(buffer, size, "<Function Not Yet Implemented Exception> Function: %s", m_function);
  else
    Format(buffer, size, "%s", "<Function Not Yet Implemented Exception>");
}

void CTQRuntimeException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Runtime Exception>");
}

void CTQMathException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Mathematical Exception>");
}

void CTQDivisionByZeroException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  Format(buffer, size, "%s", "<Divizion By Zero Exception>");
}

void CTQWin32Exception::FormatDescription(char* buffer, std::size_t size) const noexcept {
  if (size == 0) return;
  std::string text;
  bool found = false;
  try {
    found = qev::GetErrorText(m_code, text);
  } catch (...) {
    found = false;
  }
  FormatSystemText(buffer, size, "<Win32 Exception>", found, text);
}

void CTQCOMException::FormatDescription(char* buffer, std::size_t size) const noexcept {
  if (size == 0) return;
  std::string text;
  bool found = false;
  try {
    found = qev::GetHResultText(m_hr, text);
  } catch (...) {
    found = false;
  }
  FormatSystemText(buffer, size, "<COM Exception>", found, text);
}

// ---- Aggregator and collector ----------------------------------------------
CTQExceptionAggregator::CTQExceptionAggregator(const CTQExceptionCollector& collector)
    : m_texts(collector.GetTexts()) {}

void CTQExceptionAggregator::FormatDescription(char* buffer, std::size_t size) const noexcept {
  if (size == 0) return;
  Format(buffer, size, "<Aggregated Exception> %d exceptions occurred:\n", static_cast<int>(m_texts.size()));
  std::size_t used = std::strlen(buffer);
  int number = 1;
  for (const auto& t : m_texts) {
    if (used + 1 >= size) break;  // no byte free beyond the terminator
    const int n = std::snprintf(buffer + used, size - used, "%d - %s\n", number++, t.c_str());
    if (n < 0 || static_cast<std::size_t>(n) >= size - used) break;  // cut: ends the text
    used += static_cast<std::size_t>(n);
  }
  buffer[size - 1] = '\0';
}

void CTQExceptionCollector::Add(const CTQException& e, const char* context) {
  const char* d = e.GetDescription();
  std::string entry = d ? d : "";
  if (context && *context) {
    entry += " \"";
    entry += context;
    entry += '"';
  }
  m_texts.push_back(std::move(entry));
}

void CTQExceptionCollector::ThrowIfAny() const {
  if (!m_texts.empty()) throw CTQExceptionAggregator(*this);
}
