// The console tests' module of misbehaving blocks, catalog "console_test": a
// block that asks for its activation again at once, one whose every
// execution takes longer than its period, one whose execution never
// returns, one whose Init fails, one whose start pass is slow and a writer
// of the number of its executions. Not registered in the build's kernel folder: the tests register it
// in folders of their own.
#include "hosts/console/testing/asks_again.h"
#include "hosts/console/testing/fails_init.h"
#include "hosts/console/testing/never_returns.h"
#include "hosts/console/testing/overruns.h"
#include "hosts/console/testing/slow_start.h"
#include "hosts/console/testing/tick_writer.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev::console_test;

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("console_test")
    .add_language(1033).name("Console tests").description("Blocks that keep an engine busy").registrant();

Qev::author_registrant g_author = Qev::author_registrant("console_test_author")
    .add_language(1033).name("Console tests").description("The console's tests").registrant();

template <class Block>
Qev::block_class_registrant Block_(const char* id, const char* name, const char* description)
{
    return Qev::block_class_registrant(id)
        .add_language(1033).name(name).description(description).library("Console tests").registrant()
        .authors().add("console_test_author").this_class_ref()
        .factory(&Qev::CreateClassInstance<Block>);
}

Qev::block_class_registrant g_asksAgain =
    Block_<CAsksAgain>("asks_again", "Asks again", "Asks for its next activation at once");
Qev::block_class_registrant g_overruns =
    Block_<COverruns>("overruns", "Overruns", "Executes for longer than its period");
Qev::block_class_registrant g_neverReturns =
    Block_<CNeverReturns>("never_returns", "Never returns", "Its execution never returns");
Qev::block_class_registrant g_failsInit =
    Block_<CFailsInit>("fails_init", "Fails Init", "Its Init reports a missing device and fails");
Qev::block_class_registrant g_slowStart =
    Block_<CSlowStart>("slow_start", "Slow start", "Its execution in the start pass takes a while");
Qev::block_class_registrant g_tickWriter =
    Block_<CTickWriter>("tick_writer", "Tick writer", "Appends the number of its execution to its file");

}  // namespace
