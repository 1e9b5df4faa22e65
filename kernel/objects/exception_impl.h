#pragma once
// The exceptions that cross module boundaries. Each concrete class fixes the
// wording of its messages, so one failure reads the same in every module.
// Throw by value; catch by reference to a Qev interface.
#include <cstdarg>
#include <concepts>
#include <cstdint>
#include <exception>
#include <string>

#include "qev/IException.h"
#include "qev/reference_counted.h"
#include "qev/types.h"

#define QEV_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

namespace Qev {

namespace detail {
// printf-style formatting cut to 511 characters; never throws.
std::string FormatBounded(const char* format, std::va_list args) noexcept;
std::string FormatBoundedf(const char* format, ...) noexcept QEV_PRINTF_FORMAT(1, 2);
// "0x" followed by the pointer as fixed-width upper-case hexadecimal digits.
std::string PointerText(const void* pointer);
}  // namespace detail

template <class I>
class QEV_EXPORT CExceptionImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>> {
public:
    CExceptionImpl() = default;
    CExceptionImpl(const CExceptionImpl&) = default;

    // printf-style: the message is cut to 511 characters.
    explicit CExceptionImpl(const char* format, ...) QEV_PRINTF_FORMAT(2, 3)
    {
        std::va_list args;
        va_start(args, format);
        FormatMessageV(format, args);
        va_end(args);
    }

    const char* GetDescription() const override { return m_message.c_str(); }

protected:
    struct text_tag {};
    // The message taken as plain text (never as a format).
    CExceptionImpl(text_tag, std::string message) : m_message(std::move(message)) {}

    void FormatMessageV(const char* format, std::va_list args) noexcept
    {
        try {
            m_message = detail::FormatBounded(format, args);
        } catch (const std::exception&) {
            // A failed allocation leaves the message as it was.
        }
    }

private:
    std::string m_message;
};

class QEV_EXPORT CLogicExceptionImpl : public CExceptionImpl<ILogicException> {
public:
    CLogicExceptionImpl() : CExceptionImpl(text_tag{}, "ILogicException") {}
    CLogicExceptionImpl(const CLogicExceptionImpl&) = default;

    explicit CLogicExceptionImpl(const char* format, ...) QEV_PRINTF_FORMAT(2, 3)
    {
        std::va_list args;
        va_start(args, format);
        FormatMessageV(format, args);
        va_end(args);
    }

    // The format taken from a standard string.
    template <class S, class... Args>
        requires std::same_as<S, std::string>
    explicit CLogicExceptionImpl(const S& format, Args... args)
    {
        try {
            SetFormatted(format.c_str(), args...);
        } catch (const std::exception&) {
        }
    }

private:
    void SetFormatted(const char* format, ...) noexcept
    {
        std::va_list args;
        va_start(args, format);
        FormatMessageV(format, args);
        va_end(args);
    }
};

class QEV_EXPORT CCastExceptionImpl : public CExceptionImpl<ICastException> {
public:
    CCastExceptionImpl() : CExceptionImpl(text_tag{}, "Invalid type cast.\n") {}
    CCastExceptionImpl(const CCastExceptionImpl&) = default;
};

class QEV_EXPORT CCollectionExceptionImpl : public CExceptionImpl<ICollectionException> {
public:
    // The item-not-found message with 0 in the place of the identifier.
    CCollectionExceptionImpl() : CCollectionExceptionImpl(INST_ID{0}) {}
    CCollectionExceptionImpl(const CCollectionExceptionImpl&) = default;

    CCollectionExceptionImpl(std::int32_t requested, std::int32_t low, std::int32_t high)
        : CExceptionImpl(text_tag{},
                         detail::FormatBoundedf("Error while accessing a collection.\nValid range index is "
                                                "[%d-%d]\nRequired index is %d.\n",
                                                low, high, requested))
    {
    }
    explicit CCollectionExceptionImpl(const void* item)
        : CExceptionImpl(text_tag{}, "The item specified was not found in the collection.\nPointer to the "
                                     "searched item was " +
                                         detail::PointerText(item) + ".\n")
    {
    }
    explicit CCollectionExceptionImpl(const char* classID)
        : CExceptionImpl(text_tag{}, std::string("The item specified was not found in the collection.\nClass "
                                                 "identifier (ClassID) of the searched item was \"") +
                                         (classID ? classID : "") + "\".\n")
    {
    }
    explicit CCollectionExceptionImpl(INST_ID instanceID)
        : CExceptionImpl(text_tag{}, "The item specified was not found in the collection.\nInstance "
                                     "identifier (InstID) of the item was " +
                                         std::to_string(instanceID) + ".\n")
    {
    }
};

class QEV_EXPORT CIOExceptionImpl : public CExceptionImpl<IIOException> {
public:
    CIOExceptionImpl() : CExceptionImpl(text_tag{}, "Error accessing file on disk.\n") {}
    CIOExceptionImpl(const CIOExceptionImpl&) = default;
    // The file part, then the system's text for the Win32 error code.
    CIOExceptionImpl(const char* fileName, std::uint32_t errorCode)
        : CExceptionImpl(text_tag{}, FileMessage(fileName, errorCode))
    {
    }

private:
    static std::string FileMessage(const char* fileName, std::uint32_t errorCode);
};

class QEV_EXPORT CMemoryExceptionImpl : public CExceptionImpl<IMemoryException> {
public:
    CMemoryExceptionImpl() : CExceptionImpl(text_tag{}, "Error while accessing memory.\n") {}
    CMemoryExceptionImpl(const CMemoryExceptionImpl&) = default;
    explicit CMemoryExceptionImpl(const std::string& text) : CExceptionImpl(text_tag{}, text) {}
    // A text literal is a text, not a pointer to name.
    explicit CMemoryExceptionImpl(const char* text) : CExceptionImpl(text_tag{}, text ? text : "") {}
    explicit CMemoryExceptionImpl(const void* pointer)
        : CExceptionImpl(text_tag{}, "Error while accessing memory.\nPointer " + detail::PointerText(pointer) +
                                         " is not valid.\n")
    {
    }
};

// A standard-library failure seen through the Qev family.
class QEV_EXPORT CStdExceptionImpl : public CExceptionImpl<IException> {
public:
    CStdExceptionImpl(const CStdExceptionImpl&) = default;
    explicit CStdExceptionImpl(const std::exception& e) : CExceptionImpl(text_tag{}, e.what()) {}
    CStdExceptionImpl(const std::exception& e, const char* context)
        : CExceptionImpl(text_tag{}, std::string("std::exception (\"") + e.what() + "\"): " +
                                         (context ? context : "") + "\n")
    {
    }
};

// The pointer a dynamic cast between object-model interfaces produced; null
// throws the cast exception.
template <class T>
T* CheckCastResult(T* pointer)
{
    if (!pointer)
        throw CCastExceptionImpl();
    return pointer;
}

// Runs f; a standard exception leaving it is thrown again as CStdExceptionImpl.
template <class F>
decltype(auto) RethrowStdExceptions(F&& f)
{
    try {
        return f();
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

}  // namespace Qev
