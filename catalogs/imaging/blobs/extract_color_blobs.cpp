#include "catalogs/imaging/blobs/extract_color_blobs.h"

#include <algorithm>

#include "catalogs/imaging/blobs/blob_outputs.h"
#include "common/primitives/copy.h"
#include "common/primitives/threshold.h"
#include "qev/IInitInfos.h"
#include "qev/IOperators.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";
constexpr const char* kOutputTypeID = "output_type";
constexpr const char* kSearchTypeID = "search_type";
constexpr const char* kNumBlobsID = "num_blobs";
constexpr const char* kOutputDescription =
    "The output blob. Note that if the image does not contain any pixel brighter than the threshold, the blob would "
    "be empty, thus, no output is given";

std::string Numbered(const char* prefix, std::size_t index) { return prefix + std::to_string(index + 1); }

}  // namespace

CExtractColorBlobs::HsvBytes CExtractColorBlobs::RgbToHsvBytes(double r, double g, double b)
{
    HsvBytes hsv;
    const double v = std::max({r, g, b});
    if (v == 0.0)
        return hsv;
    r /= v;
    g /= v;
    b /= v;
    const double lo = std::min({r, g, b}), hi = std::max({r, g, b});
    const double diff = hi - lo;
    hsv.value = static_cast<std::uint8_t>(v * 255);
    if (diff == 0.0)
        return hsv;
    r = (r - lo) / diff;
    g = (g - lo) / diff;
    b = (b - lo) / diff;
    const double m = std::max({r, g, b});
    double h;
    if (m == r) {
        h = (g - b) * 60;
        if (h < 0)
            h += 360;
    } else if (m == g) {
        h = (b - r) * 60 + 120;
    } else {
        h = (r - g) * 60 + 240;
    }
    hsv.hue = static_cast<std::uint8_t>(h * 255 / 360);
    hsv.saturation = static_cast<std::uint8_t>(diff * 255);
    return hsv;
}

CExtractColorBlobs::CExtractColorBlobs(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CExtractColorBlobs::DeclareOutput(std::int32_t type)
{
    const bool list = type == kList;
    RegisterKernelOutput(
        pin_info(kOutputID).name(list ? "OutputBlobList" : "OutputBlobLabelledSet").description(kOutputDescription),
        list ? "list" : "labeled_set");
}

void CExtractColorBlobs::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("InputImage")
                      .description("The input image where colored blobs will be searched. For performance reasons "
                                   "it is suggested, although not required, to provide an image in HSV format.")
                      .image_type()
                      .read_write(true));
    RegisterKernelOutput(pin_info(kOutputID).name("OutputBlob").description(kOutputDescription), "labeled_set");
    pin_info outputType(kOutputTypeID);
    outputType.name("Output type.").description("Specifies type of output. ").run_time(false);
    outputType.combo({"LabelledSet", "List"}, true, true);
    m_outputType = RegisterIntParameter(outputType, kLabelledSet);
    pin_info searchType(kSearchTypeID);
    searchType.name("Search type.")
        .description("Specifies type of search. User can specifies if block search using hue, threshold or both.")
        .run_time(false);
    searchType.combo({"Hue&Saturation", "Hue", "Saturation"}, true, true);
    m_searchType = RegisterIntParameter(searchType, kHueSaturation);
    pin_info blobs(kNumBlobsID);
    blobs.name("Number of blobs").description("Number of colored blobs to be searched").run_time(false);
    blobs.int_domain(true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_numBlobs = RegisterIntParameter(blobs, kDefaultBlobs);
    m_colors.clear();
    m_hueThresholds.clear();
    m_saturationThresholds.clear();
    m_labels.clear();
    UpdateBlobParameters();
}

std::int32_t CExtractColorBlobs::BlobCount() const
{
    const std::int32_t n = m_numBlobs ? m_numBlobs->GetValue() : 0;
    return std::clamp(n, 0, limits::kMaxDeclaredPins);
}

