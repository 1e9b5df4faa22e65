#pragma once
// The hand-over of a start with the flag dde to a running editor: each file
// becomes a shell open request, sent whole over a local socket in the user's
// runtime folder; the running editor takes it as a command of another
// instance (queued until it has started and while its interface is locked).
//
// On the socket, per connection: the sender writes the request's length (four
// bytes, little-endian); the editor answers 'G' (go on) or 'R' (refused: longer
// than kMaxShellRequestBytes); after 'G' the sender writes the request and the
// editor answers 'A' once it has it whole. Only the socket's own user is served.
#include <atomic>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/editor/app/qevra_gui_app.h"

namespace qev::editor {

inline constexpr std::size_t kMaxShellRequestBytes = 64 * 1024;
inline constexpr const char* kHandOverSocketName = "qevra-gui.socket";

// "$XDG_RUNTIME_DIR/qevra-gui.socket"; empty without a runtime folder.
std::string HandOverSocketPath();

// The shell's open request of a file, `[open("<path>")]`.
std::string ShellOpenRequest(const std::string& path);

enum class HandOverResult { Delivered, NoEditor, Refused };

// Sends one request to the editor listening on the socket.
HandOverResult SendShellRequest(const std::string& socketPath, const std::string& request);

// A start with the flag dde: each file is handed to the running editor. Gives
// the start's exit status when it ends here (0: handed over; 1: a request was
// refused, after one line on `err`), nothing when no editor listens: the start
// then becomes the editor.
std::optional<int> HandOverToRunningEditor(const ShellCommand& command, const std::string& socketPath,
                                           std::ostream& err);

// What a dde start that became the editor takes as requests of its own: the
// open requests of its files, which the shell command then no longer holds.
std::vector<std::string> TakeOwnRequests(ShellCommand& command);

// The running editor's side: accepts the requests on a thread of its own and
// hands each one, whole, to `deliver` there.
class CShellRequestServer {
 public:
    using Deliver = std::function<void(std::string request)>;
    CShellRequestServer() = default;
    CShellRequestServer(const CShellRequestServer&) = delete;
    CShellRequestServer& operator=(const CShellRequestServer&) = delete;
    // Stops and removes its socket.
    ~CShellRequestServer();

    // False when another editor serves the socket or it cannot be made.
    bool Listen(const std::string& socketPath, Deliver deliver);
    void Stop();

 private:
    void Serve();
    void ServeConnection(int connection);

    std::string m_path;
    Deliver m_deliver;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    unsigned long m_inode = 0;
    std::thread m_thread;
};

// Hands the server's requests to the application on the GUI thread.
CShellRequestServer::Deliver DeliverToApplication(CQevraGUIApp& app);

// The editor's start before InitInstance, once no running editor took a dde
// start's files (HandOverToRunningEditor): the editor serves the socket
// (unless another one does), a dde start's own files become queued requests,
// and the application takes the shell command.
void TakeShellStart(CQevraGUIApp& app, CShellRequestServer& server, ShellCommand command,
                    const std::string& socketPath);

}  // namespace qev::editor
