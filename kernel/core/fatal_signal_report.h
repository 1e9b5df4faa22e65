#pragma once
// The report of a fatal signal (qev/IBlockCalls.h): one line, written with
// async-signal-safe calls only, to standard error and to the kernel log's
// outputs (standard output for the console output, the log file, the folder
// log's current file), naming the signal and the block in hand of the thread
// it came on (block_in_hand.h), with its call and the plug-in's file:
//
//   Fatal signal SIGSEGV (11) in the block "Effect" (FreeFrame,
//   FreeFrame10Effect_crash), call Execute, plug-in "/plugins/crash.so": the
//   program ends.
//
// (on one line). The handler then gives the signal back to what handled it
// before (the system's default: the process ends with the signal, as it
// would have). The kernel log tells the report where its outputs write as
// they are configured; the last configured kernel's outputs are used.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Qev::fatal_signal {

// Installs the handler for this process (once; the kernel library's unload
// gives the signals back to what handled them before).
void Install();

// The kernel log's outputs.
void SetConsoleOutput(bool on);
void SetLogFile(const std::string& path);
void SetFolderLogFile(const std::string& path);

// The line for a signal with that block in hand (the handler's own text,
// without the log's time), into `out` of `size` bytes; its length. Given the
// address of the faulting instruction, a fault in a loaded plug-in's code
// (common/threads/plugin_mappings.h) names that plug-in, on a thread of no
// block call too:
//
//   Fatal signal SIGSEGV (11) in the code of the plug-in "/plugins/t.so",
//   outside the call of any block: the program ends.
std::size_t FormatReport(int signal, char* out, std::size_t size);
std::size_t FormatReport(int signal, std::uintptr_t instruction, char* out, std::size_t size);

}  // namespace Qev::fatal_signal
