#include "catalogs/gesture/library/quantizer_2d.h"

#include <algorithm>
#include <cmath>

#include "common/graphics/truncation.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kNoIntervals = " -- A negative or null number of intervals has been provided.\n";

void CheckIntervals(int n, const char* operation)
{
    if (n <= 0)
        throw CKRLogicException("CKR2DQuantizer::%s%s", operation, kNoIntervals);
}

// An index clipped into [0, n - 1]; true when that changed it.
bool Clip(int& index, int n)
{
    const int clipped = std::clamp(index, 0, n - 1);
    const bool changed = clipped != index;
    index = clipped;
    return changed;
}

}  // namespace

CKR2DQuantizer::CKR2DQuantizer(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX, double maxX,
                               double minY, double maxY, bool clipValues)
    : m_intervalsX(numOfIntervalsAlongX), m_intervalsY(numOfIntervalsAlongY), m_minX(minX), m_maxX(maxX),
      m_minY(minY), m_maxY(maxY), m_clip(clipValues)
{
    if (!(minX < maxX) || !(minY < maxY))
        throw CKRLogicException(
            "CKR2DQuantizer::CKR2DQuantizer -- The provided minimum is higher than the provided maximum.\n");
    if (numOfIntervalsAlongX <= 0 || numOfIntervalsAlongY <= 0)
        throw CKRLogicException("CKR2DQuantizer::CKR2DQuantizer%s", kNoIntervals);
}

void CKR2DQuantizer::SetNumOfIntervalsAlongX(int n)
{
    CheckIntervals(n, "SetNumOfIntervalsAlongX");
    m_intervalsX = n;
}

void CKR2DQuantizer::SetNumOfIntervalsAlongY(int n)
{
    CheckIntervals(n, "SetNumOfIntervalsAlongY");
    m_intervalsY = n;
}

void CKR2DQuantizer::GetNumOfIntervals(int* x, int* y) const
{
    *x = m_intervalsX;
    *y = m_intervalsY;
}

void CKR2DQuantizer::SetNumOfIntervals(int x, int y)
{
    if (x <= 0 || y <= 0)
        throw CKRLogicException("CKR2DQuantizer::SetNumOfIntervals%s", kNoIntervals);
    m_intervalsX = x;
    m_intervalsY = y;
}

void CKR2DQuantizer::SetMinAlongX(double v)
{
    if (!(v < m_maxX))
        throw CKRLogicException("CKR2DQuantizer::SetMinAlongX -- The provided minimum is higher than the current maximum.\n");
    m_minX = v;
}

void CKR2DQuantizer::SetMinAlongY(double v)
{
    if (!(v < m_maxY))
        throw CKRLogicException("CKR2DQuantizer::SetMinAlongY -- The provided minimum is higher than the current maximum.\n");
    m_minY = v;
}

void CKR2DQuantizer::SetMaxAlongX(double v)
{
    if (!(v > m_minX))
        throw CKRLogicException("CKR2DQuantizer::SetMaxAlongX -- The provided maximum is lower than the current minimum.\n");
    m_maxX = v;
}

void CKR2DQuantizer::SetMaxAlongY(double v)
{
    if (!(v > m_minY))
        throw CKRLogicException("CKR2DQuantizer::SetMaxAlongY -- The provided maximum is lower than the current minimum.\n");
    m_maxY = v;
}

void CKR2DQuantizer::GetXRange(double* minimum, double* maximum) const
{
    *minimum = m_minX;
    *maximum = m_maxX;
}

void CKR2DQuantizer::SetXRange(double minimum, double maximum)
{
    if (!(minimum < maximum))
        throw CKRLogicException("CKR2DQuantizer::SetXRange -- The provided maximum is lower than the provided minimum.\n");
    m_minX = minimum;
    m_maxX = maximum;
}

void CKR2DQuantizer::GetYRange(double* minimum, double* maximum) const
{
    *minimum = m_minY;
    *maximum = m_maxY;
}

void CKR2DQuantizer::SetYRange(double minimum, double maximum)
{
    if (!(minimum < maximum))
        throw CKRLogicException("CKR2DQuantizer::SetYRange -- The provided maximum is lower than the provided minimum.\n");
    m_minY = minimum;
    m_maxY = maximum;
}

