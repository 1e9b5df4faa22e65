#include "kernel/patch/block_impl_base.h"

#include "kernel/patch/block_signature_impl.h"
#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/opened_names.h"
#include "kernel/patch/patch_linkage.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace Qev::block_detail {

const CBlockSignatureImpl* LogLevelHolder(const IBlockSignature* signature)
{
    const auto* holder = ExactBlockSignature(signature);
    std::int32_t level = 0;
    return holder && holder->HeldStandardValue(StandardParameter::LogLevel, level) ? holder : nullptr;
}

bool HeldLogLevel(const CBlockSignatureImpl* holder, std::int32_t& level)
{
    return holder->HeldStandardValue(StandardParameter::LogLevel, level);
}

std::string OpenedNameRefusal(IBlock* block, const IBlockSignature* signature, const char* pinID,
                              std::uint32_t kinds, const std::string& name)
{
    if (kinds == 0 || name.empty())
        return {};
    const auto* kernel = dynamic_cast<const CBlockSignatureImpl*>(signature);
    const IPatchLinkage* patch = kernel ? kernel->GetPatch() : nullptr;
    return patch ? patch->OpenedNameRefusal(block, pinID, kinds, name) : std::string();
}

std::uint32_t OpenedNamesOfParameter(IBlock* block, const char* parameterID)
{
    return OpenedNamesOf(block, parameterID);
}

std::string CurrentExceptionType() noexcept
{
    try {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (!type)
            return "unknown";
        int status = 0;
        const std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
        return status == 0 && demangled ? demangled.get() : type->name();
    } catch (...) {
        return {};
    }
}

std::string UnhandledExceptionText(const std::string& blockName, const std::string& type, const char* method,
                                   const char* message)
{
    return "Block " + blockName + ": unhandled exception of type " + type + " in method " + method +
           "; exception message is " + (message ? message : "") + "\n";
}

std::string OutOfMemoryText(const std::string& blockName, const char* method)
{
    return "Block " + blockName + ": the memory ran out in method " + method +
           ": an allocation of the block was refused\n";
}

std::string FoldKind(std::int32_t level, const std::string& text)
{
    // A clock time ("12:03:45.120", "0:00:01") is taken as one mark: the
    // texts that say it are of one kind.
    std::string kind = std::to_string(level) + ":";
    kind.reserve(kind.size() + text.size());
    bool timed = false;
    const auto digits = [&](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end - at;
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t hours = digits(at);
        if (hours > 0 && (at == 0 || !(text[at - 1] >= '0' && text[at - 1] <= '9'))) {
            std::size_t end = at + hours;
            int fields = 1;
            while (end < text.size() && text[end] == ':' && digits(end + 1) == 2) {
                end += 3;
                ++fields;
            }
            if (fields >= 3) {
                if (end < text.size() && text[end] == '.' && digits(end + 1) > 0)
                    end += 1 + digits(end + 1);
                kind += '#';
                timed = true;
                at = end;
                continue;
            }
        }
        kind += text[at++];
    }
    return timed ? kind : std::string();
}

std::string FoldedText(const std::string& text, std::int64_t more)
{
    if (more <= 0)
        return text;
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    return text.substr(0, end) + " (and " + std::to_string(more) + " more like it in the last second)" +
           text.substr(end);
}

std::string RefusedSignatureText(const std::string& blockName, const char* reason)
{
    std::string why = reason ? reason : "";
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
        why.pop_back();
    return "Block " + blockName + ": the stored signature, refused in method InitInstance, is declared afresh with "
                                  "its values: " +
           why + "\n";
}

std::string QuotedValue(const std::string& value)
{
    if (value.size() <= kMaxQuotedValue)
        return "\"" + value + "\"";
    // Cut at the start of a character, never inside one of UTF-8.
    std::size_t cut = kMaxQuotedValue;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + value.substr(0, cut) + "...\" (" + std::to_string(value.size()) + " characters)";
}

std::string QuotedValue(ISerialize* value)
{
    if (!value)
        return "(no value)";
    char* text = nullptr;
    try {
        text = value->SerializeAsText();
    } catch (...) {
        return "(no value)";
    }
    if (!text)
        return "(no value)";
    std::string copy;
    try {
        copy = text;
    } catch (...) {
    }
    value->FreeSerializeText(text);
    return QuotedValue(copy);
}

std::string ReplacedValueText(const std::string& blockName, const std::string& parameter, const std::string& stored,
                              const std::string& reason, const std::string& used, bool set)
{
    return "Block " + blockName + (set ? ": the value " : ": the stored value ") + stored + " of parameter \"" +
           parameter + "\" is not kept (" + reason + "); " + used + " is used instead\n";
}

std::string BoundedValueText(const std::string& blockName, const std::string& parameter, const std::string& given,
                             const std::string& reason, const std::string& used)
{
    return "Block " + blockName + ": the value " + given + " of parameter \"" + parameter + "\" is not kept (" +
           reason + "); " + used + " is used instead\n";
}

pin_info WithBoundInDomain(const pin_info& declared)
{
    pin_info info(declared);
    const ParameterBound& bound = info.get_bound();
    const bool kernelType = std::strcmp(info.get_type_catalog_id(), "kernel") == 0;
    if (kernelType && std::strcmp(info.get_type_class_id(), "int") == 0) {
        Qev::int_domain* domain = info.get_int_domain() ? info.get_int_domain() : &info.int_domain(false);
        const auto largest = static_cast<std::int32_t>(std::min(bound.largest, 2147483647.0));
        if (!domain->has_upper_bound() || domain->get_upper_bound() > largest)
            domain->upper_bound(largest, true);
    } else if (kernelType && std::strcmp(info.get_type_class_id(), "double") == 0) {
        Qev::double_domain* domain = info.get_double_domain() ? info.get_double_domain() : &info.double_domain(false);
        if (!domain->has_upper_bound() || domain->get_upper_bound() > bound.largest)
            domain->upper_bound(bound.largest, true);
    }
    return info;
}

std::string Format512(const char* format, std::va_list args) noexcept
{
    char buffer[512];
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (written < 0)
        buffer[0] = '\0';
    try {
        return buffer;
    } catch (...) {
        return {};
    }
}

call_record::call_record(IKernelServices* services, IBlock* block, const char* call) noexcept
{
    try {
        m_record = remembered_cast<IBlockCallRecord>(services);
        if (m_record)
            m_token = m_record->EnterBlockCall(block, nullptr, call);
    } catch (...) {
        m_record = nullptr;
    }
}

call_record::~call_record()
{
    if (m_record && m_token)
        m_record->LeaveBlockCall(m_token);
}

}  // namespace Qev::block_detail

namespace Qev {

QEV_BLOCK_BASE_INSTANCES(, IBlockOperations);

}  // namespace Qev