void CExtractColorBlobs::UpdateBlobParameters()
{
    const auto n = static_cast<std::size_t>(BlobCount());
    for (std::size_t i = n; i < m_colors.size(); ++i)
        for (const char* prefix : {"rgb_color_", "label_", "hue_threshold_", "saturation_threshold_"})
            RemoveParameter(Numbered(prefix, i).c_str());
    m_colors.resize(n);
    m_labels.resize(n);
    m_hueThresholds.resize(n);
    m_saturationThresholds.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string color = Numbered("rgb_color_", i), label = Numbered("label_", i);
        RemoveParameter(color.c_str());
        RemoveParameter(label.c_str());
        RegisterParameter(pin_info(color).name(Numbered("Color ", i)).description("Color to be searched").rgbcolor_type());
        m_colors[i] = GetParameterDatatype<IRGBColor>(color.c_str());
        const RGB_COLOR_VALUE red{1.0, 0.0, 0.0};
        m_colors[i]->SetValue(&red);
        m_labels[i] = RegisterStringParameter(pin_info(label).name(Numbered("Label ", i)).description("Label of the blob"),
                                              Numbered("blob_", i).c_str());
    }
    UpdateThresholdParameters(static_cast<std::int32_t>(n));
}

void CExtractColorBlobs::UpdateThresholdParameters(std::int32_t count)
{
    const auto n = static_cast<std::size_t>(count < 0 ? 0 : count);
    m_hueThresholds.resize(std::max(n, m_hueThresholds.size()));
    m_saturationThresholds.resize(std::max(n, m_saturationThresholds.size()));
    for (std::size_t i = 0; i < n; ++i) {
        RemoveParameter(Numbered("hue_threshold_", i).c_str());
        RemoveParameter(Numbered("saturation_threshold_", i).c_str());
        m_hueThresholds[i] = m_saturationThresholds[i] = nullptr;
    }
    const std::int32_t type = m_searchType ? m_searchType->GetValue() : kHueSaturation;
    auto threshold = [&](const std::string& id, const std::string& name, const char* description) {
        pin_info info(id);
        info.name(name).description(description);
        info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        return RegisterDoubleParameter(info, kDefaultThreshold);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (type == kHueSaturation || type == kHue)
            m_hueThresholds[i] = threshold(
                Numbered("hue_threshold_", i), Numbered("Hue Threshold ", i),
                "The threshold on the Hue value, normalized in the range from [0.0 to 1.0]. Values with the given hue "
                "(color) plus or minus the hue threshold are assumed to have the same hue.");
        if (type == kHueSaturation || type == kSaturation)
            m_saturationThresholds[i] = threshold(
                Numbered("saturation_threshold_", i), Numbered("Saturation Threshold ", i),
                "The threshold on the Saturation value, normalized in the range from [0.0 to 1.0]. Values with the "
                "given hue (color) plus or minus the saturation threshold are assumed to have the same saturation.");
    }
    m_hueThresholds.resize(n);
    m_saturationThresholds.resize(n);
    FireSignatureChanged();
}

bool CExtractColorBlobs::OnChangingParameter(const std::string& id, IDatatype* value)
{
    // Past the limit also where a patch file stored a domain without it.
    if (id == kNumBlobsID && interface_cast<IInt>(value)->GetValue() > limits::kMaxDeclaredPins) {
        NotifyError("%s.", limits::PastLimitText("The number of blobs", interface_cast<IInt>(value)->GetValue(),
                                                  limits::kMaxDeclaredPins)
                               .c_str());
        return false;
    }
    return true;
}

