#pragma once
// The packed SMPTE integer of the real-time stream (bit 0 the lowest): hours
// in bits 0-4, minutes 5-10, seconds 11-16, frame 17-21, subframe 22-30, and
// the valid bit 31; and the two blocks that turn it into a kernel time and
// back, so that a timecode can travel through channels of integers.
//
// QualisysSmpteDecoder ("qualisys_smpte_decoder"):
//   input  input (int; activates), output output (time)
// QualisysSmpteEncoder ("qualisys_smpte_encoder"):
//   input  input (time; activates), output output (int)
// Parameters of both (frame_rate.h): frame_rate (PAL), custom_frame_rate
// (25), subframe_sampling_rate (100).
//
// A time is (H x 3600 + M x 60 + S) seconds + F frames + SF subframes, a frame
// and a subframe as long as the parameters make them. The decoder ignores the
// valid bit and outputs nothing for 0; the encoder keeps the low bits of each
// field (33 hours: 1) and sets the valid bit. A sampling rate the encoder
// cannot divide by (below 1, or above 10,000,000 in a patch stored without
// the bound) fails the execution, as one below 1 does in the decoder: "Invalid
// sampling rate %d: must be greater than or equal to 0\n" (the text as stored
// patches and their users know it).
#include <cstdint>

#include "catalogs/varlo/timecode/frame_rate.h"

namespace Qev {

namespace varlo {

// The time of a packed value: frameLength and subframeLength in ticks. The
// sum wraps in 64 bits (with a frame of the infinite time, a non-zero frame
// field gives no meaningful time).
TIME DecodePackedSmpte(std::uint32_t packed, TIME frameLength, TIME subframeLength);
// The packed value of a time; subframeLength must be above 0. A frame length
// of 0 (a custom rate above 10^7) counts no frames.
std::uint32_t EncodePackedSmpte(TIME time, TIME frameLength, TIME subframeLength);

// What the two blocks share: their pins' binding and their parameters.
class CPackedSmpteBlock : public CTimecodeBlock {
public:
    explicit CPackedSmpteBlock(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    virtual void DeclarePins() = 0;
};

}  // namespace varlo

class CQualisysSMPTEDecoder final : public varlo::CPackedSmpteBlock {
public:
    using CPackedSmpteBlock::CPackedSmpteBlock;

protected:
    void DeclarePins() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_input = nullptr;
    ITime* m_output = nullptr;
};

class CQualisysSMPTEEncoder final : public varlo::CPackedSmpteBlock {
public:
    using CPackedSmpteBlock::CPackedSmpteBlock;

protected:
    void DeclarePins() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ITime* m_input = nullptr;
    IInt* m_output = nullptr;
};

}  // namespace Qev
