#pragma once
// The kernel a project talks to: host and port of its remote-control server.
// Held by the project (its defaults) and by the application (the user's
// values); kernel managers are kept under the connection key "host:port".
//
// XML: <ConnectionParams host="localhost" port="7834"/> as a child of the
// project file's root and of the runtime settings file's root.
#include <juce_events/juce_events.h>

namespace Qev::mobile {

class ConnectionParams : public juce::ChangeBroadcaster {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr int kDefaultPort = 7834;
    static constexpr const char* kElementName = "ConnectionParams";

    // The connection key: host, ':' and the port in decimal ("localhost:7834").
    juce::String toString() const;

    // From the child ConnectionParams of `parent`: false, nothing changed, when
    // there is none; each absent attribute keeps its field. No change message.
    bool readFromXml(const juce::XmlElement& parent);
    // Appends a new child ConnectionParams to `parent`.
    void writeToXml(juce::XmlElement& parent) const;

    juce::String host = kDefaultHost;
    int port = kDefaultPort;
};

// The host as the panel keeps a sheet's: the loopback address is "localhost",
// so that sheets on either name share one manager.
juce::String panelHostOf(const juce::String& host);

}  // namespace Qev::mobile
