#pragma once
// The hosts that run FreeFrame plug-ins on the processor, over 8-bit BGR
// (24-bit frames, or RGB565 copies for a plug-in that takes 16-bit frames
// only) and BGRA (32-bit frames) images, whose buffers are the frames (packed
// copies of their rows when the rows are padded: a frame's rows have none).
//
// Effect (a class "FreeFrame10Effect_<file>"):
//   Inputs:    input1 ... inputN (base image, required, each activating; N the
//              plug-in's minimum number of input frames)
//   Output:    output (base image; in place of input1 unless the plug-in
//              prefers frame copy, then a new image of input1's format)
//   Parameter: the plug-in's (host_base.h), then parameterDisablePlugin
//              (bool, false): passes input1 on untouched (copied into the
//              output in frame-copy mode)
//
// Source (a class "FreeFrame10Source_<file>"), not activated by its inputs:
//   Inputs:    input1 ... inputN (base image, not required, not read)
//   Output:    output (base image of the size, BGR or BGRA)
//   Parameter: the plug-in's, then size (352 x 288), has_alpha (false) and
//              parameterImageOrientation (false: top row first), all at
//              design time, and with inputs parameterSourceParams (trigger,
//              not read)
#include <cstdint>

#include "catalogs/freeframe/host_base.h"

namespace Qev::freeframe {

// The output of an effect without inputs in frame-copy mode.
inline constexpr std::int32_t kInputlessOutputWidth = 372;
inline constexpr std::int32_t kInputlessOutputHeight = 288;

class CFreeFrameCPUEffectHost final : public CFreeFrameHostBase {
public:
    explicit CFreeFrameCPUEffectHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool InitFormats();
    void ProcessByCopy();
    void ProcessInPlace();
    // Whether every image still has the size and model fixed at Init.
    bool FormatsAsInitialised() const;

    const bool m_frameCopy;
    const std::int32_t m_inputCount;
    IBool* m_disable = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_colorModel = 0;
};

class CFreeFrameCPUSourceHost final : public CFreeFrameSourceHostBase {
public:
    explicit CFreeFrameCPUSourceHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    const bool m_frameCopy;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_colorModel = 0;
};

}  // namespace Qev::freeframe
