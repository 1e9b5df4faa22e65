#include "catalogs/imaging/filters/image_morphological_op.h"

#include "kernel/objects/datatype_helpers.h"
#include "sdk/block_limits.h"
#include "qev/ISerialize.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kOpTypeID = "op-type";
constexpr const char* kIterationsID = "iteractions";

constexpr const char* kOperatorNames[CImageMorphologicalOp::kOperatorCount] = {
    "Erode", "Dilate", "Open", "Close", "Gradient", "Top Hat", "Black Hat",
};

constexpr const char* kUnsupportedFormat =
    "\r\nUnsupported image format for Morphological operation: only Black and White color model and 8 bit or "
    "floating point pixel models are supported.";

class CErode final : public CImageMorphologicalOpStrategy {
public:
    using CImageMorphologicalOpStrategy::CImageMorphologicalOpStrategy;
    void Apply(IImage& image, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Erode();
    }
};

class CDilate final : public CImageMorphologicalOpStrategy {
public:
    using CImageMorphologicalOpStrategy::CImageMorphologicalOpStrategy;
    void Apply(IImage& image, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Dilate();
    }
};

class COpen final : public CImageMorphologicalOpStrategy {
public:
    using CImageMorphologicalOpStrategy::CImageMorphologicalOpStrategy;
    void Apply(IImage& image, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Erode();
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Dilate();
    }
};

class CClose final : public CImageMorphologicalOpStrategy {
public:
    using CImageMorphologicalOpStrategy::CImageMorphologicalOpStrategy;
    void Apply(IImage& image, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Dilate();
        for (std::int32_t i = 0; i < count && Going(); ++i)
            image.Erode();
    }
};

// The compound operators: a work image holding a copy of the image, made on
// the first application (anew when the image's format changed) and refreshed
// on every later one.
class CWithWorkImage : public CImageMorphologicalOpStrategy {
public:
    using CImageMorphologicalOpStrategy::CImageMorphologicalOpStrategy;

protected:
    IImage& CopyOf(IImage& image)
    {
        IImage* work = m_work ? dynamic_cast<IImage*>(m_work.get()) : nullptr;
        if (work && work->GetWidth() == image.GetWidth() && work->GetHeight() == image.GetHeight() &&
            work->GetPixelModel() == image.GetPixelModel() && work->GetColorModel() == image.GetColorModel()) {
            interface_cast<ISerialize>(m_work.get())->CopyFrom(interface_cast<ISerialize>(&image));
            return *work;
        }
        m_work = counted<IDatatype>(CloneDatatype(Services(), &image));
        return *CheckCastResult(dynamic_cast<IImage*>(m_work.get()));
    }

private:
    counted<IDatatype> m_work;
};

class CGradient final : public CWithWorkImage {
public:
    using CWithWorkImage::CWithWorkImage;
    void Apply(IImage& image, std::int32_t count) override
    {
        IImage& work = CopyOf(image);
        for (std::int32_t i = 0; i < count && Going(); ++i) {
            image.Dilate();
            work.Erode();
        }
        image.SubtractAbsolute(&work);
    }
};

// Top hat (with the opening) and black hat (with the closing): the image
// less the operator's result.
template <class Operator>
class CHat final : public CWithWorkImage {
public:
    explicit CHat(IKernelServices* services) : CWithWorkImage(services), m_operator(services)
    {
        m_operator.SetStopCheck([this] { return !Going(); });
    }
    void Apply(IImage& image, std::int32_t count) override
    {
        IImage& work = CopyOf(image);
        m_operator.Apply(work, count);
        image.SubtractAbsolute(&work);
    }

private:
    Operator m_operator;
};

}  // namespace

