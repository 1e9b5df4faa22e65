#include "catalogs/gesture/library/position_potential_logarithmic.h"

#include <algorithm>
#include <cmath>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

// The distance kept when no custom one is given.
constexpr double kDefaultMaxDistance = 100.0;

constexpr const char* kBadAmplitude = " -- Provided a negative amplitude. The amplitude must be a positive number.\n";
constexpr const char* kBadA = " -- Provided a negative value for a. a must be in (-1, 1).\n";
constexpr const char* kBadDistance =
    " -- Provided a negative value for the custom maximum distance. It must be a positive number.\n";

}  // namespace

CKR2DPositionDependingPotentialLogarithmic::CKR2DPositionDependingPotentialLogarithmic(
    int rows, int columns, double amplitude, double a, bool useCustomMaxDistance, double customMaxDistance,
    const double* initialPotential)
    : CKR2DPositionDependingPotential(rows, columns, initialPotential),
      m_amplitude(amplitude),
      m_a(a),
      m_useCustomMaxDistance(useCustomMaxDistance),
      m_maxDistance(useCustomMaxDistance ? customMaxDistance : kDefaultMaxDistance)
{
    constexpr const char* kWhere =
        "CKR2DPositionDependingPotentialLogaritmic::CKR2DPositionDependingPotentialLogaritmic";
    if (!(amplitude >= 0))
        throw CKRLogicException("%s%s", kWhere, kBadAmplitude);
    if (!(a > 0))
        throw CKRLogicException("%s%s", kWhere, kBadA);
    if (!(customMaxDistance > 0))
        throw CKRLogicException("%s%s", kWhere, kBadDistance);
}

void CKR2DPositionDependingPotentialLogarithmic::ApplyField(int a, int b, bool add)
{
    double distance = m_maxDistance;
    if (!m_useCustomMaxDistance) {
        const double top = a, left = b, bottom = m_rows - 1.0 - a, right = m_columns - 1.0 - b;
        distance = std::max({std::hypot(top, left), std::hypot(top, right), std::hypot(bottom, right),
                             std::hypot(bottom, left)});
    }
    const double scale = m_amplitude / std::log(m_a * distance + 1.0);
    for (int i = 0; i < m_rows; ++i) {
        const double di = i - static_cast<double>(a);
        double* row = m_potential.data() + static_cast<std::size_t>(i) * m_columns;
        for (int j = 0; j < m_columns; ++j) {
            const double dj = j - static_cast<double>(b);
            const double t = (1.0 / m_a + distance - std::sqrt(dj * dj + di * di)) * m_a;
            const double value = t > 1.0 ? std::log(t) * scale : 0.0;
            row[j] = add ? row[j] + value : value;
        }
    }
}

void CKR2DPositionDependingPotentialLogarithmic::Compute2DPotential(const int* cells, int count)
{
    CKR2DPositionDependingPotential::Compute2DPotential(cells, count);
    SumFields(cells, count);
}

void CKR2DPositionDependingPotentialLogarithmic::Compute2DPotential(int i, int j)
{
    CKR2DPositionDependingPotential::Compute2DPotential(i, j);
    ApplyField(i, j, false);
}

void CKR2DPositionDependingPotentialLogarithmic::SetAmplitude(double value)
{
    if (!(value >= 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialLogaritmic::SetAmplitude%s", kBadAmplitude);
    m_amplitude = value;
}

void CKR2DPositionDependingPotentialLogarithmic::SetA(double value)
{
    if (!(value > 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialLogaritmic::SetA%s", kBadA);
    m_a = value;
}

void CKR2DPositionDependingPotentialLogarithmic::SetCustomMaxDistance(double value)
{
    if (!(value > 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialLogaritmic::SetCustomMaxDistance%s", kBadDistance);
    m_maxDistance = value;
}

}  // namespace KRLibs
