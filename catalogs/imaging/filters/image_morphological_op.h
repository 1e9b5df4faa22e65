#pragma once
// Morphological Operation ("image-morphological-op"): erosion, dilation,
// opening, closing, morphological gradient, top hat or black hat of a
// one-channel 8-bit or float image, in place, each repeated "iteractions"
// times. The elementary steps are the image datatype's erosion and dilation
// with the 3 x 3 cross, which leave the outer ring of the region of interest
// as it was. The compound operators keep a work image of their own.
//
// Input:      input_video_stream (base image, BW, 8 bits unsigned or float)
// Output:     output_video_stream (the input, in place)
// Parameters: op-type (0 Erode, 1 Dilate, 2 Open, 3 Close, 4 Gradient,
//             5 Top Hat, 6 Black Hat; 0), iteractions (1, from 0 to the
//             limit of repetitions in one activation, sdk/block_limits.h); both
//             may change while the patch runs, a new operator taking effect
//             at the next execution
//
// With 0 iterations the first four leave the image unchanged and the last
// three give an all-zero image. A stop of the engine ends the iterations in
// progress (the image is left as far as they got).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// One operator applied n times to an image in place.
class CImageMorphologicalOpStrategy {
public:
    explicit CImageMorphologicalOpStrategy(IKernelServices* services) : m_services(services) {}
    virtual ~CImageMorphologicalOpStrategy() = default;
    CImageMorphologicalOpStrategy(const CImageMorphologicalOpStrategy&) = delete;
    CImageMorphologicalOpStrategy& operator=(const CImageMorphologicalOpStrategy&) = delete;

    virtual void Apply(IImage& image, std::int32_t count) = 0;

    // The strategy of an op-type value; none for a value outside 0 to 6.
    static std::unique_ptr<CImageMorphologicalOpStrategy> Create(std::int32_t opType, IKernelServices* services);

    // Asked before every iteration: true ends them (a stop of the engine).
    void SetStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }

protected:
    IKernelServices* Services() const { return m_services; }
    // Whether the iteration may go on.
    bool Going() const { return !m_stopped || !m_stopped(); }

private:
    IKernelServices* m_services;
    std::function<bool()> m_stopped;
};

class CImageMorphologicalOp final : public CImagingBlock {
public:
    enum EOperator : std::int32_t { kErode, kDilate, kOpen, kClose, kGradient, kTopHat, kBlackHat, kOperatorCount };
    static constexpr std::int32_t kDefaultOperator = kErode;
    static constexpr std::int32_t kDefaultIterations = 1;

    explicit CImageMorphologicalOp(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IImage* m_input = nullptr;
    IInt* m_opType = nullptr;
    IInt* m_iterations = nullptr;
    // Made and used by Execute alone; a change of op-type only marks it
    // stale, so that a change posted from another thread never ends the
    // strategy while it runs.
    std::unique_ptr<CImageMorphologicalOpStrategy> m_strategy;
    std::atomic<bool> m_strategyStale{false};
};

}  // namespace Qev