void CExtractColorBlobs::CheckSignature()
{
    m_numBlobs = GetParameterDatatype<IInt>(kNumBlobsID);
    // A stored count past the limit: the block is declared afresh.
    if (m_numBlobs->GetValue() > limits::kMaxDeclaredPins)
        throw CLogicExceptionImpl("%s.", limits::PastLimitText("The number of blobs", m_numBlobs->GetValue(),
                                                               limits::kMaxDeclaredPins)
                                              .c_str());
    m_outputType = GetParameterDatatype<IInt>(kOutputTypeID);
    m_searchType = GetParameterDatatype<IInt>(kSearchTypeID);
    const auto n = static_cast<std::size_t>(BlobCount());
    m_colors.assign(n, nullptr);
    m_labels.assign(n, nullptr);
    m_hueThresholds.assign(n, nullptr);
    m_saturationThresholds.assign(n, nullptr);
    const std::int32_t type = m_searchType->GetValue();
    for (std::size_t i = 0; i < n; ++i) {
        if (type == kHueSaturation || type == kHue)
            m_hueThresholds[i] = GetParameterDatatype<IDouble>(Numbered("hue_threshold_", i).c_str());
        if (type == kHueSaturation || type == kSaturation)
            m_saturationThresholds[i] = GetParameterDatatype<IDouble>(Numbered("saturation_threshold_", i).c_str());
        m_colors[i] = GetParameterDatatype<IRGBColor>(Numbered("rgb_color_", i).c_str());
        m_labels[i] = GetParameterDatatype<IString>(Numbered("label_", i).c_str());
    }
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CExtractColorBlobs::DoneSignature()
{
    m_outputType = m_searchType = m_numBlobs = nullptr;
    m_colors.clear();
    m_labels.clear();
    m_hueThresholds.clear();
    m_saturationThresholds.clear();
}

void CExtractColorBlobs::OnChangedParameter(const std::string& id)
{
    if (id == kNumBlobsID) {
        UpdateBlobParameters();
    } else if (id == kOutputTypeID) {
        Signature().RemoveOutput(kOutputID);
        DeclareOutput(m_outputType->GetValue());
        FireSignatureChanged();
    } else if (id == kSearchTypeID) {
        UpdateThresholdParameters(BlobCount());
    }
}

bool CExtractColorBlobs::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        m_blobInfo = NewBlobInitInfo(GetKernelServices(), m_input);
        const bool list = m_outputType->GetValue() != kLabelledSet;
        IDatatype* output = GetOutputDatatype<IDatatype>(kOutputID);
        if (list) {
            m_list = interface_cast<IList>(output);
            m_set = nullptr;
            InitBlobList(GetKernelServices(), m_list, m_blobInfo.get());
        } else {
            m_set = interface_cast<ILabelledSet>(output);
            m_list = nullptr;
            const counted<ILabelledSetInitInfo> info = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
            info->SetCatalogID("base");
            info->SetClassID("blob2d");
            info->SetInitInfo(m_blobInfo.get());
            output->Done();
            output->Init(info.get());
        }
        m_output = output;
        const counted<IImageInitInfo> hsv = CloneDatatypeInitInfo<IImageInitInfo>(GetKernelServices(), m_input->GetInitInfo());
        CheckCastResult(hsv.get());
        hsv->SetColorModel(COLOR_MODEL_HSV);
        hsv->SetPixelModel(PIXEL_MODEL_8U);
        m_convert = !hsv->IsEqual(m_input->GetInitInfo());
        auto image = [&] {
            counted<IImage> made = NewDatatype<IImage>("base", "image");
            return made;
        };
        m_hsv = image();
        m_hsv->Init(hsv.get());
        hsv->SetColorModel(COLOR_MODEL_BW);
        for (counted<IImage>* plane : {&m_saturation, &m_hue, &m_hueMask, &m_saturationMask, &m_bound}) {
            *plane = image();
            (*plane)->Init(hsv.get());
        }
        m_blob = NewDatatype<IBlob2D>("base", "blob2d");
        m_blob->Init(m_blobInfo.get());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractColorBlobs::RangeMask(IImage* plane, std::uint8_t target, double threshold, IImage* mask)
{
    const int spread = static_cast<int>(threshold * 255);
    const auto low = static_cast<prim::u8>(std::max(0, target - spread));
    const auto high = static_cast<prim::u8>(std::min(255, target + spread));
    const prim::Size size{plane->GetWidth(), plane->GetHeight()};
    const prim::CView<prim::u8> source{static_cast<const prim::u8*>(static_cast<IMemoryBuffer*>(plane)->GetBuffer()),
                                      plane->GetStep()};
    auto view = [](IImage* image) {
        return prim::View<prim::u8>{static_cast<prim::u8*>(static_cast<IMemoryBuffer*>(image)->GetBuffer()),
                                    image->GetStep()};
    };
    prim::compare_c<prim::u8>(source, low, view(mask), size, prim::Cmp::GreaterEq);
    prim::compare_c<prim::u8>(source, high, view(m_bound.get()), size, prim::Cmp::LessEq);
    // 255 x 255 / 255 inside both bounds, 0 elsewhere.
    static_cast<IArithOp*>(mask)->Multiply(m_bound.get());
}

bool CExtractColorBlobs::BlobFromMask(IImage* mask)
{
    ROI_2D_INT roi{};
    mask->GetRoi(&roi);
    const auto* pixels = static_cast<const std::uint8_t*>(mask->GetRoiData());
    const std::int32_t step = mask->GetStep();
    BrightBox box;
    if (!FindBrightBox(pixels, step, roi.width, roi.height, 0, &box))
        return false;
    const std::int32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    m_blob->SetSize(w, h);
    m_blob->SetPosition(roi.x + box.left, roi.y + box.top);
    const prim::Status status = prim::copy<prim::u8, prim::C1>(
        {pixels + std::ptrdiff_t(box.top) * step + box.left, step}, {m_blob->GetData(), m_blob->GetStep()}, {w, h});
    m_blob->CountPixels();
    if (prim::is_error(status))
        throw CLogicExceptionImpl();
    return true;
}

bool CExtractColorBlobs::OnExecute()
{
    try {
        const TIME now = PassTime();
        if (m_convert)
            m_hsv->Convert(m_input, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        else
            m_hsv->Swap(m_input);
        if (m_list)
            m_list->Clear();
        else
            m_set->Clear();
        m_hue->GetChannel(m_hsv.get(), 0);
        m_saturation->GetChannel(m_hsv.get(), 1);
        const std::int32_t type = m_searchType->GetValue();
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(BlobCount()), m_colors.size());
        for (std::size_t i = 0; i < n && (type == kHueSaturation || type == kHue || type == kSaturation); ++i) {
            const RGB_COLOR_VALUE* color = m_colors[i]->GetValue();
            const HsvBytes target = RgbToHsvBytes(color->red, color->green, color->blue);
            IImage* mask = nullptr;
            if (type != kSaturation) {
                RangeMask(m_hue.get(), target.hue, m_hueThresholds[i]->GetValue(), m_hueMask.get());
                mask = m_hueMask.get();
            }
            if (type != kHue) {
                RangeMask(m_saturation.get(), target.saturation, m_saturationThresholds[i]->GetValue(),
                          m_saturationMask.get());
                if (mask)
                    static_cast<IArithOp*>(mask)->Multiply(m_saturationMask.get());
                else
                    mask = m_saturationMask.get();
            }
            if (!BlobFromMask(mask))
                continue;
            if (m_list)
                m_list->PushBack(m_blob.get());
            else
                counted<ILabelledSet::iterator_type>(m_set->AddItem(m_labels[i]->GetValue(), m_blob.get()));
        }
        m_output->SetCreationTime(now);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractColorBlobs::OnDone()
{
    m_input = nullptr;
    m_set = nullptr;
    m_list = nullptr;
    m_output = nullptr;
    m_blobInfo = counted<IBlob2DInitInfo>();
    m_blob = counted<IBlob2D>();
    m_hsv = m_hue = m_saturation = m_hueMask = m_saturationMask = m_bound = counted<IImage>();
}

}  // namespace Qev
