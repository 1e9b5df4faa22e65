#pragma once
// MIDI timecode extraction ("extract_midi_timeocde"): collects the eight
// quarter-frame messages (0xF1) of a MIDI Time Code position and, when the
// eighth arrives in forward order, writes the position to the output. Data
// byte 1 of a quarter frame is piece (bits 6-4) and nibble (bits 3-0); pieces
// 0/1 are the frames, 2/3 the seconds, 4/5 the minutes, 6/7 the hours, low
// nibble first; piece 7 carries hours bit 4 and the rate code (bits 2-1). Two
// frames are added for the time the eight pieces take to arrive. Pieces in
// backward order are followed without output; a piece out of order starts
// the sequence again (a Debug message). Other messages are ignored.
//
// Input:  midi (midi)
// Output: timeocde (time, 100-ns ticks)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMIDI.h"

namespace Qev {

class CExtractMidiTimecode final : public base::CBaseBlock {
public:
    explicit CExtractMidiTimecode(const OBJECT_CREATIONCTX* context);

    // Microseconds of a frame by rate code: 24, 25, 30 drop frame, 30.
    static constexpr std::int64_t kFrameMicroseconds[4] = {41666, 40000, 33333, 33333};

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Clear();

    IMIDI* m_input = nullptr;
    ITime* m_output = nullptr;
    std::uint8_t m_fields[4] = {};  // frames, seconds, minutes, hours
    std::uint8_t m_next = 0;
    std::uint8_t m_nextBackward = 7;
    std::uint8_t m_rate = 0;
};

}  // namespace Qev
