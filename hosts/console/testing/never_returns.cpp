#include "hosts/console/testing/never_returns.h"

#include <chrono>
#include <thread>

namespace Qev::console_test {

bool CNeverReturns::OnExecute()
{
    FireBang();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace Qev::console_test
