#include "catalogs/system/network/broker/broker_library.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <mutex>
#include <optional>
#include <thread>

#include "common/threads/threads.h"

namespace Qev::system::broker {

struct BrokerRuntime {
    BrokerRuntime()
        : context(std::make_unique<boost::asio::io_context>(1)),
          work(boost::asio::make_work_guard(*context)),
          thread([this] {
              tqc::SetThreadName("BrokerClient");
              context->run();
          })
    {
    }
    BrokerRuntime(const BrokerRuntime&) = delete;
    BrokerRuntime& operator=(const BrokerRuntime&) = delete;
    ~BrokerRuntime()
    {
        // The thread ends once the connections' last handlers ran.
        work.reset();
        if (thread.get_id() == std::this_thread::get_id()) {
            // Dropped by a handler of its own thread (a listener that closed
            // its own connection): the context must outlive that handler.
            thread.detach();
            static_cast<void>(context.release());
            return;
        }
        thread.join();
    }

    std::unique_ptr<boost::asio::io_context> context;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;
};

namespace {

struct Library {
    std::mutex mutex;
    int count = 0;
    BrokerLibraryHistory history;
    std::shared_ptr<BrokerRuntime> runtime;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

}  // namespace

void AcquireBrokerLibrary()
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (library.count == 0) {
        library.runtime = std::make_shared<BrokerRuntime>();
        ++library.history.started;
    }
    ++library.count;
}

void ReleaseBrokerLibrary()
{
    Library& library = TheLibrary();
    std::shared_ptr<BrokerRuntime> ending;
    {
        std::lock_guard lock(library.mutex);
        if (library.count == 0) return;
        if (library.count == 1) {
            ending = std::move(library.runtime);
            ++library.history.stopped;
        }
        --library.count;
    }
    // Joined outside the lock: another block may acquire meanwhile.
}

int BrokerLibraryUseCount()
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    return library.count;
}

BrokerLibraryHistory BrokerLibraryStarts()
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    return library.history;
}

std::shared_ptr<BrokerRuntime> CurrentBrokerRuntime()
{
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    return library.runtime;
}

boost::asio::io_context& RuntimeContext(BrokerRuntime& runtime) { return *runtime.context; }

bool OnRuntimeThread(const BrokerRuntime& runtime) { return runtime.thread.get_id() == std::this_thread::get_id(); }

}  // namespace Qev::system::broker
