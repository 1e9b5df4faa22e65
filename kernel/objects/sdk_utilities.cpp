#include "kernel/objects/sdk_utilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include <boost/format.hpp>

#include "kernel/objects/module.h"
#include "kernel/objects/resource_table_messages.h"

namespace Qev {

std::string JoinEscapedStrings(const std::vector<std::string>& items, char separator, char escape)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += separator;
        for (const char c : items[i]) {
            if (c == escape || c == separator)
                text += escape;
            text += c;
        }
    }
    if (!items.empty() && items.back().empty())
        text += separator;
    return text;
}

std::vector<std::string> SplitEscapedString(const std::string& text, char separator, char escape)
{
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == escape && i + 1 < text.size()) {
            item += text[++i];
        } else if (c == separator) {
            items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        items.push_back(std::move(item));
    return items;
}

// ---- Texts -----------------------------------------------------------------
char* DuplicateString(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void SetString(char** target, const char* text)
{
    char* copy = DuplicateString(text);
    delete[] *target;
    *target = copy;
}

void FreeString(char** text)
{
    delete[] *text;
    *text = nullptr;
}

namespace {

// What a counted array does with one of its items.
void CloneItem(char*& target, char* const& source) { target = DuplicateString(source); }
void CloneItem(STRING_PAIR& target, const STRING_PAIR& source) { target = CloneStringPair(source); }
void CloneItem(STRING_TRIPLE& target, const STRING_TRIPLE& source)
{
    target = CloneStringTriple(source.first, source.second, source.third);
}
void FreeItem(char*& item) { FreeString(&item); }
void FreeItem(STRING_PAIR& item) { FreeStringPair(&item); }
void FreeItem(STRING_TRIPLE& item) { FreeStringTriple(&item); }

template <class Array>
using ItemOf = std::remove_reference_t<decltype(*std::declval<Array>().items)>;

template <class Array>
void FreeArray(Array** array)
{
    if (!*array)
        return;
    Array* record = *array;
    for (std::int32_t i = 0; i < record->count; ++i)
        FreeItem(record->items[i]);
    record->count = 0;
    delete[] record->items;
    delete record;
    *array = nullptr;
}

// count items, each a copy of item(i); a failed allocation frees what was made.
template <class Array, class Source>
Array* MakeArray(std::int32_t count, Source&& item)
{
    auto* array = new Array{nullptr, 0};
    try {
        array->items = new ItemOf<Array>[static_cast<std::size_t>(count > 0 ? count : 0)]{};
        for (; array->count < count; ++array->count)
            CloneItem(array->items[array->count], item(array->count));
    } catch (...) {
        FreeArray(&array);
        throw;
    }
    return array;
}

template <class Array>
Array* CloneArray(const Array* source)
{
    if (!source)
        return nullptr;
    return MakeArray<Array>(source->count, [source](std::int32_t i) -> const auto& { return source->items[i]; });
}

}  // namespace

// ---- String arrays ---------------------------------------------------------
STRING_ARRAY* NewStringArray(std::int32_t count, const char* text)
{
    char* model = const_cast<char*>(text);
    return MakeArray<STRING_ARRAY>(count, [&model](std::int32_t) -> char* const& { return model; });
}

STRING_ARRAY* CloneStringArray(const STRING_ARRAY* array) { return CloneArray(array); }

void SetStringArrayItem(STRING_ARRAY* array, std::int32_t index, const char* text)
{
    SetString(&const_cast<char*&>(GetArrayItem(array, index)), text);
}

std::vector<std::string> StringArrayToVector(const STRING_ARRAY* array)
{
    std::vector<std::string> items;
    if (!array)
        return items;
    items.reserve(static_cast<std::size_t>(array->count));
    for (std::int32_t i = 0; i < array->count; ++i)
        items.emplace_back(array->items[i] ? array->items[i] : "");
    return items;
}

void FreeStringArray(STRING_ARRAY** array) { FreeArray(array); }

// ---- String pairs and triples -----------------------------------------------
STRING_PAIR CloneStringPair(const STRING_PAIR& pair)
{
    STRING_PAIR copy{DuplicateString(pair.first), nullptr};
    try {
        copy.second = DuplicateString(pair.second);
    } catch (...) {
        FreeStringPair(&copy);
        throw;
    }
    return copy;
}

void FreeStringPair(STRING_PAIR* pair)
{
    FreeString(&pair->first);
    FreeString(&pair->second);
}

STRING_PAIR_ARRAY* NewStringPairArray(std::int32_t count, const STRING_PAIR& pair)
{
    return MakeArray<STRING_PAIR_ARRAY>(count, [&pair](std::int32_t) -> const STRING_PAIR& { return pair; });
}

STRING_PAIR_ARRAY* CloneStringPairArray(const STRING_PAIR_ARRAY* array) { return CloneArray(array); }

void FreeStringPairArray(STRING_PAIR_ARRAY** array) { FreeArray(array); }

STRING_TRIPLE CloneStringTriple(const char* first, const char* second, const char* third)
{
    STRING_TRIPLE copy{DuplicateString(first), nullptr, nullptr};
    try {
        copy.second = DuplicateString(second);
        copy.third = DuplicateString(third);
    } catch (...) {
        FreeStringTriple(&copy);
        throw;
    }
    return copy;
}

STRING_TRIPLE MakeStringTriple(const char* first, const char* second, const char* third)
{
    return CloneStringTriple(first, second, third);
}

void FreeStringTriple(STRING_TRIPLE* triple)
{
    FreeString(&triple->first);
    FreeString(&triple->second);
    FreeString(&triple->third);
}

STRING_TRIPLE_ARRAY* NewStringTripleArray(std::int32_t count, const STRING_TRIPLE& triple)
{
    return MakeArray<STRING_TRIPLE_ARRAY>(count,
                                          [&triple](std::int32_t) -> const STRING_TRIPLE& { return triple; });
}

STRING_TRIPLE_ARRAY* CloneStringTripleArray(const STRING_TRIPLE_ARRAY* array) { return CloneArray(array); }

void SetStringTripleArrayItem(STRING_TRIPLE_ARRAY* array, std::int32_t index, const char* first,
                              const char* second, const char* third)
{
    auto& item = const_cast<STRING_TRIPLE&>(GetArrayItem(array, index));
    STRING_TRIPLE copy = CloneStringTriple(first, second, third);
    FreeStringTriple(&item);
    item = copy;
}

STRING_TRIPLE GetStringTripleArrayItem(const STRING_TRIPLE_ARRAY* array, std::int32_t index)
{
    return GetArrayItem(array, index);
}

void FreeStringTripleArray(STRING_TRIPLE_ARRAY** array) { FreeArray(array); }

// ---- Serializable objects ---------------------------------------------------
std::string SerializeToString(ISerialize* object, bool allowNull)
{
    if (!object) {
        if (allowNull)
            return {};
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    }
    char* text = object->SerializeAsText();
    std::string copy;
    try {
        copy = text ? text : "";
    } catch (...) {
        object->FreeSerializeText(text);
        throw;
    }
    object->FreeSerializeText(text);
    return copy;
}

bool SerializablesEqual(ISerialize* a, ISerialize* b, bool allowNull)
{
    if (a && b)
        return a->IsEqual(b);
    if (!allowNull)
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    return !a && !b;
}

// ---- Message texts and notifications ---------------------------------------
std::string LoadResourceString(int stringID)
{
    tqc::resource_table_messages<char> messages(GetModuleInstance());
    const auto catalog = messages.open(std::string(), GetModuleLocale());
    if (catalog < 0)
        return {};
    std::string text = messages.get(catalog, 0, stringID, std::string());
    messages.close(catalog);
    return text;
}

void NotifyEventDispatcherMessageV(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                   const char* format, std::va_list args) noexcept
{
    try {
        char buffer[512];
        if (std::vsnprintf(buffer, sizeof buffer, format ? format : "", args) < 0)
            buffer[0] = '\0';
        buffer[sizeof buffer - 1] = '\0';
        if (dispatcher)
            dispatcher->FireMessage(source, level, buffer);
    } catch (...) {
        // Notifications never fail their caller.
    }
}

void NotifyEventDispatcherMessage(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                  const char* format, ...) noexcept
{
    std::va_list args;
    va_start(args, format);
    NotifyEventDispatcherMessageV(dispatcher, source, level, format, args);
    va_end(args);
}

void NotifyEventDispatcherMessage(IEventDispatcher* dispatcher, IObject* source, std::int32_t level,
                                  int stringID, ...) noexcept
{
    std::string format;
    try {
        format = LoadResourceString(stringID);
    } catch (...) {
        return;
    }
    std::va_list args;
    va_start(args, stringID);
    NotifyEventDispatcherMessageV(dispatcher, source, level, format.c_str(), args);
    va_end(args);
}

// ---- Debug output -----------------------------------------------------------
void DebugTraceString(const char* text)
{
    if (text && std::getenv("QEV_DEBUG_OUTPUT"))
        std::fputs(text, stderr);
}

void DebugTraceString(const std::string& text) { DebugTraceString(text.c_str()); }

void DebugTraceString(const boost::format& text) { DebugTraceString(text.str()); }

void DebugTrace(const char* format, ...)
{
    static constexpr std::size_t kBufferSize = 32768;
    std::vector<char> buffer(kBufferSize);
    std::va_list args;
    va_start(args, format);
    if (!format || std::vsnprintf(buffer.data(), kBufferSize, format, args) < 0)
        buffer[0] = '\0';
    va_end(args);
    buffer[kBufferSize - 1] = '\0';
    DebugTraceString(buffer.data());
}

}  // namespace Qev
