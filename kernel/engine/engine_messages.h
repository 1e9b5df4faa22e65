#pragma once
// The texts of the execution engine in one place: the numbers of the kernel
// string-table texts it reports or throws, with the entries they contribute to
// the kernel's string table, and the texts that have no number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/string_table.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::engine_messages {

enum : int {
    kInvalidHandle = 327,
    kNotInitialized = 353,
    kWaitFailed = 361,
    kSetEventFailed = 362,
    kPatchContainsLoops = 1411,
    kRequiredInputMissing = 1445,
    kDifferentInitInfo = 6100,
};

// The text of the number: the kernel string table's when the module has it (in
// the module's language), else the English text of these entries.
std::string Text(int id);
// A logic exception with that text.
CLogicExceptionImpl Exception(int id);

// The texts of the kernel string table (English) that the engine uses, sorted
// by id, for the kernel module's lookup to search.
const tqc::StringTableEntry* Entries(std::size_t& count) noexcept;

// A lookup over these entries alone.
const char* Lookup(unsigned id, std::uint16_t language);

// Texts without a number.
inline constexpr const char* kInitializing = "Initializing patch \"%1%\" at runlevel %2%\n";
inline constexpr const char* kChecking = "Checking patch \"%1%\"\n";
inline constexpr const char* kStarting = "Starting patch \"%1%\"\n";
inline constexpr const char* kStopping = "Stopping patch \"%1%\"\n";
inline constexpr const char* kDeinitializing = "Deinitializing patch \"%1%\"\n";
inline constexpr const char* kUnknownPatch = "(unknown)";
inline constexpr const char* kInitializeError = "Error initializing engine:\n%s";
inline constexpr const char* kAlreadyInitialized = "Engine has already been initialized.\n";
inline constexpr const char* kNullPatch = "Null pointer to patch.\n";
inline constexpr const char* kNullClock = "Null pointer to clock.\n";
inline constexpr const char* kNullKernel = "Null pointer to kernel.\n";
inline constexpr const char* kExcludedBlocks = "The following blocks are excluded from execution:\n";
inline constexpr const char* kExcludedBlock = "%1% (%2%, %3%)\n";
// Why a block is excluded: the block as "label" (catalog, class), then the
// input and the block that feeds it.
inline constexpr const char* kExcludedUnfed = "The block %1% is excluded from execution: its required input \"%2%\" is not linked.\n";
inline constexpr const char* kExcludedFed =
    "The block %1% is excluded from execution: its required input \"%2%\" is fed by the excluded block \"%3%\".\n";
inline constexpr const char* kExcludedPlaceholder =
    "The block %1% is excluded from execution: it stands in for a block whose class could not be made.\n";
inline constexpr const char* kEveryEndExcluded =
    "Nothing of the patch runs to its end: every block that ends it is excluded from execution (%1%).\n";
inline constexpr const char* kInputConverters = "\nThe following datatype converters are used in the patch:\n";
inline constexpr const char* kParameterConverters =
    "\nThe following datatype converters are used in the patch to connect output pins to parameter pins:\n";
inline constexpr const char* kConverterSource = "From block '%s' ";
inline constexpr const char* kConverterTarget = "to block '%s':\n";
inline constexpr const char* kConverterLine = "\t(%1%, %2%) [%3%]\n";
inline constexpr const char* kIllFormed =
    "The block is ill-formed, as the outputs are not correctly initialized. The block will never be activated\n";
inline constexpr const char* kNoConversion = "Cannot find conversion -- exception to be removed!!!";
inline constexpr const char* kEventsNotCreated = "CEventMonitor::Init - failed to create events";
inline constexpr const char* kDeviceNotFound = "Device (%s, %s) not found";
inline constexpr const char* kCannotOpenOutput = "Cannot open output file %1%";

// The format ("%s" or "%1%", "%2%", ...) filled with the arguments, which are
// taken as they stand.
std::string Fill(const char* format, const std::string& first);
std::string Fill(const char* format, const std::string& first, const std::string& second);
std::string Fill(const char* format, const std::string& first, const std::string& second, const std::string& third);

}  // namespace Qev::engine_messages
