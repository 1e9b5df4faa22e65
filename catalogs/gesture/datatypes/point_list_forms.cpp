#include "catalogs/gesture/datatypes/point_list_forms.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/sdk_utilities.h"
#include "libs/lab_geometry/detail/text_form.h"

namespace Qev::point_list_forms {

namespace {
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

// An odd run of escapes closing the text escapes nothing.
bool EndsWithDanglingEscape(const std::string& text)
{
    std::size_t run = 0;
    for (auto c = text.rbegin(); c != text.rend() && *c == kEscape; ++c)
        ++run;
    return run % 2 == 1;
}
}  // namespace

std::string JoinPointTexts(const std::vector<std::string>& items)
{
    return JoinEscapedStrings(items, kSeparator, kEscape);
}

bool SplitPointTexts(const char* text, std::vector<std::string>& items)
{
    const std::string whole = text ? text : "";
    if (EndsWithDanglingEscape(whole))
        return false;
    items = SplitEscapedString(whole, kSeparator, kEscape);
    for (const std::string& item : items)
        if (item.empty())
            return false;
    return true;
}

std::string TakeLabText(char* text)
{
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    if (!owned)
        throw std::bad_alloc();
    return owned.get();
}

std::string GraphicRecordText(std::span<const double> values)
{
    std::string text;
    for (const double value : values) {
        if (!text.empty())
            text += ' ';
        text += datatypes::FormatFixed(static_cast<double>(static_cast<float>(value)), 6);
    }
    return text;
}

bool ReadGraphicRecord(const std::string& record, std::span<double> values)
{
    KRLibs::detail::CTextScanner scanner(record.c_str());
    std::vector<double> read(values.size());
    for (double& value : read)
        if (!scanner.Scan(" %f", std::span<double>(&value, 1)))
            return false;
    // The record holds single-precision values, as it is written.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(static_cast<float>(read[i]));
    return true;
}

}  // namespace Qev::point_list_forms
