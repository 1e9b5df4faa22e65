#include "catalogs/filtering/signal/linear_kalman_step.h"

#include <cmath>
#include <utility>

namespace Qev::filtering {

KalmanStepResult LinearKalmanStep(const KalmanModel& model, const CTQVector& x, const CTQMatrix& P,
                                  const CTQVector& z, const CTQVector* u)
{
    const CTQMatrix& A = model.A;
    const CTQMatrix& H = model.H;
    CTQVector xp = A * x;
    if (u) {
        if (!model.B)
            throw CTQMathException();
        xp += *model.B * *u;
    }
    CTQVector zp = H * xp;
    CTQVector y = z - zp;
    const CTQMatrix Ht = Transpose(H);
    const CTQMatrix Pp = (A * P) * Transpose(A) + model.Q;
    const CTQMatrix S = (H * Pp) * Ht + model.R;
    const CTQMatrix inverse = Inverse(S);
    CTQMatrix K = (Pp * Ht) * inverse;
    const CTQMatrix identity = CTQMatrix::Identity(Pp.GetRows());
    CTQMatrix corrected = (identity - K * H) * Pp;
    CTQVector state = xp + K * y;
    return {std::move(state), std::move(corrected), std::move(K), std::move(zp), std::move(y)};
}

bool AllFinite(const double* values, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace Qev::filtering
