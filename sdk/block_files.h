#pragma once
// What a block posts when a file that one of its parameters names cannot be
// read or written, or a peer it names cannot be reached: one message, the
// block's own text followed by the file (the peer) and why the system
// refuses it, for a file found on the path itself
// (tqc::FileReadRefusal, tqc::FileWriteRefusal: missing, a folder, a FIFO, no
// permission, a missing folder, a full disk), or, when nothing on the path
// says why, the reason the block's library gave. The message goes out at the
// level the block's own rules give it; the run counts it as an error of the
// block whatever that level (IEngineRunReport), since the block goes on
// without the file. The files themselves are opened through common/files
// (ReadRegularFile, OpenRegularFileStream, CheckRegularFile for a reader,
// ReplaceFileFromMem, ReplaceFileThrough and ReplacingFile for a writer).
//
// Before it opens a name, a file, a folder, a URL, a device or a host, an
// opener asks MayOpenName with the pin that gave it: while a server serves
// the block's patch to remote clients, a name that the server's rule refuses
// is posted with the rule and not opened, whether a parameter, an input or a
// link fed it. A parameter declared with what it opens (pin_info::opens, a
// file or folder layout) is asked about by the block base when it is set and
// at Init; a name that reaches the opener otherwise (an input, a text the
// block builds) is asked about here.
#include <cstdint>
#include <string>

#include "common/files/files.h"
#include "qev/IOpenedNames.h"
#include "sdk/catalog_block.h"

namespace Qev {

// Read, Write: the file could not be opened for it, and the path tells why
// when it can. Written: a write to the open file was refused, and the
// system's reason for that write (given as the library's) is the reason.
enum class FileUse { Read, Write, Written };

// The block's own text (its trailing line end and blanks left out), then
// what it failed on (as the user names it; empty when the text names it
// already) and the reason, each after ": " (after a blank where the text
// ends a sentence), as one line.
inline std::string JoinedFailure(std::string text, const std::string& named, const std::string& reason)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    std::string what = named;
    if (!reason.empty())
        what += (what.empty() ? "" : ": ") + reason;
    if (what.empty())
        return text + "\n";
    const char last = text.empty() ? '.' : text.back();
    const bool ended = last == '.' || last == '!' || last == '?' || last == ':';
    return text + (text.empty() ? "" : ended ? " " : ": ") + what + "\n";
}

// The block's own text, the file and the reason: "Can't open this file!
// \"x.c3d\" (resolved: \"/home/u/x.c3d\"): No such file or directory". The
// file is named unless the block's text names it already; `libraryReason` is
// used when the path itself shows nothing wrong.
inline std::string FileFailureMessage(const char* ownText, const std::string& file, FileUse use,
                                      const std::string& libraryReason = {})
{
    const std::string text = ownText ? ownText : "";
    std::string reason = use == FileUse::Written ? libraryReason
                         : use == FileUse::Read  ? tqc::FileReadRefusal(file)
                                                 : tqc::FileWriteRefusal(file);
    if (reason.empty())
        reason = use == FileUse::Written ? tqc::FileWriteRefusal(file) : libraryReason;
    const bool named = !file.empty() && text.find(file) != std::string::npos;
    return JoinedFailure(text, named || file.empty() ? std::string() : tqc::FileNamedForUser(file), reason);
}

// Posts FileFailureMessage at `level` (an Error by default) and counts it as
// an error of the run. Called right after the failed call.
inline void NotifyFileFailure(CCatalogBlockImplBase& block, const char* ownText, const std::string& file,
                              FileUse use = FileUse::Read, std::int32_t level = MESSAGE_LEVEL_ERROR,
                              const std::string& libraryReason = {})
{
    const std::string text = FileFailureMessage(ownText, file, use, libraryReason);
    block.NotifyMessage(level, text.c_str());
    if (level < MESSAGE_LEVEL_ERROR)
        block.ReportRunFailure(text.c_str());
}

// Whether the block may open `name`, which its pin `pinID` gave, as a name of
// that kind. When not, posts "Block <name>: \"<name>\" of pin \"<pin>\" is not
// opened: <the rule's text>" at `level` (an Error by default) and counts it as
// an error of the run.
inline bool MayOpenName(CCatalogBlockImplBase& block, const char* pinID, EOpenedName kind, const std::string& name,
                        std::int32_t level = MESSAGE_LEVEL_ERROR)
{
    const std::string refusal = block.OpenedNameRefusal(pinID, OpenedNameBit(kind), name);
    if (refusal.empty())
        return true;
    const std::string text = "Block " + block.GetBlockName() + ": the name of pin \"" + (pinID ? pinID : "") +
                             "\" is not opened: " + refusal + "\n";
    block.NotifyMessage(level, text.c_str());
    if (level < MESSAGE_LEVEL_ERROR)
        block.ReportRunFailure(text.c_str());
    return false;
}

// As FileFailureMessage, for a peer a parameter names (a host and port, a URL, a device,
// a server): the block's own text, the peer as the user gave it (quoted)
// and the system's reason for it, "Cannot send: \"nohost.invalid\", port
// 5000: Name or service not known".
inline std::string PeerFailureMessage(const char* ownText, const std::string& peer, const std::string& reason)
{
    const std::string text = ownText ? ownText : "";
    const bool named = !peer.empty() && text.find(peer) != std::string::npos;
    return JoinedFailure(text, named || peer.empty() ? std::string() : peer, reason);
}

// Posts PeerFailureMessage at `level` and counts it as an error of the run,
// as NotifyFileFailure does.
inline void NotifyPeerFailure(CCatalogBlockImplBase& block, const char* ownText, const std::string& peer,
                              const std::string& reason, std::int32_t level = MESSAGE_LEVEL_ERROR)
{
    const std::string text = PeerFailureMessage(ownText, peer, reason);
    block.NotifyMessage(level, text.c_str());
    if (level < MESSAGE_LEVEL_ERROR)
        block.ReportRunFailure(text.c_str());
}

}  // namespace Qev