std::unique_ptr<CImageMorphologicalOpStrategy> CImageMorphologicalOpStrategy::Create(std::int32_t opType,
                                                                                   IKernelServices* services)
{
    switch (opType) {
    case CImageMorphologicalOp::kErode: return std::make_unique<CErode>(services);
    case CImageMorphologicalOp::kDilate: return std::make_unique<CDilate>(services);
    case CImageMorphologicalOp::kOpen: return std::make_unique<COpen>(services);
    case CImageMorphologicalOp::kClose: return std::make_unique<CClose>(services);
    case CImageMorphologicalOp::kGradient: return std::make_unique<CGradient>(services);
    case CImageMorphologicalOp::kTopHat: return std::make_unique<CHat<COpen>>(services);
    case CImageMorphologicalOp::kBlackHat: return std::make_unique<CHat<CClose>>(services);
    default: return nullptr;
    }
}

CImageMorphologicalOp::CImageMorphologicalOp(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageMorphologicalOp::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Image").description("This is the input image.").image_type());
    pin_info opType(kOpTypeID);
    opType.name("Operator type")
        .description("This parameter define the type of morphological operation applied. May assume one of "
                     "following values: erode; dilate; open; close; gradient; top hat; black hat.\nAll operations "
                     "use a pyramidal 3x3 mask.\r\n");
    combo_layout& items = opType.combo(kOperatorCount, true, true);
    for (std::int32_t value = 0; value < kOperatorCount; ++value)
        items.item(value, kOperatorNames[value]);
    m_opType = RegisterIntParameter(opType, kDefaultOperator);
    pin_info iterations(kIterationsID);
    iterations.name("Iterations")
        .description("Specifies the number of times the morphologic operator is applied to the image.");
    iterations.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxRepetitions, true).bounds(BOUNDED_REPETITION, limits::kMaxRepetitions);
    m_iterations = RegisterIntParameter(iterations, kDefaultIterations);
    RegisterOutput(
        pin_info(kOutputID).name("Output").description("This is the output image.").image_type().inplace_id(kInputID));
}

void CImageMorphologicalOp::CheckSignature()
{
    GetInputSignature(kInputID);
    m_opType = GetParameterDatatype<IInt>(kOpTypeID);
    m_iterations = GetParameterDatatype<IInt>(kIterationsID);
    GetOutputSignature(kOutputID);
}

void CImageMorphologicalOp::OnChangedParameter(const std::string& id)
{
    if (id == kOpTypeID)
        m_strategyStale = true;
}

bool CImageMorphologicalOp::OnChangingParameter(const std::string& id, IDatatype* value)
{
    // Past the limit also where a patch file stored a domain without it.
    if (id == kIterationsID && dynamic_cast<IInt&>(*value).GetValue() > limits::kMaxRepetitions) {
        NotifyError("%s.", limits::PastLimitText("Iterations", dynamic_cast<IInt&>(*value).GetValue(),
                                                  limits::kMaxRepetitions)
                               .c_str());
        return false;
    }
    return true;
}

bool CImageMorphologicalOp::OnInit()
{
    if (const std::int32_t count = m_iterations->GetValue(); count < 0 || count > limits::kMaxRepetitions) {
        NotifyError("Iterations is %d: it must lie between 0 and %d.", count, limits::kMaxRepetitions);
        return false;
    }
    m_input = GetInputDatatype<IImage>(kInputID);
    const std::int32_t pixelModel = m_input->GetPixelModel();
    if (m_input->GetColorModel() != COLOR_MODEL_BW ||
        (pixelModel != PIXEL_MODEL_8U && pixelModel != PIXEL_MODEL_32F)) {
        NotifyError("%s", kUnsupportedFormat);
        return false;
    }
    return true;
}

bool CImageMorphologicalOp::OnExecute()
{
    const std::int32_t count = m_iterations->GetValue();
    if (m_strategyStale.exchange(false))
        m_strategy.reset();
    if (!m_strategy) {
        m_strategy = CImageMorphologicalOpStrategy::Create(m_opType->GetValue(), GetKernelServices());
        if (m_strategy)
            m_strategy->SetStopCheck([this] { return IsStopRequested(); });
    }
    if (!m_strategy)
        return true;
    m_strategy->Apply(*m_input, count);
    return true;
}

void CImageMorphologicalOp::OnDone() { m_input = nullptr; }

}  // namespace Qev
