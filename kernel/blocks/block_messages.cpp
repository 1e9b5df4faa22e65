#include "kernel/blocks/block_messages.h"

#include <iterator>

#include "qev/types.h"

namespace Qev::block_messages {

namespace {

constexpr std::uint16_t kEnglish = LANGUAGE_ENGLISH;

#define QEV_CONTINUOUS_TEXT \
    "Specifies wether the output is always generated (true) or only when the value changes (false)"

// Sorted by id.
constexpr tqc::StringTableEntry kEntries[] = {
    {1045, kEnglish, "Continuous output"},
    {1046, kEnglish, QEV_CONTINUOUS_TEXT},
    {1047, kEnglish, "Continuous output"},
    {1048, kEnglish, QEV_CONTINUOUS_TEXT},
    {1054, kEnglish,
     "Init method invoked for a block stub (kernel object). The block cannot this run as the stub is simply a "
     "placeholder for the original block.\n"},
    {1055, kEnglish,
     "Execute method invoked for a block stub (kernel object). The block cannot this run as the stub is simply a "
     "placeholder for the original block.\n"},
    {1056, kEnglish,
     "OnChangingParameter method invoked for a block stub (kernel object). The parameter will be allowed to change; "
     "however, the correctness of the new signature cannot be confirmed.\n"},
    {1057, kEnglish, "BlockPlaceHolder"},
    {1058, kEnglish, "Replaces one block that, for any reason, could not be instantiated.\n"},
    {1059, kEnglish, "DataStructures"},
    {1060, kEnglish, "BangGenerator"},
    {1061, kEnglish, "Bang generator (kernel catalog)"},
    {1106, kEnglish, "Matrix"},
    {1107, kEnglish, "Matrix"},
    {1109, kEnglish, "Matrix"},
    {1125, kEnglish, "Matrix"},
    {1126, kEnglish, "Matrix"},
    {1131, kEnglish, "Matrix"},
    {1133, kEnglish, "Continuous output"},
    {1134, kEnglish, "Continuous output"},
    {1135, kEnglish, "Continuous output"},
    {1136, kEnglish, "Continuous output"},
    {1266, kEnglish, QEV_CONTINUOUS_TEXT},
    {1267, kEnglish, "Continuous output"},
    {1554, kEnglish, "Continuous output"},
    {1558, kEnglish,
     "If true, the block is activated event when the selector parameter changes value, even if the input is not "
     "changed."},
    {1679, kEnglish, "Continuous output"},
    {1683, kEnglish, QEV_CONTINUOUS_TEXT},
    {6019, kEnglish, "Value"},
    {6020, kEnglish, "Value"},
    {6021, kEnglish, "Value"},
    {6022, kEnglish, "Value"},
    {6023, kEnglish, "Value"},
    {6024, kEnglish, "Value"},
    {6025, kEnglish, "Value"},
    {6026, kEnglish, "Value"},
    {6031, kEnglish, "BangGenerator"},
    {6032, kEnglish, "Bang generator"},
    {6033, kEnglish, "FlowAndControlStructures"},
    {6034, kEnglish, "Bang"},
    {6035, kEnglish, "Bang"},
    {6036, kEnglish, "Failed to inititialize the output bang datatype instance.\n\"%s\".\n"},
    {6059, kEnglish, "Patch start"},
    {6060, kEnglish, "Generates a bang when the patch starts."},
    {6061, kEnglish, "KeyPress"},
    {6062, kEnglish, "Generates a bang when a key is pressed in the main Qevra application."},
    {6063, kEnglish, "System KeyPress"},
    {6064, kEnglish, "Generates a bang when a key is pressed even outside the main Qevra application."},
    {6065, kEnglish, "Periodic"},
    {6066, kEnglish, "Generates a bang periodically."},
    {6067, kEnglish, "Absolute time"},
    {6068, kEnglish, "Generates a bang at a specified absolute time."},
    {6069, kEnglish, "Period"},
    {6070, kEnglish, "Period is expressed in 100nanoseconds unit (i.e., 10milliseconds must be specified as 100000)"},
    {6071, kEnglish, "Phase"},
    {6072, kEnglish, "Phase"},
    {6076, kEnglish, "Failed to install a keyboard hook."},
    {6077, kEnglish, "Specifies the keyboard code generating the event. It is ignored if KeyPress is set to false."},
    {6078, kEnglish, "Key"},
    {6079, kEnglish, "Generates a bang when a key is released in the main Qevra application."},
    {6080, kEnglish, "KeyRelease"},
    {6084, kEnglish, "Generates a bang when a key is released even outside the main Qevra application."},
    {6085, kEnglish, "System KeyRelease"},
    {6086, kEnglish, "Specifies the keyboard code generating the event. It is ignored if SystemKeyPress is set to false."},
    {6087, kEnglish, "SystemKey"},
    {6095, kEnglish, "Absolute time"},
    {6096, kEnglish, "AbsoluteTime"},
    {6105, kEnglish, "Value"},
    {6106, kEnglish, "Value"},
    {6107, kEnglish, "Value"},
    {6108, kEnglish, "Value"},
    {6120, kEnglish, "Initialization of the ExtractTime block failed. The following exception was encountered: %s"},
    {6197, kEnglish, "Value"},
    {6198, kEnglish, "Value"},
    {6199, kEnglish, "Value"},
    {6200, kEnglish, "Value"},
    {6201, kEnglish, "Value"},
    {6202, kEnglish, "Value"},
    {6203, kEnglish, "A block which enables communication between the container patch and the contained subpatch"},
    {6204, kEnglish, "Value"},
    {6211, kEnglish, "Input Value"},
    {6212, kEnglish, "Input value of the constant."},
    {6213, kEnglish, "Continuous output"},
    {6214, kEnglish, QEV_CONTINUOUS_TEXT},
    {6215, kEnglish, "Output Value"},
    {6216, kEnglish, "Output Value of the constant."},
    {6221, kEnglish, "Input Value"},
    {6222, kEnglish, "Input value of the constant."},
    {6223, kEnglish, "Continuous output"},
    {6224, kEnglish, QEV_CONTINUOUS_TEXT},
    {6225, kEnglish, "Output Value"},
    {6226, kEnglish, "Output Value of the constant."},
};

#undef QEV_CONTINUOUS_TEXT

}  // namespace

const tqc::StringTableEntry* Entries(std::size_t& count) noexcept
{
    count = std::size(kEntries);
    return kEntries;
}

const char* Lookup(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kEntries, id, language); }

}  // namespace Qev::block_messages
