#include "catalogs/gesture/library/position_potential_polynomial.h"

#include <algorithm>
#include <cmath>

namespace KRLibs {

CKR2DPositionDependingPotentialPolynomial::CKR2DPositionDependingPotentialPolynomial(int rows, int columns, double n,
                                                                                     double k,
                                                                                     const double* initialPotential)
    : CKR2DPositionDependingPotential(rows, columns, initialPotential), m_n(n), m_k(k)
{
}

void CKR2DPositionDependingPotentialPolynomial::ApplyField(int a, int b, bool add)
{
    // The settings in locals, as in the Gaussian field; rows and columns
    // walked instead of divided out of the index.
    if (m_columns <= 0)
        return;
    const double n = m_n, exponent = m_k / m_n;
    const std::size_t rows = m_potential.size() / m_columns, columns = m_columns;
    double* field = m_potential.data();
    for (std::size_t i = 0; i < rows; ++i) {
        const double di = std::abs(static_cast<double>(i) - a);
        const double powI = std::pow(di, n);
        double* row = field + i * columns;
        for (std::size_t j = 0; j < columns; ++j) {
            double value = 1.0;
            if (i != static_cast<std::size_t>(a) || j != static_cast<std::size_t>(b)) {
                const double dj = std::abs(static_cast<double>(j) - b);
                value = 1.0 / std::pow(powI + std::pow(dj, n), exponent);
            }
            row[j] = add ? row[j] + value : value;
        }
    }
}

void CKR2DPositionDependingPotentialPolynomial::Compute2DPotential(const int* cells, int count)
{
    CKR2DPositionDependingPotential::Compute2DPotential(cells, count);
    CheckListedCells(cells, count);
    SumFields(cells, count);
}

void CKR2DPositionDependingPotentialPolynomial::Compute2DPotential(int i, int j)
{
    CKR2DPositionDependingPotential::Compute2DPotential(i, j);
    ApplyField(i, j, false);
}

}  // namespace KRLibs
