#pragma once
// QevConsole in server mode for the panel's tests against a real kernel.
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/remote/RemoteTransport.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Qev::mobile::testing {

inline const std::string kExamples = QEV_EXAMPLES;

// QevConsole in server mode serving the examples folder or another one (a
// console given a patch runs it itself, and a remote stop of that run is
// refused); `prefix` runs it (inside a namespace).
class ConsoleKernel {
public:
    explicit ConsoleKernel(std::vector<std::string> extra = {}, std::vector<std::string> prefix = {},
                           const std::string& patchesFolder = kExamples)
        : port(remote::testing::FreeTcpPort())
    {
        std::vector<std::string> arguments = std::move(prefix);
        for (std::string argument : {std::string(QEV_CONSOLE), std::string("--rcf-server"), std::string("--nowindow"),
                                     std::string("--server-port"), std::to_string(port), std::string("--server-path"),
                                     patchesFolder})
            arguments.push_back(argument);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        process_.emplace(arguments, folder_ / "out", folder_ / "err");
    }
    ~ConsoleKernel()
    {
        process_->Signal(SIGTERM);
        process_->Wait();
    }
    // True once the server answers at the address (and with the key).
    bool WaitListening(const std::string& host, const std::string& key = {})
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            try {
                remote::ClientConnection connection(host, port, key, 5000);
                remote::KernelServicesClient(connection).GetMaxMessageSize();
                return true;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Sends the console a signal (SIGSTOP, SIGCONT: a kernel that stops
    // answering for a while).
    void Signal(int signal) { process_->Signal(signal); }
    // Ends the console at once, as a crash would (SIGKILL).
    void Kill()
    {
        process_->Signal(SIGKILL);
        process_->Wait();
    }
    std::string Log() const { return tqc::testing::ReadAll(folder_ / "out") + tqc::testing::ReadAll(folder_ / "err"); }

    const std::uint16_t port;

private:
    tqc::testing::TestFolder folder_;
    std::optional<tqc::testing::TestProcess> process_;
};

}  // namespace Qev::mobile::testing
