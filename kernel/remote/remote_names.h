#pragma once
// The rule for the names that remote clients set for parameters that open
// something (qev/IOpenedNames.h). A file or a folder, a "file:" URL and a
// bare path are taken as the opener takes them (the text after "file:", a
// path resolved from the current folder) and must stay in the allowed
// folders; a text with a scheme (letters, digits, '+', '-' or '.' before a
// ':' that no '/' precedes) is a URL, also for a file name, since the media
// libraries open URLs given as names. A URL other than a file's, a device and
// a host are refused unless one of the allowed patterns matches the whole
// text ('*' and '?' as wildcards, '*' also over '/'), or the patch held that
// very text when the client connected. An empty text names nothing.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/remote/allowed_folders.h"

namespace Qev::remote {

class RemoteNameRule {
public:
    RemoteNameRule() = default;
    RemoteNameRule(AllowedFolders folders, std::vector<std::string> patterns)
        : m_folders(std::move(folders)), m_patterns(std::move(patterns))
    {
    }
    // The patterns of a list separated by ';', empty items left out.
    static std::vector<std::string> SplitPatterns(const std::string& list);

    AllowedFolders& Folders() { return m_folders; }
    // A value the patch held when the client connected, for a parameter of
    // the kinds (OpenedNameBit mask): the folder of a file's name is allowed
    // (with `addFolders`), a URL, device or host is allowed as it stands.
    void KeepOriginal(std::uint32_t kinds, const std::string& value, bool addFolders);

    // Why a parameter of the kinds may not take the value, as the client is
    // told ("the path ... lies outside ..."); none when it may.
    std::optional<std::string> Refusal(std::uint32_t kinds, const std::string& value) const;

    // The scheme of a URL ("udp" of "udp://..."); none for a path.
    static std::optional<std::string> SchemeOf(const std::string& value);

private:
    bool Matches(const std::string& value) const;

    AllowedFolders m_folders;
    std::vector<std::string> m_patterns;
    std::set<std::string> m_originals;
};

}  // namespace Qev::remote
