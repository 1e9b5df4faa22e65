#pragma once
// FFmpeg's own messages, kept off the process's error output and handed to
// the blocks that read media instead. Once routed (RouteMediaLibraryLog, any
// number of times), every message of the libraries goes to one callback of
// the process: those at warning level or worse are kept, each kind (the
// library context's name and the message's form, whatever numbers it
// carries) once for the process, the first kMaxKeptKinds kinds, and at most
// kMaxWaiting waiting to be taken; the rest are dropped. A block that reads
// media takes the ones that came (TakeMediaLibraryMessages) and says them in
// its own log, so that a library warning given for every frame is said once.
#include <cstddef>
#include <string>
#include <vector>

namespace Qev::media {

inline constexpr std::size_t kMaxKeptKinds = 256;
inline constexpr std::size_t kMaxWaiting = 32;

struct MediaLibraryMessage {
    bool error = false;  // an error of the library (else a warning)
    std::string text;    // "<context>: <message>", without its line end
};

void RouteMediaLibraryLog();

// Every kind may be said again (once).
void ForgetMediaLibraryMessageKinds();

// The messages kept since the last call, oldest first.
std::vector<MediaLibraryMessage> TakeMediaLibraryMessages();

// Whether messages wait to be taken (cheap: for every execution).
bool MediaLibraryMessagesWaiting();

// The callback's work for one message of that level, context name, form and
// text, for the tests: whether it was kept.
bool KeepMediaLibraryMessage(int level, const std::string& context, const std::string& form, std::string text);

}  // namespace Qev::media
