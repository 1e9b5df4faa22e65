#include "catalogs/imaging/misc/local_binary_patterns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogs/imaging/imaging_routines.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kNumberOfPixels = "number_of_pixels";
constexpr const char* kPositions = "positions";
constexpr const char* kOffset = "offset";
constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";

IMatrix<std::int32_t>& Cells(IDatatype* matrix) { return dynamic_cast<IMatrix<std::int32_t>&>(*matrix); }

// The offset added to a centre value: truncated toward zero and taken modulo
// 256, since the sum wraps in 8 bits (a value that is no number adds 0).
std::uint8_t ThresholdOffset(double offset)
{
    if (!std::isfinite(offset))
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::fmod(std::trunc(offset), 256.0)) & 0xFF);
}

}  // namespace

CLocalBinaryPatterns::CLocalBinaryPatterns(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInput});
}

void CLocalBinaryPatterns::InitSignature()
{
    pin_info count(kNumberOfPixels);
    count.name("Number of Pixels")
        .description("The number of pixel (and thus of binary digits) used to calculate the binary patterns")
        .run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(kMaxNumberOfPixels, true);
    count.bounds(BOUNDED_COUNT, kMaxNumberOfPixels);
    m_numberOfPixels = RegisterIntParameter(count, kDefaultNumberOfPixels);

    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
    shape->rows = kDefaultNumberOfPixels;
    shape->columns = 2;
    RegisterParameter(pin_info(kPositions)
                          .name("Positions")
                          .description("Each pixels is compared with some neighbours to compute a pattern of bits. "
                                       "This matrix specifies the coordinates of the neighbours pixels with respect "
                                       "to the current one")
                          .type_catalog_id("kernel")
                          .type_class_id("int-matrix")
                          .init_info(shape.get())
                          .design_time_init_info(false)
                          .run_time_init_info(false));
    m_positions = GetParameterDatatype<IDatatype>(kPositions);

    m_offset = RegisterDoubleParameter(
        pin_info(kOffset).name("Offset").description("The offset added to the difference between pixel values"),
        kDefaultOffset);
    RegisterInput(pin_info(kInput)
                      .name("Input")
                      .description("Input Image to calculate Local Binary Patterns. The elements outside the ROI are "
                                   "not computed")
                      .image_type());
    RegisterOutput(pin_info(kOutput)
                       .name("Output")
                       .description("Output Image containing the Local Binary Pattern calculated for every pixel of "
                                    "every channel of the input image")
                       .image_type());
}

