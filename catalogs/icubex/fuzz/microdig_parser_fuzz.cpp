// Feeds arbitrary bytes, as a device would send them, to the microDig parser:
// the first two bytes choose the channel table (enabled and high-resolution
// masks), the rest is the stream. Checks beside memory safety: the byte ring
// never holds more than its size and is empty after each message end, every
// frame stored holds 0 in the channels that are off and values within range at
// high resolution (8 x 255 + 63 at most; 255 at low), and no frame is stored unless it ends
// a message; and the same stream pushed a message at a time (as the block's
// reader pushes it, whole data messages decoded where they lie) gives the
// same frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "catalogs/icubex/microdig_protocol.h"

namespace {

struct Quiet final : Qev::icubex::MessageListener {
    void OnStatus(std::uint8_t) override {}
    void OnBattery(std::uint8_t) override {}
    void OnResetAck() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Qev::icubex;
    if (size < 2)
        return 0;
    const ChannelTable table = ChannelTable::Unpacked(static_cast<std::uint16_t>(data[0] | (data[1] << 8)));
    static FrameRing frames;
    frames.Discard();
    MicroDigParser parser;
    parser.SetChannels(table);
    parser.SetFrameBudget(table.CountFrameBytes());
    Quiet quiet;
    for (std::size_t i = 2; i < size; ++i) {
        const std::size_t before = frames.Available();
        const bool ended = parser.Push(data[i], frames, quiet);
        if (parser.Waiting() > MicroDigParser::kRingSize)
            std::abort();
        if (ended && parser.Waiting() != 0)
            std::abort();
        if (!ended && frames.Available() != before)
            std::abort();
        Frame frame;
        while (frames.Take(&frame, 1))
            for (int c = 0; c < kChannelCount; ++c) {
                if (!table.enabled[c] && frame.values[c] != 0)
                    std::abort();
                if (frame.values[c] >= (table.high[c] ? 8 * 255 + (255 >> 2) + 1 : 256))
                    std::abort();
            }
    }
    // Again, a message at a time, against a byte at a time.
    static FrameRing bytewise;
    static FrameRing messagewise;
    bytewise.DropWaiting();
    messagewise.DropWaiting();
    MicroDigParser one;
    MicroDigParser whole;
    for (MicroDigParser* p : {&one, &whole}) {
        p->SetChannels(table);
        p->SetFrameBudget(table.CountFrameBytes());
    }
    for (std::size_t i = 2; i < size; ++i)
        one.Push(data[i], bytewise, quiet);
    for (std::size_t i = 2; i < size;)
        i += whole.PushMessage(data + i, size - i, messagewise, quiet);
    Frame a;
    Frame b;
    while (bytewise.Take(&a, 1)) {
        if (!messagewise.Take(&b, 1) || a.values != b.values)
            std::abort();
    }
    if (messagewise.Available() != 0 || one.Waiting() != whole.Waiting())
        std::abort();
    return 0;
}
