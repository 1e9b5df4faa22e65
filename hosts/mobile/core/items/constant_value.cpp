#include "hosts/mobile/core/items/constant_value.h"

#include <charconv>
#include <locale>
#include <sstream>
#include <string>

namespace Qev::mobile {

namespace {

void appendNumber(std::string& text, std::int32_t value)
{
    text += std::to_string(value);
}

// "%g": six significant digits, in the C locale whatever the process's is.
void appendNumber(std::string& text, double value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, written.ptr);
}

template <typename T>
void appendMatrix(std::string& text, const ConstantMatrix<T>& matrix)
{
    text += std::to_string(matrix.rows) + ' ' + std::to_string(matrix.columns);
    for (const T element : matrix.elements) {
        text += ' ';
        appendNumber(text, element);
    }
}

template <typename T>
ConstantValue readMatrix(std::istream& in)
{
    int rows = 0;
    int columns = 0;
    if (!(in >> rows >> columns) || rows < 0 || columns < 0)
        return false;
    const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (count > kMaxConstantMatrixElements)
        return false;
    ConstantMatrix<T> matrix{rows, columns, std::vector<T>(count, T{})};
    // Elements the text does not supply (it ends, or holds no number there) stay 0.
    for (T& element : matrix.elements) {
        T read{};
        if (!(in >> read))
            break;
        element = read;
    }
    return matrix;
}

template <typename T>
ConstantValue readScalar(std::istream& in)
{
    T value{};
    if (!(in >> value))
        return false;
    return value;
}

}  // namespace

juce::String constantValueToText(const ConstantValue& value)
{
    std::string text = std::to_string(value.index()) + ' ';
    std::visit(
        [&text](const auto& content) {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, bool>)
                text += content ? '1' : '0';
            else if constexpr (std::is_same_v<T, juce::String>)
                text += content.toStdString();
            else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>)
                appendNumber(text, content);
            else
                appendMatrix(text, content);
        },
        value);
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

ConstantValue constantValueFromText(const juce::String& text)
{
    const std::string bytes = text.toStdString();
    std::istringstream in(bytes);
    in.imbue(std::locale::classic());
    int kind = -1;
    if (!(in >> kind))
        return false;
    switch (kind) {
    case 0:
        return readScalar<bool>(in);
    case 1:
        return readScalar<std::int32_t>(in);
    case 2:
        return readScalar<double>(in);
    case 3: {
        // Everything after the character that follows the kind, blanks and all.
        const auto end = in.eof() ? bytes.size() : static_cast<std::size_t>(in.tellg());
        return juce::String::fromUTF8(bytes.data() + end, static_cast<int>(bytes.size() - end)).substring(1);
    }
    case 4:
        return readMatrix<std::int32_t>(in);
    case 5:
        return readMatrix<double>(in);
    default:
        return false;
    }
}

}  // namespace Qev::mobile
