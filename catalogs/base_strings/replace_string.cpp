#include "catalogs/base_strings/replace_string.h"

#include <cstring>
#include <vector>

namespace Qev {

using namespace strings;

// The text is read left to right onto a result that never holds an occurrence
// (outside the text inserted last when the replacement holds the search text).
// When the result ends with the search text, that occurrence is the leftmost
// one of the whole text: it is taken off and the replacement is read next, as
// if it stood in the input, so occurrences it forms with the bytes before or
// after it are found as a search from the first byte would find them.
Replacement strings::ReplaceAll(std::string_view text, std::string_view find, std::string_view with,
                                std::size_t maxReplacements, std::size_t maxBytes)
{
    Replacement result;
    if (text.empty() || find.empty()) {
        result.text = text;
        return result;
    }
    const bool withHoldsFind = with.find(find) != std::string_view::npos;
    std::string& out = result.text;
    out.reserve(text.size());
    // What is still to be read, the top last: the input, then replacements.
    std::vector<std::string_view> pending{text};
    std::size_t total = text.size();  // bytes of the text as it now stands
    std::size_t barrier = 0;          // matches start at or after it
    std::size_t replacements = 0;
    const char last = find.back();
    while (!pending.empty()) {
        std::string_view& source = pending.back();
        if (source.empty()) {
            pending.pop_back();
            continue;
        }
        const char byte = source.front();
        source.remove_prefix(1);
        out += byte;
        if (byte != last || out.size() < barrier + find.size() ||
            std::memcmp(out.data() + out.size() - find.size(), find.data(), find.size()) != 0)
            continue;
        const std::size_t grown = total - find.size() + with.size();
        if (replacements == maxReplacements || grown > maxBytes) {
            result.stopped = true;
            break;
        }
        ++replacements;
        total = grown;
        out.resize(out.size() - find.size());
        if (withHoldsFind) {
            out += with;
            barrier = out.size();
        } else {
            pending.push_back(with);
        }
    }
    // Stopped: the rest of the text as it stands.
    for (auto source = pending.rbegin(); source != pending.rend(); ++source)
        out += *source;
    return result;
}

CReplaceString::CReplaceString(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_string"}, true);
}

void CReplaceString::InitSignature()
{
    RegisterKernelInput(pin_info("input_string").name("InputString").description("Input string that must be replaced."),
                        "string");
    RegisterKernelOutput(pin_info("output_string").name("ReplacedString").description("Replaced string."), "string");
    m_find = RegisterStringParameter(pin_info("find")
                                         .name("SubstringToReplace")
                                         .description("Find this substring inside the input string and replace it."),
                                     "");
    m_with = RegisterStringParameter(
        pin_info("replace_with")
            .name("ReplaceWith")
            .description("Replace the SubstringToReplace parameter with this substring."),
        "");
    pin_info mode("replace_mode");
    mode.name("ReplaceMode")
        .description("It is possible to replace alle the occurrences of the substring or just the first one.");
    mode.combo(kModeCount, true, true).item(kAllOccurrences, "AllOccurences").item(kFirstOccurrence, "FirstOccurence");
    m_mode = RegisterIntParameter(mode, kAllOccurrences);
}

void CReplaceString::CheckSignature()
{
    m_find = GetParameterDatatype<IString>("find");
    m_with = GetParameterDatatype<IString>("replace_with");
    m_mode = GetParameterDatatype<IInt>("replace_mode");
    GetOutputSignature("output_string");
    GetInputSignature("input_string");
}

void CReplaceString::OnChangedParameter(const std::string&)
{
    if (IsRunning())
        RequestActivation();
}

bool CReplaceString::OnInit()
{
    return GuardInit([&] {
        m_output = GetOutputDatatype<IString>("output_string");
        m_input = GetInputDatatype<IString>("input_string");
        RequestActivation();
        return true;
    });
}

bool CReplaceString::OnExecute()
{
    return GuardExecute([&] {
        const std::string text = m_input->GetValue();
        const std::string find = m_find->GetValue();
        const std::string with = m_with->GetValue();
        std::string result = text;
        if (!text.empty() && !find.empty()) {
            if (m_mode->GetValue() == kAllOccurrences) {
                Replacement replaced = ReplaceAll(text, find, with);
                if (replaced.stopped)
                    NotifyWarning("ReplaceString: the replacements were stopped at a limit (%zu replacements, %zu "
                                  "bytes); the output holds the text replaced so far\n",
                                  kMaxReplacements, kMaxOutputBytes);
                result = std::move(replaced.text);
            } else if (const std::size_t at = text.find(find); at != std::string::npos) {
                result.replace(at, find.size(), with);
            }
        }
        m_output->SetValue(result.c_str());
        Stamp(m_output);
        return true;
    });
}

}  // namespace Qev
