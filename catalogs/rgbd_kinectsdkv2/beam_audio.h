#pragma once
// The beam audio's staging: sub-frames of float samples cut into output
// buffers of n samples, what does not fit kept (up to 2n) for the next
// buffer, at most one buffer completed per event; and the beam angle in
// degrees as the sensor's single-precision arithmetic gives it.
#include <cstdint>
#include <functional>
#include <vector>

namespace Qev::kinect2 {

// radians x 180 / 3.1415927, in single precision, widened.
double BeamDegrees(float radians);

class CBeamStaging {
public:
    using Lost = std::function<void(std::int32_t samples)>;

    explicit CBeamStaging(std::int32_t n);
    // One sub-frame of k samples; `completed` says whether this event has
    // completed a buffer already and is set when this sub-frame completes
    // one, written into `output` (n samples).
    void Append(const float* samples, std::int32_t k, bool& completed, double* output, const Lost& lost);
    std::int32_t Fill() const { return m_fill; }

private:
    void Stage(const float* samples, std::int32_t k, const Lost& lost);

    std::int32_t m_n;
    std::vector<double> m_staged;  // 2n
    std::int32_t m_fill = 0;
};

}  // namespace Qev::kinect2