void CKR2DQuantizer::Quantize(const double* positions, int** cells, int)
{
    if (positions == nullptr || cells == nullptr || *cells == nullptr)
        throw CKRLogicException("CKR2DQuantizer::Quantize -- Passed a null pointer as parameter.\n");
}

void CKR2DQuantizer::Quantize(double x, double y, int*, int*)
{
    // The bounds belong to the rectangle; NaN lies outside it.
    if (!m_clip && !(x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY))
        throw CKRLogicException("CKR2DQuantizer::Quantize -- The current input is out of range.\n");
}

CKR2DQuantizerUniform::CKR2DQuantizerUniform(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX,
                                             double maxX, double minY, double maxY, bool clipValues)
    : CKR2DQuantizer(numOfIntervalsAlongX, numOfIntervalsAlongY, minX, maxX, minY, maxY, clipValues)
{
    UpdateSteps();
}

void CKR2DQuantizerUniform::UpdateSteps()
{
    m_stepX = (m_maxX - m_minX) / m_intervalsX;
    m_stepY = (m_maxY - m_minY) / m_intervalsY;
}

void CKR2DQuantizerUniform::SetNumOfIntervalsAlongX(int n)
{
    CKR2DQuantizer::SetNumOfIntervalsAlongX(n);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetNumOfIntervalsAlongY(int n)
{
    CKR2DQuantizer::SetNumOfIntervalsAlongY(n);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetNumOfIntervals(int x, int y)
{
    CKR2DQuantizer::SetNumOfIntervals(x, y);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetMinAlongX(double v)
{
    CKR2DQuantizer::SetMinAlongX(v);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetMinAlongY(double v)
{
    CKR2DQuantizer::SetMinAlongY(v);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetMaxAlongX(double v)
{
    CKR2DQuantizer::SetMaxAlongX(v);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetMaxAlongY(double v)
{
    CKR2DQuantizer::SetMaxAlongY(v);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetXRange(double minimum, double maximum)
{
    CKR2DQuantizer::SetXRange(minimum, maximum);
    UpdateSteps();
}

void CKR2DQuantizerUniform::SetYRange(double minimum, double maximum)
{
    CKR2DQuantizer::SetYRange(minimum, maximum);
    UpdateSteps();
}

bool CKR2DQuantizerUniform::Cell(double x, double y, int& yIndex, int& xIndex) const
{
    // Truncation toward zero; a NaN coordinate counts as one that needed clipping.
    const double fy = (y - m_minY) / m_stepY, fx = (x - m_minX) / m_stepX;
    yIndex = Qev::detail::TruncateToInt32(fy);
    xIndex = Qev::detail::TruncateToInt32(fx);
    const bool clippedY = Clip(yIndex, m_intervalsY);
    const bool clippedX = Clip(xIndex, m_intervalsX);
    return clippedY || clippedX || std::isnan(fx) || std::isnan(fy);
}

void CKR2DQuantizerUniform::Quantize(const double* positions, int** cells, int count)
{
    CKR2DQuantizer::Quantize(positions, cells, count);
    int* out = *cells;
    for (int p = 0; p < count; ++p) {
        int yIndex = 0, xIndex = 0;
        if (Cell(positions[2 * p], positions[2 * p + 1], yIndex, xIndex) && !m_clip)
            throw CKRLogicException("CKR2DQuantizerUniform::Quantize -- The current input is out of range.\n");
        out[2 * p] = yIndex;
        out[2 * p + 1] = xIndex;
    }
}

void CKR2DQuantizerUniform::Quantize(double x, double y, int* yIndex, int* xIndex)
{
    CKR2DQuantizer::Quantize(x, y, yIndex, xIndex);
    int cellY = 0, cellX = 0;
    Cell(x, y, cellY, cellX);
    *yIndex = cellY;
    *xIndex = cellX;
}

namespace {

std::unique_ptr<IKR2DQuantizer> MakeUniform(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX,
                                            double maxX, double minY, double maxY, bool clipValues)
{
    return std::make_unique<CKR2DQuantizerUniform>(numOfIntervalsAlongX, numOfIntervalsAlongY, minX, maxX, minY,
                                                   maxY, clipValues);
}

constexpr QuantizerKind kKinds[] = {{0, "Linear uniform", MakeUniform}};

}  // namespace

std::span<const QuantizerKind> QuantizerKinds() { return kKinds; }

}  // namespace KRLibs
