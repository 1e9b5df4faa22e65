#include "kernel/remote/remote_names.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "qev/IOpenedNames.h"

namespace Qev::remote {

namespace {

constexpr const char* kFoldersRule = "kernel property rcf_server_allowed_folders";
constexpr const char* kNamesRule = "kernel property rcf_server_allowed_names";

bool Has(std::uint32_t kinds, EOpenedName kind) { return (kinds & OpenedNameBit(kind)) != 0; }

bool IsFileScheme(const std::string& scheme)
{
    std::string lower = scheme;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "file";
}

}  // namespace

std::vector<std::string> RemoteNameRule::SplitPatterns(const std::string& list)
{
    return AllowedFolders::SplitList(list, ';');
}

std::optional<std::string> RemoteNameRule::SchemeOf(const std::string& value)
{
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0 || value.find('/') < colon)
        return std::nullopt;
    return value.substr(0, colon);
}

void RemoteNameRule::KeepOriginal(const IBlock* block, const std::string& parameterID, const std::string& value)
{
    if (!value.empty())
        m_originals[{block, parameterID}] = value;
}

bool RemoteNameRule::Matches(const std::string& value) const
{
    return std::any_of(m_patterns.begin(), m_patterns.end(),
                       [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), value.c_str(), 0) == 0; });
}

std::optional<std::string> RemoteNameRule::RefusalFor(const IBlock* block, const std::string& pinID,
                                                      std::uint32_t kinds, const std::string& value) const
{
    if (const auto original = m_originals.find({block, pinID});
        original != m_originals.end() && original->second == value)
        return std::nullopt;
    return Refusal(kinds, value);
}

std::string RemoteNameRule::Refusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                                    const std::string& name) const
{
    return RefusalFor(block, pinID ? pinID : "", kinds, name).value_or(std::string());
}

std::optional<std::string> RemoteNameRule::Refusal(std::uint32_t kinds, const std::string& value) const
{
    if (kinds == 0 || value.empty())
        return std::nullopt;
    if (value.find('\0') != std::string::npos)
        return "the name holds a NUL byte";
    const bool opensPath = Has(kinds, OPENED_FILE) || Has(kinds, OPENED_FOLDER) || Has(kinds, OPENED_URL);
    if (opensPath) {
        const std::optional<std::string> scheme = SchemeOf(value);
        if (scheme && !IsFileScheme(*scheme)) {
            if (!Matches(value))
                return "the URL \"" + value + "\" is none that remote clients may open: only file URLs and paths "
                       "inside the allowed folders (" + std::string(kFoldersRule) + "), or URLs that the " +
                       kNamesRule + " allows";
        } else {
            // What the opener opens: the text after "file:", or the path.
            const std::string path = scheme ? value.substr(scheme->size() + 1) : value;
            switch (m_folders.Judge(path)) {
            case AllowedFolders::Verdict::Allowed:
                break;
            case AllowedFolders::Verdict::Outside:
                return "the path \"" + value + "\" lies outside the folders that remote clients may name (" +
                       kFoldersRule + ")";
            case AllowedFolders::Verdict::DanglingLink:
                return "the path \"" + value + "\" leads through a symbolic link to nothing, which remote clients "
                       "may not name (" + std::string(kFoldersRule) + ")";
            }
        }
    }
    if (Has(kinds, OPENED_DEVICE) && !Matches(value))
        return "the device \"" + value + "\" is none that remote clients may open (" + std::string(kNamesRule) + ")";
    if (Has(kinds, OPENED_HOST) && !Matches(value))
        return "the host \"" + value + "\" is none that remote clients may reach (" + std::string(kNamesRule) + ")";
    return std::nullopt;
}

}  // namespace Qev::remote
