#pragma once
// Free functions that every module compiling the SDK in uses around the object
// model: counted arrays of heap texts, escaped lists, serializable helpers, message texts from
// the module's string table, event-dispatcher shortcuts and debug output.
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/format/format_fwd.hpp>

#include "kernel/objects/exception_impl.h"
#include "qev/IEventDispatcher.h"
#include "qev/ISerialize.h"
#include "qev/string_arrays.h"

namespace Qev {

// ---- Texts -----------------------------------------------------------------
char* DuplicateString(const char* text);
void SetString(char** target, const char* text);
void FreeString(char** text);

// ---- String arrays ---------------------------------------------------------
STRING_ARRAY* NewStringArray(std::int32_t count, const char* text);
STRING_ARRAY* CloneStringArray(const STRING_ARRAY* array);
void SetStringArrayItem(STRING_ARRAY* array, std::int32_t index, const char* text);
std::vector<std::string> StringArrayToVector(const STRING_ARRAY* array);
void FreeStringArray(STRING_ARRAY** array);

// The item of any counted array record; an index outside [0, count) throws.
template <class Array>
auto GetArrayItem(const Array* array, std::int32_t index) -> decltype(array->items[0])
{
    if (!array || index < 0 || index >= array->count)
        throw CCollectionExceptionImpl();
    return array->items[index];
}

// ---- Escaped lists -----------------------------------------------------------
// One text of the items: in each the escape character is doubled and the
// separator escaped; the items are separated by the separator, with none at
// the end, except that an empty last item is written as one more separator.
// An empty list gives the empty text.
std::string JoinEscapedStrings(const std::vector<std::string>& items, char separator, char escape);
// The inverse: splits at separators that are not escaped and removes the
// escapes (an escape at the very end stays); an empty item between two
// separators is kept, an empty last item is not, so the empty text gives an
// empty list.
std::vector<std::string> SplitEscapedString(const std::string& text, char separator, char escape);

// ---- String pairs and triples -----------------------------------------------
STRING_PAIR CloneStringPair(const STRING_PAIR& pair);
void FreeStringPair(STRING_PAIR* pair);
STRING_PAIR_ARRAY* NewStringPairArray(std::int32_t count, const STRING_PAIR& pair);
STRING_PAIR_ARRAY* CloneStringPairArray(const STRING_PAIR_ARRAY* array);
void FreeStringPairArray(STRING_PAIR_ARRAY** array);

STRING_TRIPLE CloneStringTriple(const char* first, const char* second, const char* third);
STRING_TRIPLE MakeStringTriple(const char* first = nullptr, const char* second = nullptr,
                               const char* third = nullptr);
void FreeStringTriple(STRING_TRIPLE* triple);
STRING_TRIPLE_ARRAY* NewStringTripleArray(std::int32_t count, const STRING_TRIPLE& triple);
STRING_TRIPLE_ARRAY* CloneStringTripleArray(const STRING_TRIPLE_ARRAY* array);
void SetStringTripleArrayItem(STRING_TRIPLE_ARRAY* array, std::int32_t index, const char* first,
                              const char* second, const char* third);
// The item's three text pointers; the texts stay owned by the array.
STRING_TRIPLE GetStringTripleArrayItem(const STRING_TRIPLE_ARRAY* array, std::int32_t index);
void FreeStringTripleArray(STRING_TRIPLE_ARRAY** array);

// ---- Serializable objects ---------------------------------------------------
std::string SerializeToString(ISerialize* object, bool allowNull);
bool SerializablesEqual(ISerialize* a, ISerialize* b, bool allowNull);

// ---- Message texts and notifications ---------------------------------------
// The text of a string-table id of this module in the module's language; the
// empty text when there is none.
std::string LoadResourceString(int stringID);

void NotifyEventDispatcherMessageV(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                   const char* format, std::va_list args) noexcept;
void NotifyEventDispatcherMessage(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                  const char* format, ...) noexcept QEV_PRINTF_FORMAT(4, 5);
void NotifyEventDispatcherMessage(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                  int stringID, ...) noexcept;

// Level shortcuts, in a format form and a string-id form. The format form
// hands its caller's format on as it is: called without arguments, clang
// takes that parameter for a text that is not a literal (-Wformat-security).
#define QEV_DECLARE_NOTIFY_SHORTCUT(name, level)                                                          \
    template <class... Args>                                                                              \
    void name(IEventDispatcher* dispatcher, IObject* source, const char* format, Args... args) noexcept   \
    {                                                                                                     \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wformat-security\"")           \
        NotifyEventDispatcherMessage(dispatcher, source, level, format, args...);                        \
        _Pragma("GCC diagnostic pop")                                                                     \
    }                                                                                                     \
    template <class... Args>                                                                              \
    void name(IEventDispatcher* dispatcher, IObject* source, int stringID, Args... args) noexcept         \
    {                                                                                                     \
        NotifyEventDispatcherMessage(dispatcher, source, level, stringID, args...);                      \
    }

QEV_DECLARE_NOTIFY_SHORTCUT(NotifyEventDispatcherDebug, MESSAGE_LEVEL_DEBUG)
QEV_DECLARE_NOTIFY_SHORTCUT(NotifyEventDispatcherMsg, MESSAGE_LEVEL_MESSAGE)
QEV_DECLARE_NOTIFY_SHORTCUT(NotifyEventDispatcherWarning, MESSAGE_LEVEL_WARNING)
QEV_DECLARE_NOTIFY_SHORTCUT(NotifyEventDispatcherError, MESSAGE_LEVEL_ERROR)
QEV_DECLARE_NOTIFY_SHORTCUT(NotifyEventDispatcherCriticalError, MESSAGE_LEVEL_CRITICAL_ERROR)
#undef QEV_DECLARE_NOTIFY_SHORTCUT

// ---- Debug output and arithmetic --------------------------------------------
// Debug texts go to the process's debug sink: standard error when the
// environment variable QEV_DEBUG_OUTPUT is set, nowhere otherwise.
void DebugTrace(const char* format, ...) QEV_PRINTF_FORMAT(1, 2);
void DebugTraceString(const char* text);
void DebugTraceString(const std::string& text);
void DebugTraceString(const boost::format& text);

// The most negative value has no positive counterpart: it gives the largest value.
inline std::int64_t Abs64(std::int64_t value)
{
    if (value == std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::max();
    return value < 0 ? -value : value;
}

}  // namespace Qev
