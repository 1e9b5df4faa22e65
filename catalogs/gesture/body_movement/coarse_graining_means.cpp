#include "catalogs/gesture/body_movement/coarse_graining_means.h"

#include "common/primitives/stats.h"

namespace Qev::gesture {

int CoarseGrainedLength(int samples, int factor)
{
    if (factor == 0)
        return 0;
    return static_cast<int>(static_cast<double>(samples) / static_cast<double>(factor));
}

void CoarseGrain(const double* in, int samples, int factor, double* out)
{
    const int length = CoarseGrainedLength(samples, factor);
    for (int k = 0; k < length; ++k) {
        double mean = 0.0;
        prim::vmean<double>(in + static_cast<long>(k) * factor, factor, &mean);
        out[k] = mean;
    }
}

}  // namespace Qev::gesture
