#pragma once
// A broker connection over "failover:(tcp://host:port[,tcp://host:port...])":
// the first address that answers is connected at once (the first connect
// fails like a plain one when none does); when that connection breaks, a
// thread of the connection's own tries the addresses again in turn, waiting
// kFailoverFirstWaitMs after the first round and twice as long after each
// further one, up to kFailoverLongestWaitMs, until one answers or the
// connection is closed. Its consumers are subscribed again on the new
// connection and its producers send over it; a send while no connection is
// up fails with BrokerError. The failure callback is told each time the
// connection in use breaks, with why (on the client's thread, never after
// Close), while the connection mends itself.
#include <memory>
#include <string>
#include <vector>

#include "catalogs/system/network/broker/broker_client.h"

namespace Qev::system::broker {

inline constexpr const char* kFailoverScheme = "failover:";
inline constexpr int kFailoverFirstWaitMs = 100;
inline constexpr int kFailoverLongestWaitMs = 2000;

// The addresses of "failover:(a,b,...)" (the parentheses may be left out);
// BrokerError when there are none or the form is broken.
std::vector<std::string> ParseFailoverUri(const std::string& uri);

// The first round is given up when `stopped` says so (ConnectToBroker).
std::unique_ptr<IBrokerConnection> ConnectFailover(const std::string& uri, int timeoutMs, const StopCheck& stopped = {},
                                                   FailureListener onBroken = {});

}  // namespace Qev::system::broker
