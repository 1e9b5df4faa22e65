#pragma once
// The broker library of the module: one count of the blocks that use it,
// shared by every broker block and the component block. The first acquire
// starts the client's thread (where all connections do their I/O and call
// their listeners); the last release lets it end once the last connection is
// gone. Safe when several blocks' hooks acquire or release at once.
#include <memory>

namespace boost::asio {
class io_context;
}

namespace Qev::system::broker {

void AcquireBrokerLibrary();
// A release without an acquire is ignored.
void ReleaseBrokerLibrary();

// The blocks holding the library now.
int BrokerLibraryUseCount();
// How often the library was started and stopped in this process.
struct BrokerLibraryHistory {
    int started = 0;
    int stopped = 0;
};
BrokerLibraryHistory BrokerLibraryStarts();

// The client's thread and its I/O context; it ends when the last holder
// lets go. Null while the library is not acquired.
struct BrokerRuntime;
std::shared_ptr<BrokerRuntime> CurrentBrokerRuntime();
boost::asio::io_context& RuntimeContext(BrokerRuntime& runtime);
// True on the client's thread.
bool OnRuntimeThread(const BrokerRuntime& runtime);

}  // namespace Qev::system::broker