void CLocalBinaryPatterns::CheckSignature()
{
    m_numberOfPixels = GetParameterDatatype<IInt>(kNumberOfPixels);
    m_positions = GetParameterDatatype<IIntMatrix>(kPositions);
    m_offset = GetParameterDatatype<IDouble>(kOffset);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

// A new number of neighbours resizes the positions while no run holds them,
// keeping the rows both sizes share; edited offsets are read at each frame.
void CLocalBinaryPatterns::OnChangedParameter(const std::string& id)
{
    if (id != kNumberOfPixels || IsRunning() || !m_numberOfPixels || !m_positions)
        return;
    try {
        ResizePositions(m_numberOfPixels->GetValue());
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CLocalBinaryPatterns::ResizePositions(std::int32_t rows)
{
    auto* current = dynamic_cast<IMatrixInitInfo*>(m_positions->GetInitInfo());
    CheckCastResult(current);
    if (current->rows == rows && current->columns == 2)
        return;
    IMatrix<std::int32_t>& cells = Cells(m_positions);
    const std::int32_t oldRows = cells.GetRows(), oldColumns = cells.GetCols();
    std::vector<std::int32_t> old(cells.GetData(), cells.GetData() + static_cast<std::ptrdiff_t>(oldRows) * oldColumns);
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
    shape->rows = rows;
    shape->columns = 2;
    m_positions->Done();
    m_positions->Init(shape.get());
    for (std::int32_t r = 0; r < std::min(rows, oldRows); ++r)
        for (std::int32_t c = 0; c < std::min(2, oldColumns); ++c)
            cells.SetValue(r, c, old[static_cast<std::size_t>(r * oldColumns + c)]);
}

bool CLocalBinaryPatterns::OnInit()
{
    m_input = GetInputDatatype<IImage>(kInput);
    if (m_input->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("Unsupported pixel format: only 8 bit unsigned is allowed\n");
        return false;
    }
    if (m_input->GetColorModel() != COLOR_MODEL_BW) {
        NotifyError("Unsupported color model: only black & white is allowed\n");
        return false;
    }
    m_output = GetOutputDatatype<IImage>(kOutput);
    IDatatypeInitInfo* inputInfo = m_input->GetInitInfo();
    CheckCastResult(inputInfo);
    const counted<IImageInitInfo> info = CloneDatatypeInitInfo(GetKernelServices(), inputInfo);
    CheckCastResult(info.get());
    m_output->Done();
    m_output->Init(info.get());
    m_inputBytesPerPixel = GetBytesPerPixel(m_input->GetColorModel(), m_input->GetPixelModel());
    m_outputBytesPerPixel = GetBytesPerPixel(m_output->GetColorModel(), m_output->GetPixelModel());
    m_neighbours = Cells(m_positions).GetRows();
    return true;
}

CLocalBinaryPatterns::Neighbourhood CLocalBinaryPatterns::ReadNeighbourhood() const
{
    const IMatrix<std::int32_t>& cells = Cells(m_positions);
    Neighbourhood n;
    n.count = std::min({m_neighbours, cells.GetRows(), kMaxNumberOfPixels});
    if (cells.GetCols() < 2)
        n.count = 0;
    std::int32_t xhi = 0, yhi = 0;
    for (std::int32_t i = 0; i < n.count; ++i) {
        n.dx[i] = cells.GetValue(i, 0);
        n.dy[i] = cells.GetValue(i, 1);
        n.xlo = std::min(n.xlo, n.dx[i]);
        n.ylo = std::min(n.ylo, n.dy[i]);
        xhi = std::max(xhi, n.dx[i]);
        yhi = std::max(yhi, n.dy[i]);
    }
    n.xspan = xhi - n.xlo;
    n.yspan = yhi - n.ylo;
    return n;
}

bool CLocalBinaryPatterns::OnExecute()
{
    const TIME now = Now();
    ROI_2D_INT roi{};
    m_input->GetRoi(&roi);
    // The output was made for the layout of the input at Init: another one
    // would be read and written past its rows.
    if (m_input->GetWidth() != m_output->GetWidth() || m_input->GetHeight() != m_output->GetHeight() ||
        m_input->GetColorModel() != COLOR_MODEL_BW || m_input->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("The input frame differs from the format the block was initialised with\n");
        return false;
    }
    m_output->SetRoi(roi);
    m_output->SetCreationTime(now);
    if (roi.width <= 0 || roi.height <= 0)
        return true;
    m_output->SetInt(0);

    const Neighbourhood n = ReadNeighbourhood();
    const PixelRect rect{roi.x - n.xlo, roi.y - n.ylo, roi.width - n.xspan, roi.height - n.yspan};
    if (rect.width <= 0 || rect.height <= 0)
        return true;
    const std::int32_t inputStep = m_input->GetStep(), outputStep = m_output->GetStep();
    const std::uint8_t* centre =
        GetPixelAddress(static_cast<std::uint8_t*>(m_input->GetBuffer()), rect, inputStep, m_inputBytesPerPixel);
    std::uint8_t* out =
        GetPixelAddress(static_cast<std::uint8_t*>(m_output->GetBuffer()), rect, outputStep, m_outputBytesPerPixel);
    std::ptrdiff_t distance[kMaxNumberOfPixels];
    for (std::int32_t i = 0; i < n.count; ++i)
        distance[i] = static_cast<std::ptrdiff_t>(n.dx[i]) * m_inputBytesPerPixel +
                      static_cast<std::ptrdiff_t>(n.dy[i]) * inputStep;
    const std::uint8_t offset = ThresholdOffset(m_offset->GetValue());
    for (std::int32_t y = 0; y < rect.height; ++y, centre += inputStep, out += outputStep)
        for (std::int32_t x = 0; x < rect.width; ++x) {
            const std::uint8_t threshold = static_cast<std::uint8_t>(centre[x] + offset);
            std::uint8_t code = 0;
            for (std::int32_t i = 0; i < n.count; ++i)
                if (centre[x + distance[i]] > threshold)
                    code = static_cast<std::uint8_t>(code | (1u << i));
            out[x] = code;
        }
    return true;
}

void CLocalBinaryPatterns::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_neighbours = 0;
}

}  // namespace Qev
