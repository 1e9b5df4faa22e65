#include "catalogs/base/image/magic_mirror.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/primitives/arith.h"
#include "common/primitives/signal.h"
#include "common/primitives/threshold.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kImage = "input_image";
constexpr const char* kWeightIDs[4] = {"neutral", "diablo", "fish", "vortex"};
constexpr const char* kWeightNames[4] = {"Neutral", "Diablo", "Fish", "Vortex"};
constexpr const char* kNoMix = "MagicMirror: the weights %g, %g, %g, %g give no mix (their normalising sum is %g).\n";

}  // namespace

bool CMagicMirror::Normalise(const std::array<float, 4>& weights, std::array<float, 4>* shares)
{
    const float n = weights[0];
    const float d = weights[1];
    const float f = weights[2];
    const float v = weights[3];
    const float s = d == 0.0F && f == 0.0F && v == 0.0F ? std::max(n, kSmallestNeutral) : n;
    const float t = 1.0F - s;
    const float z = s + t * d + t * f + t * v;
    if (z == 0.0F || !std::isfinite(z))
        return false;
    *shares = {s / z, t * d / z, t * f / z, t * v / z};
    for (float share : *shares)
        if (!std::isfinite(share))
            return false;
    return true;
}

CMagicMirror::CMagicMirror(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kImage}); }

void CMagicMirror::InitSignature()
{
    RegisterInput(pin_info(kImage).name("Image").description("Input image").image_type().required(true));
    RegisterOutput(pin_info(kImage).name("Image").description("Output image").image_type());
    for (int k = 0; k < 4; ++k)
        m_parameters[k] = RegisterDoubleParameter(
            pin_info(kWeightIDs[k]).name(kWeightNames[k]).description(kWeightNames[k]).design_time(true).run_time(true),
            k == 0 ? kDefaultNeutral : kDefaultOthers);
}

void CMagicMirror::TakeParameters()
{
    for (int k = 0; k < 4; ++k)
        m_parameters[k] = GetParameterDatatype<IDouble>(kWeightIDs[k]);
}

void CMagicMirror::CheckSignature()
{
    GetInputSignature(kImage);
    GetOutputSignature(kImage);
    TakeParameters();
}

bool CMagicMirror::TakeWeights()
{
    std::array<float, 4> weights{};
    for (int k = 0; k < 4; ++k)
        weights[k] = static_cast<float>(m_parameters[k]->GetValue());
    std::array<float, 4> shares{};
    if (!Normalise(weights, &shares)) {
        const float s = weights[1] == 0 && weights[2] == 0 && weights[3] == 0 ? std::max(weights[0], kSmallestNeutral)
                                                                               : weights[0];
        NotifyError(kNoMix, weights[0], weights[1], weights[2], weights[3],
                    s + (1 - s) * (weights[1] + weights[2] + weights[3]));
        return false;
    }
    m_shares = shares;
    m_neutral.SetWeight(shares[0]);
    m_diablo.SetWeight(shares[1]);
    m_fish.SetWeight(shares[2]);
    m_vortex.SetWeight(shares[3]);
    return true;
}

void CMagicMirror::OnChangedParameter(const std::string&)
{
    try {
        if (IsRunning() && m_prepared && TakeWeights())
            m_mixPending = true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CMagicMirror::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kImage);
            m_output = GetOutputDatatype<IImage>(kImage);
            if (!TakeWeights())
                return false;
            Prepare();
            return true;
        },
        false);
}

void CMagicMirror::Prepare()
{
    m_prepared = false;
    m_layout = ImageLayout::Of(*m_input);
    Reinitialise(*m_output, InitInfoLike(*m_input).get());
    m_channels = m_input->GetChannelCount();
    const std::size_t pixels = static_cast<std::size_t>(m_layout.width) * m_layout.height;
    if (static_cast<std::int64_t>(m_layout.height) * m_layout.step > std::numeric_limits<std::int32_t>::max())
        throw CLogicExceptionImpl("MagicMirror: the image is too large.\n");
    CallLab([&] {
        for (KRLibs::CKRRemapVideoEffectBaseImpl* effect :
             std::array<KRLibs::CKRRemapVideoEffectBaseImpl*, 4>{&m_neutral, &m_diablo, &m_fish, &m_vortex}) {
            effect->SetSize(m_layout.width, m_layout.height);
            effect->Compute();
        }
    });
    m_mix.assign(2 * pixels, 0.0F);
    m_positions.assign(2 * pixels, 0);
    m_offsets.assign(pixels, 0);
    m_mixPending = true;
    m_prepared = true;
}

void CMagicMirror::Mix()
{
    const int pixels = m_layout.width * m_layout.height;
    const int both = 2 * pixels;
    const KRLibs::CKRRemapVideoEffectBaseImpl* effects[4] = {&m_neutral, &m_diablo, &m_fish, &m_vortex};
    bool first = true;
    for (int k = 0; k < 4; ++k) {
        if (m_shares[k] == 0.0F)
            continue;
        if (first)
            prim::vmul_c<float>(effects[k]->GetMapX(), m_shares[k], m_mix.data(), both);
        else
            prim::vadd_product_c<float>(effects[k]->GetMapX(), m_shares[k], m_mix.data(), both);
        first = false;
    }
    if (first)
        std::fill(m_mix.begin(), m_mix.end(), 0.0F);
    std::int32_t* x = m_positions.data();
    std::int32_t* y = x + pixels;
    prim::vconvert<float, std::int32_t>(m_mix.data(), x, both, 0, prim::Round::NearEven);
    prim::vthreshold_lt_val_gt_val<std::int32_t>(x, pixels, 0, 0, m_layout.width - 1, m_layout.width - 1);
    prim::vthreshold_lt_val_gt_val<std::int32_t>(y, pixels, 0, 0, m_layout.height - 1, m_layout.height - 1);
    prim::vmul_c<std::int32_t>(x, m_channels, x, pixels);
    prim::vmul_c<std::int32_t>(y, m_layout.step, y, pixels);
    prim::vadd<std::int32_t>(x, y, m_offsets.data(), pixels);
}

bool CMagicMirror::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            if (m_mixPending) {
                Mix();
                m_mixPending = false;
            }
            const bool packed = m_layout.colorModel != COLOR_MODEL_I420 && m_layout.colorModel != COLOR_MODEL_YV12;
            if (m_layout.pixelModel == PIXEL_MODEL_8U && packed && (m_channels == 1 || m_channels == 3)) {
                ROI_2D_INT roi{};
                m_input->GetRoi(&roi);
                const auto* in = static_cast<const std::uint8_t*>(m_input->GetBuffer());
                auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
                const int step = m_output->GetStep();
                for (int row = roi.y; row < roi.y + roi.height; ++row) {
                    const std::int32_t* offset = m_offsets.data() + static_cast<std::ptrdiff_t>(row) * m_layout.width;
                    std::uint8_t* target = out + static_cast<std::ptrdiff_t>(row) * step;
                    if (m_channels == 1) {
                        for (int column = roi.x; column < roi.x + roi.width; ++column)
                            target[column] = in[offset[column]];
                    } else {
                        for (int column = roi.x; column < roi.x + roi.width; ++column) {
                            const std::uint8_t* pixel = in + offset[column];
                            std::uint8_t* to = target + 3 * column;
                            to[0] = pixel[0];
                            to[1] = pixel[1];
                            to[2] = pixel[2];
                        }
                    }
                }
            }
            CopyTimeAttributes(m_output, m_input);
            return true;
        },
        true);
}

void CMagicMirror::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_prepared = false;
    m_mixPending = false;
}

}  // namespace Qev
