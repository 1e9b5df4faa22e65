#include "catalogs/base/image/keystone.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_image";
constexpr const char* kCornerIDs[4] = {"param_point1", "param_point2", "param_point3", "param_point4"};
constexpr const char* kCornerNames[4] = {"Top-Left", "Top-Right", "Bottom-Right", "Bottom-Left"};

}  // namespace

std::vector<std::int32_t> CImageKeyStone::BuildTable(const std::array<Corner, 4>& corners, int width, int height,
                                                     int channels, int step)
{
    std::vector<std::int32_t> table(static_cast<std::size_t>(width) * channels * height);
    if (width < 1 || height < 1)
        return table;
    std::array<double, 4> x{};
    std::array<double, 4> y{};
    for (int k = 0; k < 4; ++k) {
        x[k] = std::clamp(corners[k].x, 0, width);
        y[k] = std::clamp(corners[k].y, 0, height);
    }
    std::int32_t* entry = table.data();
    for (int i = 0; i < height; ++i) {
        const double xL = x[0] + i * (x[3] - x[0]) / height;
        const double yL = y[0] + i * (y[3] - y[0]) / height;
        const double xR = x[1] + i * (x[2] - x[1]) / height;
        const double yR = y[1] + i * (y[2] - y[1]) / height;
        const double dx = (xR - xL) / width;
        const double dy = (yR - yL) / width;
        for (int j = 0; j < width; ++j) {
            // Never negative: truncation is the floor; kept inside the image.
            const int px = std::min(static_cast<int>(xL + j * dx), width - 1);
            const int py = std::min(static_cast<int>(yL + j * dy), height - 1);
            const std::int32_t source = py * step + px * channels;
            for (int c = 0; c < channels; ++c)
                *entry++ = source + c;
        }
    }
    return table;
}

CImageKeyStone::CImageKeyStone(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kInput}); }

void CImageKeyStone::InitSignature()
{
    RegisterInput(
        pin_info(kInput).name("Image").description("Image Input").image_type().required(true).read_write(false));
    RegisterOutput(pin_info(kOutput).name("Image").description("Image Output").image_type());
    for (int k = 0; k < 4; ++k)
        RegisterParameter(pin_info(kCornerIDs[k])
                              .name(kCornerNames[k])
                              .description(std::string("Point ") + kCornerNames[k])
                              .point_2d_int_type());
    TakeCorners();
}

void CImageKeyStone::TakeCorners()
{
    for (int k = 0; k < 4; ++k)
        m_corners[k] = GetParameterDatatype<IPoint2DInt>(kCornerIDs[k]);
}

void CImageKeyStone::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    TakeCorners();
}

void CImageKeyStone::OnChangedParameter(const std::string& id)
{
    try {
        const bool corner = std::find(std::begin(kCornerIDs), std::end(kCornerIDs), id) != std::end(kCornerIDs);
        if (IsRunning() && m_gathers && corner)
            Rebuild();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CImageKeyStone::Rebuild()
{
    std::array<Corner, 4> corners{};
    for (int k = 0; k < 4; ++k)
        corners[k] = {m_corners[k]->GetX(), m_corners[k]->GetY()};
    m_table = BuildTable(corners, m_layout.width, m_layout.height, m_channels, m_layout.step);
}

bool CImageKeyStone::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_output = GetOutputDatatype<IImage>(kOutput);
            Prepare();
            return true;
        },
        false);
}

void CImageKeyStone::Prepare()
{
    m_gathers = false;
    m_table.clear();
    m_layout = ImageLayout::Of(*m_input);
    Reinitialise(*m_output, InitInfoLike(*m_input).get());
    m_channels = m_input->GetChannelCount();
    const bool planar = m_layout.colorModel == COLOR_MODEL_I420 || m_layout.colorModel == COLOR_MODEL_YV12;
    const std::int64_t tableBytes = static_cast<std::int64_t>(m_layout.height) * m_layout.step;
    if (m_layout.pixelModel != PIXEL_MODEL_8U || planar || m_output->GetStep() < m_layout.width * m_channels ||
        m_layout.step < m_layout.width * m_channels || tableBytes > std::numeric_limits<std::int32_t>::max())
        return;
    Rebuild();
    m_gathers = true;
}

bool CImageKeyStone::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            if (m_gathers) {
                const auto* in = static_cast<const std::uint8_t*>(m_input->GetBuffer());
                auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
                const int rowBytes = m_layout.width * m_channels;
                const int step = m_output->GetStep();
                const std::int32_t* entry = m_table.data();
                for (int i = 0; i < m_layout.height; ++i, entry += rowBytes) {
                    std::uint8_t* row = out + static_cast<std::ptrdiff_t>(i) * step;
                    for (int j = 0; j < rowBytes; ++j)
                        row[j] = in[entry[j]];
                }
            }
            Stamp(m_output);
            return true;
        },
        true);
}

void CImageKeyStone::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_gathers = false;
    m_table.clear();
}

}  // namespace Qev
