#include "kernel/engine/engine_messages.h"

#include <iterator>

#include <boost/format.hpp>

#include "kernel/patch/patch_model_support.h"
#include "qev/types.h"

namespace Qev::engine_messages {

namespace {

constexpr std::uint16_t kEnglish = LANGUAGE_ENGLISH;

// Sorted by id.
constexpr tqc::StringTableEntry kEntries[] = {
    {327, kEnglish, "Invalid Handle.\n"},
    {353, kEnglish, "Engine has not been initialized.\n"},
    {361, kEnglish, "Wait failed.\n"},
    {362, kEnglish, "SetEvent failed.\n"},
    {1411, kEnglish, "Patch contains loops.\n"},
    {1445, kEnglish, "A required input is missing.\n"},
    {6100, kEnglish, "Datatypes are of the same type but have different initialization data.\n"},
};

}  // namespace

std::string Text(int id)
{
    std::string text = MessageText(id);
    if (text.empty())
        text = TextOrEmpty(Lookup(static_cast<unsigned>(id), kEnglish));
    return text;
}

CLogicExceptionImpl Exception(int id) { return CLogicExceptionImpl("%s", Text(id).c_str()); }

const tqc::StringTableEntry* Entries(std::size_t& count) noexcept
{
    count = std::size(kEntries);
    return kEntries;
}

const char* Lookup(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kEntries, id, language); }

std::string Fill(const char* format, const std::string& first) { return (boost::format(format) % first).str(); }

std::string Fill(const char* format, const std::string& first, const std::string& second)
{
    return (boost::format(format) % first % second).str();
}

std::string Fill(const char* format, const std::string& first, const std::string& second, const std::string& third)
{
    return (boost::format(format) % first % second % third).str();
}

}  // namespace Qev::engine_messages
