#include "catalogs/base/display/table_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qev/IMatrix.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kTable = "InputData00";

}  // namespace

CDrawTableImpl::CDrawTableImpl(const OBJECT_CREATIONCTX* context) : CStripChartBlock(context)
{
    ActivateOn({"InputImage"});
}

void CDrawTableImpl::InitSignature()
{
    RegisterStripPins(pin_info(kTable).name("Table").description("Table Input").double_matrix_type().required(true));
}

void CDrawTableImpl::CheckSignature()
{
    Checked([&] { CheckStripPins(kTable); });
}

bool CDrawTableImpl::OnInit()
{
    return Guarded(
        [&] {
            m_table = GetInputDatatype<IDoubleMatrix>(kTable);
            InitImages();
            return true;
        },
        false);
}

bool CDrawTableImpl::OnExecute()
{
    return Guarded(
        [&] {
            // The matrix's shape is read afresh at every activation.
            const auto& matrix = dynamic_cast<const IMatrix<double>&>(*m_table);
            const std::int32_t rows = matrix.GetRows(), cols = matrix.GetCols();
            const bool byColumns = cols < rows;
            const int channels = std::min(rows, cols);
            const std::int64_t samples = std::max(rows, cols);
            const double* data = matrix.GetData();
            DrawFrame([&](const StripSurface& surface, bool labels, tqc::draw::CTQCanvas* canvas) {
                const std::optional<StripLayout> layout =
                    StripLayout::Of(surface.width, surface.height, channels, labels);
                if (!layout || !data)
                    return;
                for (int strip = 0; strip < channels; ++strip) {
                    const int channel = channels - 1 - strip;
                    const auto value = [&](std::int64_t i) {
                        return byColumns ? data[i * cols + channel] : data[std::int64_t(channel) * cols + i];
                    };
                    double highest = -std::numeric_limits<double>::infinity();
                    double lowest = std::numeric_limits<double>::infinity();
                    for (std::int64_t i = 0; i < samples; ++i) {
                        highest = std::max(highest, value(i));
                        lowest = std::min(lowest, value(i));
                    }
                    const double halfRange = (highest - lowest) / 2;
                    DrawStripGrid(surface, *layout, strip);
                    DrawStripTrace(surface, *layout, strip, samples, [&](std::int64_t i) {
                        return halfRange > 0 && std::isfinite(halfRange) ? (value(i) - lowest) / halfRange - 1.0
                                                                         : 0.0;
                    });
                }
                if (canvas)
                    DrawStripLabels(*canvas, *layout);
            });
            return true;
        },
        true);
}

void CDrawTableImpl::OnDone()
{
    m_table = nullptr;
    DoneStrips();
}

}  // namespace Qev
