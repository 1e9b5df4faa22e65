#include "catalogs/base_math/vector/vector_generator.h"

#include <cmath>
#include <limits>

#include "catalogs/base_math/c_scan.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/block_limits.h"
#include "sdk/lab_calls.h"

namespace Qev {

using namespace math;

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

// A float of the stored text as an int parameter takes it: truncated toward
// zero, held at the int limits (not a number: 0).
std::int32_t Truncated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

// ---- Output functions ------------------------------------------------------------------

template <class T>
CVectorGeneratorBase_T<T>::CVectorGeneratorBase_T(CVectorGenerator* block)
    : m_block(block ? *block
                    : throw CLogicExceptionImpl("CVectorGeneratorBase_T::CVectorGeneratorBase_T -- The vector "
                                                "generator is not correctly initialized.\n"))
{
}

template <class T>
bool CVectorGeneratorBase_T<T>::Init()
{
    counted<IMatrixInitInfo> size = m_block.NewInitInfo<IMatrixInitInfo>(kKernel, ElementTraits<T>::matrixClass);
    const std::int32_t items = m_block.m_size->GetValue();
    const bool row = m_block.m_rowVector->GetValue();
    size->rows = row ? 1 : items;
    size->columns = row ? items : 1;
    m_outputDatatype = m_block.template GetOutputDatatype<IDatatype>("VectorOutput");
    m_output = &MatrixView<T>(m_outputDatatype);
    m_outputDatatype->Init(size.get());
    if (!m_generator)
        throw CLogicExceptionImpl("CVectorGeneratorBase_T::Init -- The vector generator is not correctly initialized.\n");
    CallLab([&] {
        m_generator->SetVectorSize(items);
        m_generator->Reset();
        m_generator->Compute();
    });
    return true;
}

template <class T>
void CVectorGeneratorBase_T<T>::Update()
{
    if (m_generator)
        CallLab([&] { m_generator->Compute(); });
}

template <class T>
bool CVectorGeneratorBase_T<T>::Execute()
{
    if (!m_output || !m_generator || !m_generator->GetVector())
        return true;
    // The output keeps the size it was given at Init.
    if (static_cast<std::int64_t>(m_output->GetRows()) * m_output->GetCols() != m_generator->GetVectorSize())
        return true;
    m_output->SetData(m_generator->GetVector());
    m_block.Stamp(m_outputDatatype);
    return true;
}

template <class T, class I>
CVectorGeneratorProgressive_T<T, I>::CVectorGeneratorProgressive_T(CVectorGenerator* block)
    : CVectorGeneratorBase_T<T>(block)
{
    this->m_generator = std::make_unique<KRLibs::CKRVectorGeneratorProgressiveImpl_T<T>>();
    if (this->m_block.GetLayout())
        this->m_block.SetBlockBitmap(139);
    this->m_block.NotifyBitmapChanged();
}

template <class T, class I>
CVectorGeneratorProgressive_T<T, I>::~CVectorGeneratorProgressive_T()
{
    this->m_block.RemoveParameter("Start");
    this->m_block.RemoveParameter("Step");
}

template <class T, class I>
KRLibs::CKRVectorGeneratorProgressiveImpl_T<T>& CVectorGeneratorProgressive_T<T, I>::Generator()
{
    return static_cast<KRLibs::CKRVectorGeneratorProgressiveImpl_T<T>&>(*this->m_generator);
}

template <class T, class I>
void CVectorGeneratorProgressive_T<T, I>::InitSignature()
{
    const char* type = ElementTraits<T>::scalarClass;
    m_start = this->m_block.template RegisterKernelParameter<I>(
        pin_info("Start").name("Start").description("The starting value for the progressive vector."), type, T{0});
    m_step = this->m_block.template RegisterKernelParameter<I>(
        pin_info("Step").name("Step").description(
            "The step (distance between two consecutive numbers in the vector) for the progressive vector."),
        type, T{1});
}

template <class T, class I>
void CVectorGeneratorProgressive_T<T, I>::CheckSignature()
{
    m_start = this->m_block.template GetParameterDatatype<I>("Start");
    m_step = this->m_block.template GetParameterDatatype<I>("Step");
    Generator().SetStart(m_start->GetValue());
    Generator().SetStep(m_step->GetValue());
}

template <class T, class I>
void CVectorGeneratorProgressive_T<T, I>::DoneSignature()
{
    m_start = nullptr;
    m_step = nullptr;
}

template <class T, class I>
void CVectorGeneratorProgressive_T<T, I>::OnChangedParameter(const std::string& id)
{
    if (id == "Start")
        Generator().SetStart(m_start->GetValue());
    else if (id == "Step")
        Generator().SetStep(m_step->GetValue());
}

// The stored form: " %f %f" of Start and Step, each first rounded to a float.
template <class T, class I>
std::string CVectorGeneratorProgressive_T<T, I>::GetParametersAsText()
{
    const auto text = [](T value) {
        return datatypes::FormatFixed(static_cast<double>(static_cast<float>(value)), 6);
    };
    return " " + text(m_start->GetValue()) + " " + text(m_step->GetValue());
}

// Two numbers as "%f %f" reads them, else 0 and 1; written into the
// parameters directly (no change callbacks) and into the generator.
template <class T, class I>
bool CVectorGeneratorProgressive_T<T, I>::SetParametersFromText(const std::string& text)
{
    float start = 0.0f;
    float step = 1.0f;
    if (text != CVectorGenerator::kNotAvailable) {
        const char* first = text.c_str();
        const char* second = first;
        const float a = ScanFloat(first, &second);
        const char* rest = second;
        const float b = second != first ? ScanFloat(second, &rest) : 0.0f;
        if (second != first && rest != second) {
            start = a;
            step = b;
        }
    }
    T startValue, stepValue;
    if constexpr (std::is_same_v<T, int>) {
        startValue = Truncated(start);
        stepValue = Truncated(step);
    } else {
        startValue = start;
        stepValue = step;
    }
    m_start->SetValue(startValue);
    m_step->SetValue(stepValue);
    Generator().SetStart(startValue);
    Generator().SetStep(stepValue);
    return true;
}

template <class T>
std::unique_ptr<CVectorGeneratorBase_T<T>> CVectorGeneratorsFactory_T<T>::CreateInstance(std::int32_t index) const
{
    if (index != 0)
        throw CLogicExceptionImpl("CVectorGeneratorsFactory_T::CreateInstance -- Unexpected output function selected.");
    return std::make_unique<CVectorGeneratorProgressive_T<T, typename ElementTraits<T>::Scalar>>(m_block);
}

template <class T>
const char* CVectorGeneratorsFactory_T<T>::GetOutputFunctionName(std::int32_t index)
{
    if (index != 0)
        throw CLogicExceptionImpl(
            "CVectorGeneratorsFactory_T::GetOutputFunctionName -- Unexpected output function selected.");
    return "Progressive";
}

template class CVectorGeneratorBase_T<int>;
template class CVectorGeneratorBase_T<double>;
template class CVectorGeneratorsFactory_T<int>;
template class CVectorGeneratorsFactory_T<double>;

// ---- The block -----------------------------------------------------------------------------

CVectorGenerator::CVectorGenerator(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context),
      m_context(*context),
      m_texts(static_cast<std::size_t>(CVectorGeneratorsFactory_T<int>::GetOutputFunctionCount()), kNotAvailable),
      m_index(CVectorGeneratorsFactory_T<int>::GetDefaultOutputFunction())
{
    // It has no input: it runs at the patch start, and again when a new Start
    // or Step has changed the vector while the patch runs.
    ActivateOn({}, true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent(kKernel, "patch-start");
    m_privateData.reset(static_cast<CVectorGeneratorPrivateData*>(CreatePrivateData()));
}

CVectorGenerator::~CVectorGenerator()
{
    try {
        DestroyFunction(false);
    } catch (const IException&) {
    }
    DestroyPrivateData();
}

ISerialize* CVectorGenerator::CreatePrivateData()
{
    return new CVectorGeneratorPrivateData(&m_context, this);
}

void CVectorGenerator::DestroyPrivateData()
{
    if (m_privateData)
        m_privateData->Detach();
    m_privateData.reset();
}

ISerialize* CVectorGenerator::GetPrivateData() { return m_privateData.get(); }
const ISerialize* CVectorGenerator::GetPrivateData() const { return m_privateData.get(); }

std::string CVectorGenerator::CurrentParametersAsText()
{
    if (m_outputType && IntegerItems() && m_intFunction)
        return m_intFunction->GetParametersAsText();
    if (m_outputType && !IntegerItems() && m_doubleFunction)
        return m_doubleFunction->GetParametersAsText();
    return m_texts[static_cast<std::size_t>(m_index)];
}

std::string CVectorGenerator::SavedTexts()
{
    m_texts[static_cast<std::size_t>(m_index)] = CurrentParametersAsText();
    return JoinEscapedStrings(m_texts, kSeparator, kEscape);
}

bool CVectorGenerator::LoadTexts(const std::string& text)
{
    try {
        const std::vector<std::string> parts = SplitEscapedString(text, kSeparator, kEscape);
        if (parts.size() != m_texts.size())
            return false;
        m_texts = parts;
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

void CVectorGenerator::DeclareOutput(bool integer)
{
    RegisterKernelOutput(pin_info("VectorOutput").name("Output vector").description("The generated output vector."),
                         integer ? kIntMatrix : kDoubleMatrix);
}

void CVectorGenerator::CreateFunction(bool integer, std::int32_t index, bool loaded)
{
    const std::string& text = m_texts.at(static_cast<std::size_t>(index));
    const auto start = [&](auto& function) {
        if (loaded)
            function->CheckSignature();
        else
            function->InitSignature();
        function->SetParametersFromText(text);
    };
    if (integer) {
        m_intFunction = m_intFactory.CreateInstance(index);
        start(m_intFunction);
    } else {
        m_doubleFunction = m_doubleFactory.CreateInstance(index);
        start(m_doubleFunction);
    }
}

void CVectorGenerator::DestroyFunction(bool keepText)
{
    const auto destroy = [&](auto& function) {
        if (!function)
            return;
        if (keepText)
            m_texts[static_cast<std::size_t>(m_index)] = function->GetParametersAsText();
        function->Done();
        function->DoneSignature();
        function.reset();
    };
    destroy(m_intFunction);
    destroy(m_doubleFunction);
}

void CVectorGenerator::InitSignature()
{
    DestroyFunction(false);  // one a failed CheckSignature made
    DeclareOutput(false);
    pin_info type("OutputType");
    type.name("Output type")
        .description("The desired type of the items of the output vector. It can be either integer or real.")
        .run_time(false)
        .combo({"Real", "Integer"}, true, true);
    m_outputType = RegisterIntParameter(type, 0);
    m_size = RegisterIntParameter(
        pin_info("Size")
            .name("Size")
            .description("The size of the output vector.")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxWindowLength),
        kDefaultSize);
    m_rowVector = RegisterBoolParameter(pin_info("RowVector")
                                            .name("Row vector")
                                            .description("Set this parameter to true if you want the output vector "
                                                         "to be a row vector; set it to false otherwise.")
                                            .run_time(false),
                                        false);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < CVectorGeneratorsFactory_T<double>::GetOutputFunctionCount(); ++i)
        names.emplace_back(CVectorGeneratorsFactory_T<double>::GetOutputFunctionName(i));
    pin_info function("OutputFunction");
    function.name("Output function")
        .description("The output function that generates the items in the output vector.")
        .run_time(false)
        .combo(names, true, false);
    m_outputFunction = RegisterIntParameter(function, CVectorGeneratorsFactory_T<double>::GetDefaultOutputFunction());
    m_index = m_outputFunction->GetValue();
    m_doubleFunction = m_doubleFactory.CreateInstance(m_index);
    m_doubleFunction->InitSignature();
}

void CVectorGenerator::CheckSignature()
{
    GetOutputSignature("VectorOutput");
    m_outputType = GetParameterDatatype<IInt>("OutputType");
    m_outputFunction = GetParameterDatatype<IInt>("OutputFunction");
    m_size = GetParameterDatatype<IInt>("Size");
    m_rowVector = GetParameterDatatype<IBool>("RowVector");
    const std::int32_t index = m_outputFunction->GetValue();
    if (index < 0 || index >= CVectorGeneratorsFactory_T<double>::GetOutputFunctionCount())
        throw CLogicExceptionImpl("The stored output function %d is none of the %d the block has.\n", index,
                                  CVectorGeneratorsFactory_T<double>::GetOutputFunctionCount());
    m_index = index;
    DestroyFunction(false);
    CreateFunction(IntegerItems(), m_index, true);
}

void CVectorGenerator::DoneSignature()
{
    m_outputType = nullptr;
    m_size = nullptr;
    m_rowVector = nullptr;
    m_outputFunction = nullptr;
}

void CVectorGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "OutputFunction") {
            const std::int32_t index = m_outputFunction->GetValue();
            CVectorGeneratorsFactory_T<double>::GetOutputFunctionName(index);
            DestroyFunction(true);
            m_index = index;
            CreateFunction(IntegerItems(), index, false);
            FireSignatureChanged();
        } else if (id == "OutputType") {
            Signature().RemoveOutput("VectorOutput");
            DeclareOutput(IntegerItems());
            DestroyFunction(false);
            m_index = m_outputFunction->GetValue();
            CreateFunction(IntegerItems(), m_index, false);
            FireSignatureChanged();
        } else if (IntegerItems() && m_intFunction) {
            const std::lock_guard lock(m_mutex);
            m_intFunction->OnChangedParameter(id);
            if (m_initialised) {
                m_intFunction->Update();
                RequestActivation();
            }
        } else if (!IntegerItems() && m_doubleFunction) {
            const std::lock_guard lock(m_mutex);
            m_doubleFunction->OnChangedParameter(id);
            if (m_initialised) {
                m_doubleFunction->Update();
                RequestActivation();
            }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CVectorGenerator::OnInit()
{
    try {
        m_integerAtInit = IntegerItems();
        if (m_integerAtInit)
            m_initialised = m_intFunction && m_intFunction->Init();
        else
            m_initialised = m_doubleFunction && m_doubleFunction->Init();
        return m_initialised;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CVectorGenerator::OnExecute()
{
    try {
        const std::lock_guard lock(m_mutex);
        if (m_integerAtInit)
            return !m_intFunction || m_intFunction->Execute();
        return !m_doubleFunction || m_doubleFunction->Execute();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return true;
    }
}

void CVectorGenerator::OnDone()
{
    m_initialised = false;
    if (m_integerAtInit && m_intFunction)
        m_intFunction->Done();
    else if (!m_integerAtInit && m_doubleFunction)
        m_doubleFunction->Done();
}

}  // namespace Qev
