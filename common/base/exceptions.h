#pragma once
// The common library's exceptions (the CTQException family).
//
// Thrown by value, caught by reference to CTQException or a derived class. Every
// class is exported (default visibility) so that its type information is one
// across modules: an exception thrown in one module is caught by class in another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "common/base/win32.h"

class CTQExceptionCollector;

class QEV_EXPORT CTQException {
 public:
  CTQException() noexcept = default;
  CTQException(const CTQException& other) noexcept;
  CTQException& operator=(const CTQException& other) noexcept;
  virtual ~CTQException();

  // The description: formatted once into a zeroed 1024-byte buffer, then cached.
  // Null when the cache could not be made. The same pointer on every call.
  virtual const char* GetDescription() const noexcept;
  // Writes the description into buffer (cut to size - 1 characters, NUL-terminated).
  // Nothing is written with size 0.
  virtual void FormatDescription(char* buffer, std::size_t size) const noexcept;

 private:
  mutable char* m_description = nullptr;
};

class QEV_EXPORT CTQLogicException : public CTQException {
 public:
  CTQLogicException() noexcept = default;
  explicit CTQLogicException(const char* message) noexcept;
  CTQLogicException(const CTQLogicException& other) noexcept;
  CTQLogicException& operator=(const CTQLogicException& other) noexcept;
  ~CTQLogicException() override;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  const char* GetMessage() const noexcept { return m_message; }

 private:
  char* m_message = nullptr;
};

class QEV_EXPORT CTQIndexException : public CTQLogicException {
 public:
  CTQIndexException() noexcept = default;
  CTQIndexException(std::int32_t index, std::int32_t low, std::int32_t high) noexcept
      : m_index(index), m_low(low), m_high(high) {}
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  std::int32_t GetIndex() const noexcept { return m_index; }
  std::int32_t GetLowBound() const noexcept { return m_low; }
  std::int32_t GetHighBound() const noexcept { return m_high; }

 private:
  std::int32_t m_index = -1;
  std::int32_t m_low = 0;
  std::int32_t m_high = 0;
};

class QEV_EXPORT CTQCastException : public CTQLogicException {
 public:
  CTQCastException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQContainerException : public CTQLogicException {
 public:
  enum Reason : std::uint32_t { ItemNotFound = 0, ItemAlreadyExists = 1, ContainerEmpty = 2, ContainerFull = 3 };
  explicit CTQContainerException(std::uint32_t reason) noexcept : m_reason(reason) {}
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  std::uint32_t GetReason() const noexcept { return m_reason; }

 private:
  std::uint32_t m_reason;
};

class QEV_EXPORT CTQDeadlockException : public CTQLogicException {
 public:
  CTQDeadlockException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQWrongStateException : public CTQLogicException {
 public:
  CTQWrongStateException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQMemoryException : public CTQException {
 public:
  CTQMemoryException() noexcept = default;
  explicit CTQMemoryException(std::uint32_t size) noexcept : m_size(size) {}
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  std::uint32_t GetSize() const noexcept { return m_size; }

 private:
  std::uint32_t m_size = 0;
};

class QEV_EXPORT CTQNotImplException : public CTQException {
 public:
  explicit CTQNotImplException(const char* function = nullptr) noexcept;
  CTQNotImplException(const CTQNotImplException& other) noexcept;
  CTQNotImplException& operator=(const CTQNotImplException& other) noexcept;
  ~CTQNotImplException() override;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  const char* GetFunction() const noexcept { return m_function; }

 private:
  char* m_function = nullptr;
};

class QEV_EXPORT CTQRuntimeException : public CTQException {
 public:
  CTQRuntimeException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQMathException : public CTQException {
 public:
  CTQMathException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQDivisionByZeroException : public CTQMathException {
 public:
  CTQDivisionByZeroException() noexcept = default;
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
};

class QEV_EXPORT CTQWin32Exception : public CTQException {
 public:
  explicit CTQWin32Exception(DWORD code) noexcept : m_code(code) {}
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  DWORD GetErrorCode() const noexcept { return m_code; }

 private:
  DWORD m_code;
};

class QEV_EXPORT CTQCOMException : public CTQException {
 public:
  explicit CTQCOMException(HRESULT hr) noexcept : m_hr(hr) {}
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  HRESULT GetHResult() const noexcept { return m_hr; }

 private:
  HRESULT m_hr;
};

class QEV_EXPORT CTQExceptionAggregator : public CTQException {
 public:
  CTQExceptionAggregator() = default;
  explicit CTQExceptionAggregator(const CTQExceptionCollector& collector);
  void FormatDescription(char* buffer, std::size_t size) const noexcept override;
  std::size_t GetCount() const noexcept { return m_texts.size(); }
  const std::vector<std::string>& GetTexts() const noexcept { return m_texts; }

 private:
  std::vector<std::string> m_texts;
};

class QEV_EXPORT CTQExceptionCollector {
 public:
  // Appends e's description; with a non-empty context: description, ' ', "context".
  void Add(const CTQException& e, const char* context = nullptr);
  // Throws a CTQExceptionAggregator with a copy of the texts when any was added.
  void ThrowIfAny() const;
  const std::vector<std::string>& GetTexts() const noexcept { return m_texts; }
  std::size_t GetCount() const noexcept { return m_texts.size(); }

 private:
  std::vector<std::string> m_texts;
};
