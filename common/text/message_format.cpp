#include "common/text/message_format.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"
#include "common/text/tq_string.h"

namespace tqc::detail {

namespace {

constexpr int kMaxInsert = 99;

// How an argument is read from the argument list.
enum class ArgKind { None, Int, Int64, Double, Text, WideText, Pointer };

struct Argument {
    ArgKind kind = ArgKind::None;
    union {
        int i;
        long long i64;
        double d;
        const char* text;
        const wchar_t* wide;
        const void* pointer;
    } value{};
};

// One segment of the message: literal text, or an insert of argument `number`
// with a printf conversion (flags, width, precision, size prefix, specifier).
struct Segment {
    std::string text;
    int number = 0;
    std::string conversion;
    int starArguments = 0;  // '*' in the conversion take the next numbers
};

[[noreturn]] void Malformed(const char* what) { throw CTQLogicException(what); }

// Whether a conversion is one printf conversion: flags, a width ('*' or
// digits), a precision ('.' then '*' or digits), a size prefix and one letter.
bool IsOneConversion(std::string_view c)
{
    std::size_t i = 0;
    while (i < c.size() && std::string_view("-+ 0#").find(c[i]) != std::string_view::npos)
        ++i;
    const auto number = [&] {
        if (i < c.size() && c[i] == '*')
            ++i;
        else
            while (i < c.size() && ascii::IsDigit(c[i]))
                ++i;
    };
    number();
    if (i < c.size() && c[i] == '.') {
        ++i;
        number();
    }
    for (const std::string_view prefix : {"I64", "ll", "hh", "l", "h", "L", "j", "z", "t", "w"})
        if (c.substr(i, prefix.size()) == prefix) {
            i += prefix.size();
            break;
        }
    return i + 1 == c.size() && ascii::IsAlpha(c[i]);
}

ArgKind KindOf(const std::string& conversion)
{
    const char specifier = conversion.back();
    const bool longInteger = conversion.find("I64") != std::string::npos || conversion.find('l') != std::string::npos ||
                             conversion.find_first_of("jzt") != std::string::npos;
    switch (specifier) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
        return longInteger ? ArgKind::Int64 : ArgKind::Int;
    case 'c': case 'C':
        return ArgKind::Int;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return ArgKind::Double;
    case 's':
        return conversion.find('l') != std::string::npos ? ArgKind::WideText : ArgKind::Text;
    case 'S':
        return ArgKind::WideText;
    case 'p':
        return ArgKind::Pointer;
    default:
        Malformed("Unknown conversion in a message insert");
    }
}

std::vector<Segment> Parse(const char* format)
{
    std::vector<Segment> segments(1);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            segments.back().text += *p;
            continue;
        }
        const char c = *++p;
        if (c == '\0')
            Malformed("A message ends with a lone '%'");
        if (c == '0')
            break;
        if (c == 'n') {
            segments.back().text += '\n';
            continue;
        }
        if (!ascii::IsDigit(c)) {
            segments.back().text += c;  // "%%", "% ", "%.", "%!" ...
            continue;
        }
        Segment insert;
        insert.number = c - '0';
        if (ascii::IsDigit(p[1]))
            insert.number = insert.number * 10 + (*++p - '0');
        insert.conversion = "s";
        if (p[1] == '!') {
            const char* begin = p + 2;
            const char* end = std::strchr(begin, '!');
            if (end == nullptr || end == begin)
                Malformed("A message insert has an unterminated or empty conversion");
            insert.conversion.assign(begin, end);
            if (!IsOneConversion(insert.conversion))
                Malformed("A message insert's conversion is not one printf conversion");
            p = end;
        }
        for (char x : insert.conversion)
            insert.starArguments += x == '*';
        segments.push_back(std::move(insert));
        segments.emplace_back();
    }
    return segments;
}

void Expect(std::vector<Argument>& arguments, int number, ArgKind kind)
{
    if (number > kMaxInsert)
        Malformed("A message insert number is above 99");
    if (static_cast<int>(arguments.size()) < number)
        arguments.resize(static_cast<std::size_t>(number));
    ArgKind& slot = arguments[static_cast<std::size_t>(number - 1)].kind;
    if (slot != ArgKind::None && slot != kind)
        Malformed("A message argument is used with two different types");
    slot = kind;
}

void ReadArguments(std::vector<Argument>& arguments, va_list args)
{
    for (Argument& a : arguments) {
        switch (a.kind) {
        case ArgKind::Int: a.value.i = va_arg(args, int); break;
        case ArgKind::Int64: a.value.i64 = va_arg(args, long long); break;
        case ArgKind::Double: a.value.d = va_arg(args, double); break;
        case ArgKind::Text: a.value.text = va_arg(args, const char*); break;
        case ArgKind::WideText: a.value.wide = va_arg(args, const wchar_t*); break;
        case ArgKind::Pointer: a.value.pointer = va_arg(args, const void*); break;
        case ArgKind::None: Malformed("A message argument is not referenced by any insert");
        }
    }
}

std::string FormatInsert(const Segment& insert, const std::vector<Argument>& arguments)
{
    // Widths and precisions given by '*' are written into the conversion.
    std::string conversion = "%";
    int star = insert.number;
    for (char x : insert.conversion) {
        if (x == '*')
            conversion += std::to_string(arguments[static_cast<std::size_t>(star++)].value.i);
        else
            conversion += x;
    }
    const Argument& a = arguments[static_cast<std::size_t>(insert.number - 1)];
    CTQString text;
    switch (a.kind) {
    case ArgKind::Int: text.Format(conversion.c_str(), a.value.i); break;
    case ArgKind::Int64: text.Format(conversion.c_str(), a.value.i64); break;
    case ArgKind::Double: text.Format(conversion.c_str(), a.value.d); break;
    case ArgKind::Text: text.Format(conversion.c_str(), a.value.text); break;
    case ArgKind::WideText: text.Format(conversion.c_str(), a.value.wide); break;
    case ArgKind::Pointer: text.Format(conversion.c_str(), a.value.pointer); break;
    case ArgKind::None: break;
    }
    return std::string(text, static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

std::string FormatMessageText(const char* format, va_list args)
{
    if (format == nullptr)
        Malformed("A message has no format");
    const std::vector<Segment> segments = Parse(format);
    std::vector<Argument> arguments;
    for (const Segment& segment : segments) {
        if (segment.number == 0)
            continue;
        Expect(arguments, segment.number, KindOf(segment.conversion));
        for (int k = 1; k <= segment.starArguments; ++k)
            Expect(arguments, segment.number + k, ArgKind::Int);
    }
    ReadArguments(arguments, args);
    std::string message;
    for (const Segment& segment : segments)
        message += segment.number == 0 ? segment.text : FormatInsert(segment, arguments);
    return message;
}

}  // namespace tqc::detail
