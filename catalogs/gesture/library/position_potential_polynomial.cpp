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
    const std::size_t own = static_cast<std::size_t>(a) * m_columns + b;
    for (std::size_t p = 0; p < m_potential.size(); ++p) {
        double value = 1.0;
        if (p != own) {
            const double di = std::abs(static_cast<double>(p / m_columns) - a);
            const double dj = std::abs(static_cast<double>(p % m_columns) - b);
            value = 1.0 / std::pow(std::pow(di, m_n) + std::pow(dj, m_n), m_k / m_n);
        }
        m_potential[p] = add ? m_potential[p] + value : value;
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
