#pragma once
// What the tests against the real broker share: its address from the
// environment (a case skips without it in a plain run, and fails when the run
// required the broker), a case holding the broker library like a block
// between Init and Done, names of their own per case, bounded waits, and a
// broker of the test's own (scripts/broker.sh, path in QEV_BROKER_SCRIPT)
// that a case stops and starts again on the same ports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/broker/broker_library.h"
#include "common/files/programs.h"

namespace Qev::system::broker::testing {

inline std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

inline int PortOf(const std::string& uri) { return std::stoi(uri.substr(uri.rfind(':') + 1)); }

// A destination of this process and case alone (several runs may share the broker).
inline std::string Unique(const std::string& name)
{
    static int serial = 0;
    return name + " " + std::to_string(::getpid()) + " " + std::to_string(++serial);
}

// The messages that hold the text.
inline int CountHolding(const std::vector<std::string>& messages, const std::string& part)
{
    int count = 0;
    for (const std::string& message : messages) count += message.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Waits with a bound (30 s) for the condition; its last answer.
inline bool Within30s(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}


// Each case holds the broker library, like a block between Init and Done.
class RealBrokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uri_ = Variable("QEV_BROKER_URI");
        if (uri_.empty()) {
            if (!Variable("QEV_SERVICES_REQUIRED").empty()) FAIL() << "QEV_BROKER_URI is not set: the broker did not start";
            GTEST_SKIP() << "no broker: QEV_BROKER_URI is not set (eval \"$(scripts/broker.sh start)\", or scripts/test.sh)";
        }
        AcquireBrokerLibrary();
        acquired_ = true;
    }
    void TearDown() override
    {
        if (acquired_) ReleaseBrokerLibrary();
    }

    std::string uri_;
    bool acquired_ = false;
};

#ifdef QEV_BROKER_SCRIPT
// A broker of the test's own, in a folder of its own.
class OwnBroker {
public:
    OwnBroker() : folder_("/tmp/qev_own_broker_" + std::to_string(::getpid()))
    {
        const std::string output = Run("start");
        const auto at = output.find("QEV_BROKER_URI=");
        if (at != std::string::npos) uri_ = output.substr(at + 15, output.find(' ', at) - at - 15);
    }
    ~OwnBroker() { Run("stop"); }
    OwnBroker(const OwnBroker&) = delete;
    OwnBroker& operator=(const OwnBroker&) = delete;
    // Empty when the script did not start it.
    const std::string& Uri() const { return uri_; }
    void Down() { Run("down"); }
    void Up() { Run("up"); }

private:
    std::string Run(const char* command)
    {
        tqc::ProgramOptions quiet;
        quiet.err = tqc::ProgramStream::kDiscard;
        return tqc::RunProgramForOutput({QEV_BROKER_SCRIPT, command, folder_}, quiet).output;
    }
    std::string folder_;
    std::string uri_;
};
#endif

}  // namespace Qev::system::broker::testing
