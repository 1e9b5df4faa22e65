#include "catalogs/leap/blocks/leap_extractor.h"

#include <exception>
#include <utility>

#include "qev/IInitInfos.h"

namespace Qev::leap {

namespace {

constexpr const char* kLabelledSetClass = "labeled_set";
constexpr const char* kFrameIDOutput = "frameID";
constexpr const char* kTimestampOutput = "timestamp";
constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;

struct KindPins {
    const char* parameterID;
    const char* parameterName;
    const char* parameterDescription;
    const char* outputID;
    const char* outputName;
    const char* outputDescription;
    // The description of the output when its parameter turns true again.
    const char* readdedDescription;
    const char* itemClassID;
};

constexpr KindPins kKindPins[] = {
    {"pointsparam", "Activate Pointables Output",
     "If set to TRUE, the block will generate an output of Pointables LabelledSet", "pointableLS", "PointableLS",
     "LabelledSet of Pointables", "LabelledSet of Pointables", kPointableClassID},
    {"handsparam", "Activate Hands Output", "If set to TRUE, the block will generate an output of Hands LabelledSet",
     "handLS", "HandLS", "LabelledSet of Hands", "LabelledSet of Hands", kHandClassID},
    {"gesturesparam", "Activate Gestures Output",
     "If set to TRUE, the block will generate an output of Gestures LabelledSet", "gestureLS", "GestureLS",
     "LabelledSet of Gestures", "LabelledSet of Gesture", kGestureClassID},
};

// The gesture kinds enabled on connection, in the order they are enabled.
constexpr std::int32_t kEnabledGestures[] = {kGestureTypeCircle, kGestureTypeKeyTap, kGestureTypeScreenTap,
                                             kGestureTypeSwipe};

pin_info SetOutput(const KindPins& pins, const char* description)
{
    return std::move(pin_info(pins.outputID).name(pins.outputName).description(description));
}

}  // namespace

CLeapExtractor::CLeapExtractor(const OBJECT_CREATIONCTX* context, SourceOpener open)
    : CCatalogBlock(context), m_open(open), m_source(open ? open() : nullptr)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CLeapExtractor::~CLeapExtractor() { m_source.reset(); }

// ---- Signature -----------------------------------------------------------------------------

void CLeapExtractor::InitSignature()
{
    for (std::size_t k = 0; k < kKinds; ++k) {
        const KindPins& pins = kKindPins[k];
        m_activations[k] = RegisterBoolParameter(
            pin_info(pins.parameterID).name(pins.parameterName).description(pins.parameterDescription).run_time(false),
            true);
    }
    RegisterKernelOutput(pin_info(kFrameIDOutput).name("FrameID")
                             .description("Frame ID, a counter starting from the connection instant"),
                         "int");
    RegisterKernelOutput(pin_info(kTimestampOutput).name("TimeStamp")
                             .description("TimeStamp in milliseconds, starting from the connection instant"),
                         "int");
    for (const KindPins& pins : kKindPins)
        RegisterKernelOutput(SetOutput(pins, pins.outputDescription), kLabelledSetClass);
}

void CLeapExtractor::CheckSignature()
{
    // A stored signature without one of the parameters, the counter, the
    // time stamp or the set of an active parameter raises here, and the block
    // declares its own signature afresh.
    for (std::size_t k = 0; k < kKinds; ++k)
        m_activations[k] = GetParameterDatatype<IBool>(kKindPins[k].parameterID);
    GetOutputSignature(kFrameIDOutput);
    GetOutputSignature(kTimestampOutput);
    for (std::size_t k = 0; k < kKinds; ++k)
        if (m_activations[k]->GetValue())
            GetOutputSignature(kKindPins[k].outputID);
}

void CLeapExtractor::DoneSignature() { m_activations = {}; }

void CLeapExtractor::OnChangedParameter(const std::string& id)
{
    for (std::size_t k = 0; k < kKinds; ++k) {
        const KindPins& pins = kKindPins[k];
        if (id != pins.parameterID || !m_activations[k])
            continue;
        if (m_activations[k]->GetValue())
            RegisterKernelOutput(SetOutput(pins, pins.readdedDescription), kLabelledSetClass);
        else
            Signature().RemoveOutput(pins.outputID);
    }
    FireSignatureChanged();
}

// ---- Life ----------------------------------------------------------------------------------

bool CLeapExtractor::OnInit()
{
    m_sets = {};
    try {
        m_frameID = GetOutputDatatype<IInt>(kFrameIDOutput);
        m_timestamp = GetOutputDatatype<IInt>(kTimestampOutput);
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (!m_activations[k]->GetValue())
                continue;
            ILabelledSet* set = GetOutputDatatype<ILabelledSet>(kKindPins[k].outputID);
            counted<ILabelledSetInitInfo> info = NewInitInfo<ILabelledSetInitInfo>("kernel", kLabelledSetClass);
            info->SetCatalogID(kCatalogID);
            info->SetClassID(kKindPins[k].itemClassID);
            set->Init(info.get());
            m_sets[k] = set;
        }
        {
            // Only the room: the ring holds the controller's frames alone.
            std::lock_guard lock(m_queueLock);
            m_queue.set_capacity(kFrameQueueCapacity);
        }
        m_conversion.emplace(GetKernelServices());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    m_sets = {};
    m_frameID = m_timestamp = nullptr;
    return false;
}

bool CLeapExtractor::OnStart()
{
    if (!m_source && m_open)
        m_source = m_open();
    if (!m_source) {
        NotifyError("%s", kSdkNotAvailable);
        return false;
    }
    m_gestures = m_activations[kGestures]->GetValue();
    try {
        m_source->AddListener(*this);
        return true;
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    return false;
}

void CLeapExtractor::OnConnect(IHandTrackingSource& source)
{
    if (!m_gestures)
        return;
    for (std::int32_t type : kEnabledGestures)
        source.EnableGesture(type, true);
}

void CLeapExtractor::OnFrame(FrameRecord&& frame)
{
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(std::move(frame));
    }
    RequestActivation();
}

bool CLeapExtractor::OnExecute()
{
    std::size_t remaining = 0;
    {
        std::lock_guard lock(m_queueLock);
        // Nothing queued (an activation no frame asked for): no output
        // changes, so nothing runs downstream, and nothing failed either.
        if (m_queue.empty())
            return true;
        m_taken = std::move(m_queue.front());
        m_queue.pop_front();
        remaining = m_queue.size();
    }
    m_frameID->SetValue(static_cast<std::int32_t>(m_taken.id));
    Stamp(m_frameID);
    m_timestamp->SetValue(static_cast<std::int32_t>(m_taken.timestampMicroseconds / kMicrosecondsPerMillisecond));
    Stamp(m_timestamp);
    const TIME now = PassTime();
    if (m_sets[kPointables])
        m_conversion->ConvertPointables(m_taken.pointables, *m_sets[kPointables], now);
    if (m_sets[kHands])
        m_conversion->ConvertHands(m_taken.hands, *m_sets[kHands], now);
    if (m_sets[kGestures])
        m_conversion->ConvertGestures(m_taken.gestures, *m_sets[kGestures], now);
    if (remaining > 0)
        RequestActivation();
    return true;
}

void CLeapExtractor::OnStop()
{
    try {
        if (m_source)
            m_source->RemoveListener(*this);
    } catch (const std::exception&) {
    }
}

void CLeapExtractor::OnDone()
{
    m_frameID = m_timestamp = nullptr;
    m_sets = {};
    m_conversion.reset();
    std::lock_guard lock(m_queueLock);
    m_queue.clear();
}

}  // namespace Qev::leap
