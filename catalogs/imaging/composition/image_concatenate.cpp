#include "catalogs/imaging/composition/image_concatenate.h"
#include "sdk/block_limits.h"

#include <string>

namespace Qev {

namespace {

constexpr const char* kInputCountID = "num_inputs";
constexpr const char* kModeID = "mode";
constexpr const char* kOrderID = "order";
constexpr const char* kOutputID = "video_stream";

constexpr const char* kModeDescription =
    "Defines how the images are placed:\n'horizontally' places the image one by the other one. The image size "
    "increases, whereas height is unchanged.\n'vertically' places the image one over the other one. The image "
    "height increases, whereas size is unchanged.\n";
constexpr const char* kHorizontalOrderDescription =
    "Defines how the input is concatenated:\n'left to right' input images are concatenated starting from the left "
    "side of output image;\n'right to left' input images are concatenated starting from the right side of output "
    "image.\n";
constexpr const char* kVerticalOrderDescription =
    "Defines how the input is concatenated:\n'top to bottom' input images are concatenated starting from the top "
    "side of output image;\n'bottom to top' input images are concatenated starting from the bottom side of output "
    "image.\n";
constexpr const char* kFormatMessage = "\r\nThe two input image have different format";
constexpr const char* kHeightMessage = "\r\nThe two input image must have the same height";
constexpr const char* kWidthMessage = "\r\nThe two input image must have the same width";

std::string InputID(std::int32_t n) { return "video_stream_" + std::to_string(n); }

}  // namespace

CImageConcatenate::CImageConcatenate(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({}, true);
}

void CImageConcatenate::InitSignature()
{
    pin_info count(kInputCountID);
    count.name("Number of inputs")
        .description("Specifies the number of input images that the block will accept")
        .run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    m_inputs = m_inputCount->GetValue();
    pin_info mode(kModeID);
    mode.name("Mode").description(kModeDescription).run_time(false);
    mode.combo(2, true, true).item(0, "horizontally").item(1, "vertically");
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    BuildDynamicPins();
}

void CImageConcatenate::BuildDynamicPins()
{
    for (std::int32_t n = 1; n <= m_inputs; ++n) {
        const std::string id = InputID(n);
        pin_info input(id);
        input.name("Image" + std::to_string(n))
            .description("This is the " + std::to_string(n) +
                         "-th input image. All images must use the same color model and pixel depth.");
        input.required_interfaces(true).image_conversion();
        RegisterInput(input);
        SetActivatingInput(id.c_str(), true);
    }
    const bool vertical = m_mode->GetValue() == emVertically;
    SetBlockBitmap(vertical ? kVerticalBitmap : kHorizontalBitmap);
    NotifyBitmapChanged();
    RemoveParameter(kOrderID);
    pin_info order(kOrderID);
    order.name("Order").description(vertical ? kVerticalOrderDescription : kHorizontalOrderDescription);
    combo_layout& items = order.combo(2, true, true);
    if (vertical)
        items.item(0, "top to bottom").item(1, "bottom to top");
    else
        items.item(0, "left to right").item(1, "right to left");
    m_order = RegisterIntParameter(order, m_savedOrder);
    Signature().RemoveOutput(kOutputID);
    RegisterKernelOutput(pin_info(kOutputID)
                             .name("Output")
                             .description("This is the output image which contains the input images")
                             .inherited_id(InputID(1)),
                         "generic_datatype");
}

void CImageConcatenate::RemoveDynamicPins()
{
    for (std::int32_t n = 1; n <= m_inputs; ++n) {
        const std::string id = InputID(n);
        if (Signature().GetInputs()->Contains(id.c_str())) {
            SetActivatingInput(id.c_str(), false);
            RemoveInput(id.c_str());
        }
    }
    if (m_order)
        m_savedOrder = m_order->GetValue();
    m_order = nullptr;
}

void CImageConcatenate::DoneSignature()
{
    m_inputCount = m_mode = m_order = nullptr;
}

void CImageConcatenate::CheckSignature()
{
    m_inputCount = GetParameterDatatype<IInt>(kInputCountID);
    m_inputs = m_inputCount->GetValue();
    limits::CheckStoredCount("The number of inputs", m_inputs, 1, limits::kMaxDeclaredPins);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    const IParameterPinSignature* mode = GetParameterSignature(kModeID);
    if (!mode->IsDesignTime() || mode->IsRunTime())
        throw CLogicExceptionImpl();
    GetOutputSignature(kOutputID);
    for (std::int32_t n = 1; n <= m_inputs; ++n) {
        const std::string id = InputID(n);
        const IObjectClassReferenceCollection* interfaces = GetInputSignature(id.c_str())->GetRequiredInterfaces();
        bool conversion = false;
        for (std::int32_t i = 0; interfaces && i < interfaces->GetCount(); ++i) {
            const IObjectClassReference* reference = interfaces->GetAt(i);
            conversion = conversion || (std::string(reference->GetCatalogID()) == "base" &&
                                        std::string(reference->GetClassID()) == image_interface_ids::kImageConversion);
        }
        if (!conversion)
            throw CLogicExceptionImpl();
        SetActivatingInput(id.c_str(), true);
    }
    m_order = GetParameterDatatype<IInt>(kOrderID);
    const IParameterPinSignature* order = GetParameterSignature(kOrderID);
    if (!order->IsDesignTime() || !order->IsRunTime())
        throw CLogicExceptionImpl();
    m_savedOrder = m_order->GetValue();
}

void CImageConcatenate::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kOrderID) {
            if (IsRunning())
                RequestActivation();
            return;
        }
        if ((id != kInputCountID && id != kModeID) || IsRunning() || !m_inputCount || !m_mode)
            return;
        RemoveDynamicPins();
        m_inputs = m_inputCount->GetValue();
        BuildDynamicPins();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CImageConcatenate::OnInit()
{
    try {
        m_images.assign(static_cast<std::size_t>(m_inputs), nullptr);
        m_infos.assign(static_cast<std::size_t>(m_inputs), {});
        for (std::int32_t n = 1; n <= m_inputs; ++n) {
            IDatatype* input = GetInputDatatype<IDatatype>(InputID(n).c_str());
            interface_cast<IImageConversion>(input);
            m_images[static_cast<std::size_t>(n - 1)] = interface_cast<IImage>(input);
            m_infos[static_cast<std::size_t>(n - 1)] =
                counted<IBaseImageInitInfo>(CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(input->GetInitInfo())));
        }
        m_runMode = m_mode->GetValue();
        const IBaseImageInitInfo& first = *m_infos.front();
        std::int64_t width = first.GetWidth(), height = first.GetHeight();
        for (std::size_t k = 1; k < m_infos.size(); ++k) {
            const IBaseImageInitInfo& info = *m_infos[k];
            if (info.GetColorModel() != first.GetColorModel() || info.GetPixelModel() != first.GetPixelModel())
                throw CLogicExceptionImpl("%s", kFormatMessage);
            if (m_runMode == emHorizontally) {
                if (info.GetHeight() != first.GetHeight())
                    throw CLogicExceptionImpl("%s", kHeightMessage);
                width += info.GetWidth();
            } else {
                if (info.GetWidth() != first.GetWidth())
                    throw CLogicExceptionImpl("%s", kWidthMessage);
                height += info.GetHeight();
            }
        }
        if (width > INT32_MAX || height > INT32_MAX)
            throw CLogicExceptionImpl("%s", m_runMode == emHorizontally ? kWidthMessage : kHeightMessage);
        const counted<IBaseImageInitInfo> info =
            CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), m_infos.front().get());
        CheckCastResult(info.get());
        info->SetWidth(static_cast<std::int32_t>(width));
        info->SetHeight(static_cast<std::int32_t>(height));
        info->SetStepSize(0);
        IDatatype* output = GetOutputDatatype<IDatatype>(kOutputID);
        // The output of an earlier run is initialised afresh.
        output->Done();
        output->Init(info.get());
        interface_cast<IImageRoi>(output);
        m_output = interface_cast<IImage>(output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CImageConcatenate::OnExecute()
{
    try {
        const bool reverse = m_order && m_order->GetValue() != 0;
        const auto count = static_cast<std::int32_t>(m_images.size());
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(reverse ? count - 1 - i : i);
            const std::int32_t w = m_infos[k]->GetWidth(), h = m_infos[k]->GetHeight();
            const ROI_2D_INT destination =
                m_runMode == emHorizontally ? ROI_2D_INT{offset, 0, w, h} : ROI_2D_INT{0, offset, w, h};
            m_output->ResizeRegionFrom(m_images[k], {0, 0, w, h}, destination, INTERPOLATION_NEAREST);
            offset += m_runMode == emHorizontally ? w : h;
        }
        m_output->ResetRoi();
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageConcatenate::OnDone()
{
    m_infos.clear();
    m_images.clear();
}

}  // namespace Qev
