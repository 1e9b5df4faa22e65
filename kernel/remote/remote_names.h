#pragma once
// The rule for the names that the blocks of a served patch open
// (qev/IOpenedNames.h), whoever set them and whatever fed them. A file or a
// folder, a "file:" URL and a bare path are taken as the opener takes them
// (the text after "file:", a path resolved from the current folder, its
// symbolic links followed) and must stay in the allowed folders; a text with a
// scheme (letters, digits, '+', '-' or '.' before a ':' that no '/' precedes)
// is a URL, also for a file name, since the media libraries open URLs given as
// names. A URL other than a file's, a device and a host are refused unless one
// of the allowed patterns matches the whole text ('*' and '?' as wildcards,
// '*' also over '/'). A parameter may open the very name that it held when the
// server began to serve the patch, whatever it names; no other pin and no
// other name gains by it. An empty text names nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/patch/patch_linkage.h"
#include "kernel/remote/allowed_folders.h"

namespace Qev::remote {

class RemoteNameRule final : public IOpenedNameRule {
public:
    RemoteNameRule() = default;
    RemoteNameRule(AllowedFolders folders, std::vector<std::string> patterns)
        : m_folders(std::move(folders)), m_patterns(std::move(patterns))
    {
    }
    // The patterns of a list separated by ';', empty items left out.
    static std::vector<std::string> SplitPatterns(const std::string& list);

    AllowedFolders& Folders() { return m_folders; }
    // The value that the parameter of the block held when the server began
    // to serve its patch: that parameter may open it as it stands.
    void KeepOriginal(const IBlock* block, const std::string& parameterID, const std::string& value);

    // Why a name of the kinds may not be opened, as the client and the log
    // are told ("the path ... lies outside ..."), the rule named; none when it
    // may.
    std::optional<std::string> Refusal(std::uint32_t kinds, const std::string& value) const;
    // The same for a name that the block's pin gave: its original passes.
    std::optional<std::string> RefusalFor(const IBlock* block, const std::string& pinID, std::uint32_t kinds,
                                          const std::string& value) const;
    // IOpenedNameRule.
    std::string Refusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                        const std::string& name) const override;

    // The scheme of a URL ("udp" of "udp://..."); none for a path.
    static std::optional<std::string> SchemeOf(const std::string& value);

private:
    bool Matches(const std::string& value) const;

    AllowedFolders m_folders;
    std::vector<std::string> m_patterns;
    std::map<std::pair<const IBlock*, std::string>, std::string> m_originals;
};

}  // namespace Qev::remote
