// Builds the MIDI example patch through the kernel library and saves it in
// the XML patch format: a note-on message every 10 ms, taken apart into its
// five fields, which a row matrix gathers and writes to a text file beside
// the patch.
//
//   note (MessageGenerator: Period 10 ms, Note On, channel 3, key 60,
//         velocity 100) -> fields (MessageField: All Field)
//   fields (Status Byte, Bite1, Bite2, Channel, Message Field)
//         -> row (1 x 5, By row) -> file ("midi_demo.txt")
//
// The file holds the row [146 60 100 3 1]: status 0x92, the two data bytes,
// the channel and the message type.
// The kernel folder must have QevBase and QevBaseMath registered.
// Usage: qev_make_midi_demo <kernel library> <output file>
#include <array>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSyncPeriod = 1;
constexpr TIME kPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kNoteOn = 1;
constexpr std::int32_t kChannel = 3;
constexpr std::int32_t kKey = 60;
constexpr std::int32_t kVelocity = 100;
constexpr std::int32_t kAllFields = 1;
constexpr std::int32_t kByRow = 0;
constexpr std::array<const char*, 5> kFields = {"Status Byte", "Bite1", "Bite2", "Channel", "Message Field"};

counted_ref<IPatch> BuildMidiDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* note = b.Add(p, "base", "MessageGenerator", "note");
    b.SetInt(p, note, "Sync", kSyncPeriod);
    b.SetTime(p, note, "Period", kPeriod);
    b.SetInt(p, note, "Message Type", kNoteOn);
    b.SetInt(p, note, "Channel", kChannel);
    b.SetInt(p, note, "Byte 1", kKey);
    b.SetInt(p, note, "Byte 2", kVelocity);
    IBlock* fields = b.Add(p, "base", "MessageField", "fields");
    b.SetInt(p, fields, "Choice Field", kAllFields);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", static_cast<std::int32_t>(kFields.size()));
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "midi_demo.txt");

    b.Link(p, note, "Output", fields, "Input");
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const std::string input = (k < 10 ? "input_0" : "input_") + std::to_string(k);
        b.Link(p, fields, kFields[k], row, input.c_str());
    }
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMidiDemo); }
