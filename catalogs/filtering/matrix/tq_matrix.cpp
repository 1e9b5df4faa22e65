#include "catalogs/filtering/matrix/tq_matrix.h"

#include <cmath>
#include <cstdio>

namespace Qev::filtering {

void CTQMatrixInversionException::FormatDescription(char* buffer, std::size_t size) const noexcept
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", "<MatrixInversion Exception>");
}

CTQMatrix Inverse(const CTQMatrixT<double>& a)
{
    matrix_detail::Require(a.GetRows() == a.GetCols());
    const std::int32_t n = a.GetRows();
    CTQMatrix w(a);
    CTQMatrix r = CTQMatrix::Identity(n);
    // Forward elimination, each column pivoted on its largest magnitude at or
    // below the diagonal (the first of equal magnitudes wins).
    for (std::int32_t k = 0; k < n; ++k) {
        double best = std::fabs(w(k, k));
        std::int32_t pivot = k;
        for (std::int32_t i = k + 1; i < n; ++i)
            if (std::fabs(w(i, k)) > best) {
                best = std::fabs(w(i, k));
                pivot = i;
            }
        if (best == 0.0)
            throw CTQMatrixInversionException(0.0);
        if (pivot != k) {
            w.SwapRows(k, pivot);
            r.SwapRows(k, pivot);
        }
        for (std::int32_t i = k + 1; i < n; ++i) {
            const double f = -(w(i, k) / w(k, k));
            if (f != 0.0) {
                w.AddRowMultiple(i, k, f);
                r.AddRowMultiple(i, k, f);
            }
        }
    }
    // Back substitution.
    for (std::int32_t k = n - 1; k >= 0; --k) {
        if (w(k, k) == 0.0)
            throw CTQMatrixInversionException(0.0);
        const double s = 1.0 / w(k, k);
        if (s != 1.0) {
            w.ScaleRow(k, s);
            r.ScaleRow(k, s);
        }
        for (std::int32_t i = k - 1; i >= 0; --i) {
            const double f = -w(i, k);
            if (f != 0.0) {
                w.AddRowMultiple(i, k, f);
                r.AddRowMultiple(i, k, f);
            }
        }
    }
    return r;
}

}  // namespace Qev::filtering
