#pragma once
// The kernel's remote-control server: it serves the kernel services interface
// and one patch control channel per connected patch over the wire layer, and
// publishes each connected patch's notifications under the decimal text of the
// patch's instance id.
//
// It serves only when the kernel property "rcf_server" is true. Without an
// access key (the file named by "rcf_server_key_file") it listens on the
// loopback interface only; a non-loopback interface without a key keeps it shut.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qev {

class IKernel;

namespace remote {

// The server settings as the kernel properties give them.
struct RemoteServerSettings {
    bool enabled = false;
    std::string interfaceAddress;  // empty: loopback without a key, all interfaces with one
    std::int32_t port = 7834;
    std::int32_t maxMessageSize = 1048576;
    std::string patchesFolder;
    std::string keyFile;
    // Folders (separated by ':') that remotely set file and folder names must
    // stay in; empty: the patches folder and the folders that a connected
    // patch's own file and folder names name when it is connected.
    std::string allowedFolders;
    // Patterns (separated by ';') of the URLs, devices and hosts beyond those
    // folders that remote clients may name; empty: none.
    std::string allowedNames;
    // Seconds: a connection that asks nothing is closed after the first (0:
    // never), one whose request does not arrive whole after the second.
    std::int32_t idleTimeout = 60;
    std::int32_t requestTimeout = 5;
    // Seconds that a running instance the server opened for clients goes on
    // with no client connected, unless one asked it to outlive them.
    std::int32_t orphanGrace = 30;
    // The most instances open for clients at once.
    std::int32_t maxInstances = 16;
};

RemoteServerSettings ReadRemoteServerSettings(IKernel& kernel, const std::string& resolvedPatchesFolder);

class RemoteControlServer {
public:
    explicit RemoteControlServer(IKernel& kernel);
    ~RemoteControlServer();
    RemoteControlServer(const RemoteControlServer&) = delete;
    RemoteControlServer& operator=(const RemoteControlServer&) = delete;

    // Starts serving with the settings; a server that cannot start logs why
    // and stays stopped. Returns whether it serves.
    bool Start(const RemoteServerSettings& settings);
    // Why the last Start of an enabled server did not serve (empty: it
    // serves, or it was not enabled).
    const std::string& StartFailure() const { return m_startFailure; }
    void Stop();
    // The port it listens on (0 when stopped).
    std::uint16_t Port() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    std::string m_startFailure;
};

}  // namespace remote
}  // namespace Qev
