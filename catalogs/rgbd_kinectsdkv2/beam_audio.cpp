#include "catalogs/rgbd_kinectsdkv2/beam_audio.h"

#include <algorithm>

namespace Qev::kinect2 {

double BeamDegrees(float radians)
{
    const float degrees = radians * 180.0f / 3.1415927f;
    return static_cast<double>(degrees);
}

CBeamStaging::CBeamStaging(std::int32_t n) : m_n(std::max(n, 1)), m_staged(static_cast<std::size_t>(2 * m_n)) {}

void CBeamStaging::Stage(const float* samples, std::int32_t k, const Lost& lost)
{
    const std::int32_t capacity = 2 * m_n;
    const std::int32_t taken = std::min(capacity - m_fill, k);
    for (std::int32_t i = 0; i < taken; ++i)
        m_staged[static_cast<std::size_t>(m_fill + i)] = samples[i];
    m_fill += taken;
    if (k > taken)
        lost(k - taken);
}

void CBeamStaging::Append(const float* samples, std::int32_t k, bool& completed, double* output, const Lost& lost)
{
    if (k <= 0)
        return;
    if (m_fill + k < m_n || completed) {
        Stage(samples, k, lost);
        return;
    }
    if (m_fill < m_n) {
        std::copy(m_staged.begin(), m_staged.begin() + m_fill, output);
        const std::int32_t fromNew = m_n - m_fill;
        for (std::int32_t i = 0; i < fromNew; ++i)
            output[m_fill + i] = samples[i];
        m_fill = 0;
        Stage(samples + fromNew, k - fromNew, lost);
    } else {
        // Staged samples enough for a buffer: the first n go out, the rest
        // and the new samples stay in arrival order.
        std::copy(m_staged.begin(), m_staged.begin() + m_n, output);
        std::copy(m_staged.begin() + m_n, m_staged.begin() + m_fill, m_staged.begin());
        m_fill -= m_n;
        Stage(samples, k, lost);
    }
    completed = true;
}

}  // namespace Qev::kinect2
