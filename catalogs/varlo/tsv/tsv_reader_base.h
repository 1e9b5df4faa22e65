#pragma once
// What the two Qualisys TSV readers add to the motion-capture reader
// contract (readers/mocap_reader.h):
//
// Outputs:    output_frame_number (int: the record's Frame field),
//             output_smpte (time: the key of its SMPTE text), after the two
//             sets
// Parameters: use_SMPTE (bool, true): the time map from the SMPTE column
//             rather than the Time column, where the file has both
//
// Every output the readers write carries the record's time (its Time field)
// as media time.
#include <cstdint>

#include "catalogs/varlo/readers/mocap_reader.h"

namespace Qev {

namespace varlo {
inline constexpr const char* kFrameNumberOutput = "output_frame_number";
inline constexpr const char* kSmpteOutput = "output_smpte";
inline constexpr const char* kUseSmpte = "use_SMPTE";
}  // namespace varlo

class CQualisysTsvReaderBase : public CMocapFileReader {
public:
    CQualisysTsvReaderBase(const OBJECT_CREATIONCTX* context, bool frameMode);

protected:
    // The two sets, then the frame number and SMPTE outputs.
    void DeclareTsvOutputs();
    void DeclareUseSmpte();
    // CheckSignature's: the common pins, the two outputs and use_SMPTE.
    void LookUpTsvPins();
    void DoneSignature() override;
    void BindTsvPins();
    void ReleaseTsvPins();

    bool UseSmpte() const { return m_useSmpte && m_useSmpte->GetValue(); }
    void WriteFrameNumber(std::int32_t frame);
    void WriteSmpte(TIME key);
    // The media time of the four outputs.
    void SetMediaTimes(TIME time);

private:
    IBool* m_useSmpte = nullptr;
    IInt* m_frameNumber = nullptr;
    ITime* m_smpte = nullptr;
};

}  // namespace Qev
