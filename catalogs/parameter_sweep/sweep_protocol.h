#pragma once
// What a sweep child reports to the program that started it, one line at a
// time on the report pipe:
//
//   N <count>                     the number of cases of the class
//   B <case>\t<label>             a case begins
//   I <case>\t<key>=<value>       a detail of the case (what the table tests read);
//                                 case -1: of the class (the classes its inputs were given,
//                                 or "unmet=<why>": a need of the class that could not be given)
//   F <case>\t<text>              a fault of the case
//   E <case>\t<outcome>           the case has ended
//   D                             every case has ended and the kernel is down
//
// A child that dies or stops answering between B and E leaves its fault to
// the parent, which starts a new child from the next case.
#include <cstdint>
#include <string>

namespace Qev::sweep {

// The command-line modes of the sweep program (sweep_main.cpp).
inline constexpr const char* kClassMode = "--sweep-class";        // <catalog> <class>
inline constexpr const char* kListModuleMode = "--sweep-list-module";  // <module path>
inline constexpr const char* kListKernelMode = "--sweep-list-kernel";  // every catalog's classes
inline constexpr const char* kListLossesMode = "--sweep-list-losses";  // those the walk of losses takes from
inline constexpr const char* kListFilesMode = "--sweep-list-files";    // the file parameters of every class

// The file descriptor of the report pipe in a child.
inline constexpr int kReportDescriptor = 3;

// Detail keys of I lines.
inline constexpr const char* kAcceptedKey = "accepted";    // 1 when the block took the value set
inline constexpr const char* kLoadedKey = "loaded";        // 1 when the patch file loaded
inline constexpr const char* kStoredValueKey = "stored";   // the value the loaded block holds
inline constexpr const char* kInitKey = "init";            // 1 when Init succeeded
inline constexpr const char* kMessageKey = "message";      // a message of the block or the load
inline constexpr const char* kDebugKey = "debug";          // any message, of a case with a fault
inline constexpr const char* kSecondsKey = "seconds";      // the case's time
inline constexpr const char* kExecutedKey = "executed";    // the Executes called (0: Execute not reached)
inline constexpr const char* kRunTimeSetKey = "runtime";   // 1 when the case set its value while the block ran
inline constexpr const char* kContentKey = "content";     // 1 for a case of a file of hostile contents
inline constexpr const char* kFifoWhileRunningKey = "fifo";  // 1: a FIFO set as a file name while the block runs
inline constexpr const char* kSetSecondsKey = "set-seconds";  // the time the set while running took
inline constexpr const char* kDefaultsKey = "defaults";  // the number defaults held to their bounds (case 0)
inline constexpr const char* kUnmetKey = "unmet";        // of the class: what it needs that could not be given
// The walk of losses: what the block made of the loss after the start:
// "told" (an error of the block named it), "silent" (a fault), "nothing
// written after", "held" or "read before" (nothing it needs went away),
// "not reached" (it never ran to the loss), "unmet" (nothing to give it).
inline constexpr const char* kLossKey = "loss";

}  // namespace Qev::sweep
