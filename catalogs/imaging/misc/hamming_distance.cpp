#include "catalogs/imaging/misc/hamming_distance.h"

#include <algorithm>

#include "catalogs/imaging/imaging_routines.h"
#include "catalogs/imaging/misc/init_info_texts.h"
#include "common/primitives/logic.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kInput0 = "input_0";
constexpr const char* kInput1 = "input_1";
constexpr const char* kOutput = "output";

PixelRect RoiOf(const IImage& image)
{
    ROI_2D_INT roi{};
    image.GetRoi(&roi);
    return {roi.x, roi.y, roi.width, roi.height};
}

// The rectangle both cover; a width or height below 1 when they are disjoint.
PixelRect Overlap(const PixelRect& a, const PixelRect& b)
{
    const std::int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::min(a.x + a.width, b.x + b.width) - x, std::min(a.y + a.height, b.y + b.height) - y};
}

bool SameLayout(const IImage& a, const IImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetColorModel() == b.GetColorModel() &&
           a.GetPixelModel() == b.GetPixelModel();
}

std::uint8_t* Buffer(IImage& image) { return static_cast<std::uint8_t*>(image.GetBuffer()); }

}  // namespace

CHammingDistance::CHammingDistance(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInput0, kInput1});
}

void CHammingDistance::InitSignature()
{
    RegisterInput(pin_info(kInput0)
                      .name("Input 1")
                      .description("Input image to compute the distance with the second one")
                      .image_type());
    RegisterInput(pin_info(kInput1)
                      .name("Input 2")
                      .description("Input image to compute the distance with the first one")
                      .image_type()
                      .required_for_initialization(false));
    RegisterOutput(pin_info(kOutput).name("Output").description("Resulting image").image_type().inherited_id(kInput0));
}

void CHammingDistance::CheckSignature()
{
    GetInputSignature(kInput0);
    GetInputSignature(kInput1);
    GetOutputSignature(kOutput);
}

bool CHammingDistance::OnInit()
{
    m_first = GetInputDatatype<IImage>(kInput0);
    // The distance counts the bits of bytes: samples of 16 bits or floats are
    // refused, where they passed and the output was never written.
    if (m_first->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("The images are of %s samples: the Hamming distance counts the bits of 8-bit samples only",
                    PixelModelName(m_first->GetPixelModel()).c_str());
        return false;
    }
    m_output = GetOutputDatatype<IImage>(kOutput);
    m_output->Done();
    m_output->Init(m_first->GetInitInfo());
    m_channels = m_first->GetChannelCount();
    m_bytesPerPixel = GetBytesPerPixel(m_first->GetColorModel(), m_first->GetPixelModel());
    return true;
}

bool CHammingDistance::OnCheck()
{
    m_second = GetInputDatatype<IImage>(kInput1);
    IDatatypeInitInfo* first = m_first->GetInitInfo();
    IDatatypeInitInfo* second = m_second->GetInitInfo();
    if (SameInitInfos(first, second))
        return true;
    NotifyError("First input is different from the second one: initInfo of first input is '%s', initInfo of second "
                "input is '%s'\n",
                InitInfoText(first).c_str(), InitInfoText(second).c_str());
    return false;
}

bool CHammingDistance::OnExecute()
{
    const PixelRect overlap = Overlap(RoiOf(*m_first), RoiOf(*m_second));
    if (overlap.width < 1 || overlap.height < 1)
        return true;
    if (m_output->GetPixelModel() != PIXEL_MODEL_8U)
        return false;
    // The rows are addressed by the layout the output was made with.
    if (!SameLayout(*m_first, *m_output) || !SameLayout(*m_second, *m_output)) {
        NotifyError("The input frames differ from the format the block was initialised with\n");
        return false;
    }
    m_output->SetRoi({overlap.x, overlap.y, overlap.width, overlap.height});
    const std::int32_t firstStep = m_first->GetStep(), secondStep = m_second->GetStep();
    CheckIppStatus(prim::bit_xor_count<std::uint8_t, prim::C1>(
        {GetPixelAddress(Buffer(*m_first), overlap, firstStep, m_bytesPerPixel), firstStep},
        {GetPixelAddress(Buffer(*m_second), overlap, secondStep, m_bytesPerPixel), secondStep},
        {static_cast<std::uint8_t*>(m_output->GetRoiData()), m_output->GetStep()},
        {m_channels * overlap.width, overlap.height}));
    m_output->SetCreationTime(Now());
    return true;
}

void CHammingDistance::OnDone()
{
    m_first = nullptr;
    m_second = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
