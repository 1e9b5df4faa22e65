#include "catalogs/leap/extractor/frame_conversion.h"

#include <cmath>
#include <limits>

#include <boost/math/special_functions/round.hpp>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"

namespace Qev::leap {

namespace {

constexpr double kPi = 3.141592653589793;

std::string Label(std::int32_t id) { return std::to_string(id); }

// The texts of the controller's codes; null for a code without one.
const char* TypeText(std::int32_t type)
{
    switch (type) {
    case kGestureTypeInvalid: return "Invalid";
    case kGestureTypeSwipe: return "Swipe";
    case kGestureTypeCircle: return "Circle";
    case kGestureTypeScreenTap: return "Screen Tap";
    case kGestureTypeKeyTap: return "Key Tap";
    default: return nullptr;
    }
}

const char* StateText(std::int32_t state)
{
    switch (state) {
    case kGestureStateInvalid: return "INVALID";
    case kGestureStateStart: return "START";
    case kGestureStateUpdate: return "PROGRESS";
    case kGestureStateStop: return "STOP";
    default: return nullptr;
    }
}

// The labels a set holds.
void CollectLabels(const ILabelledSet& set, std::set<std::string>& labels)
{
    struct Collector final : ILabelledCollectionConstVisitor<IDatatype> {
        std::set<std::string>* labels;
        bool Visit(const char* label, IDatatype*) override
        {
            labels->insert(label ? label : "");
            return true;
        }
    } collector;
    collector.labels = &labels;
    set.Accept(&collector);
}

double Hundredths(float value) { return RoundToHundredths(static_cast<double>(value)); }
double Whole(float value) { return RoundToWhole(static_cast<double>(value)); }

}  // namespace

double RoundToHundredths(double value) { return std::floor(value * 100 + 0.5) / 100; }

double RoundToWhole(double value)
{
    if (!std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(boost::math::iround(value));
}

double RadiansToWholeDegrees(double radians) { return RoundToWhole(radians * 180 / kPi); }

// Computed in double from the single-precision components, narrowed to single
// precision as the controller's own angles are.
double PitchOf(const Vector3& v) { return static_cast<float>(std::atan2(double{v.y}, -double{v.z})); }
double RollOf(const Vector3& v) { return static_cast<float>(std::atan2(double{v.x}, -double{v.y})); }
double YawOf(const Vector3& v) { return static_cast<float>(std::atan2(double{v.x}, -double{v.z})); }

template <class I, class Record, class FillItem>
void CFrameConversion::Convert(Kind kind, const char* classID, const std::vector<Record>& records, ILabelledSet& set,
                               TIME now, FillItem fill)
{
    if (records.empty()) {
        set.Clear();
        if (m_hadEntries[kind])
            set.SetCreationTime(now);
        m_hadEntries[kind] = false;
        return;
    }
    m_hadEntries[kind] = true;
    m_stale.clear();
    CollectLabels(set, m_stale);
    for (const Record& record : records) {
        const std::string label = Label(record.id);
        if (set.Contains(label.c_str())) {
            fill(*CheckCastResult(dynamic_cast<I*>(set.GetItem(label.c_str()))), record);
            m_stale.erase(label);
            continue;
        }
        IDatatype* made = m_services->CreateDatatype(kCatalogID, classID);
        counted<IDatatype> held(made);
        fill(*CheckCastResult(dynamic_cast<I*>(made)), record);
        set.SetItem(made, label.c_str());
    }
    for (const std::string& label : m_stale)
        set.EraseLabel(label.c_str());
    set.SetCreationTime(now);
}

void CFrameConversion::ConvertPointables(const std::vector<PointableRecord>& pointables, ILabelledSet& set, TIME now)
{
    Convert<IPointable>(kPointables, kPointableClassID, pointables, set, now,
                        [this](IPointable& item, const PointableRecord& record) { Fill(item, record); });
}

void CFrameConversion::ConvertHands(const std::vector<HandRecord>& hands, ILabelledSet& set, TIME now)
{
    Convert<IHand>(kHands, kHandClassID, hands, set, now,
                   [this](IHand& item, const HandRecord& record) { Fill(item, record); });
}

void CFrameConversion::ConvertGestures(const std::vector<GestureRecord>& gestures, ILabelledSet& set, TIME now)
{
    Convert<IGesture>(kGestures, kGestureClassID, gestures, set, now,
                      [this](IGesture& item, const GestureRecord& record) { Fill(item, record); });
}

void CFrameConversion::Fill(IPointable& item, const PointableRecord& p)
{
    item.SetID(p.id);
    item.SetTipPosition(Hundredths(p.tipPosition.x), Hundredths(p.tipPosition.y), Hundredths(p.tipPosition.z));
    item.SetStabilizedTipPosition(Hundredths(p.stabilizedTipPosition.x), Hundredths(p.stabilizedTipPosition.y),
                                  Hundredths(p.stabilizedTipPosition.z));
    item.SetTimeVisible(Whole(p.timeVisible));
    item.SetTipVelocity(Whole(p.tipVelocity.x), Whole(p.tipVelocity.y), Whole(p.tipVelocity.z));
    item.SetTouchDistance(Hundredths(p.touchDistance));
    item.SetLength(Whole(p.length));
    item.SetWidth(Whole(p.width));
    item.SetPitch(RadiansToWholeDegrees(PitchOf(p.direction)));
    item.SetRoll(RadiansToWholeDegrees(RollOf(p.direction)));
    item.SetYaw(RadiansToWholeDegrees(YawOf(p.direction)));
}

void CFrameConversion::Fill(IHand& item, const HandRecord& h)
{
    item.SetID(h.id);
    item.SetPalmPosition(Hundredths(h.palmPosition.x), Hundredths(h.palmPosition.y), Hundredths(h.palmPosition.z));
    item.SetStabilizedPalmPosition(Hundredths(h.stabilizedPalmPosition.x), Hundredths(h.stabilizedPalmPosition.y),
                                   Hundredths(h.stabilizedPalmPosition.z));
    item.SetPalmVelocity(Whole(h.palmVelocity.x), Whole(h.palmVelocity.y), Whole(h.palmVelocity.z));
    item.SetSphereCenter(Whole(h.sphereCenter.x), Whole(h.sphereCenter.y), Whole(h.sphereCenter.z));
    item.SetSphereRadius(Whole(h.sphereRadius));
    item.SetTimeVisible(Whole(h.timeVisible));
    item.SetPitch(RadiansToWholeDegrees(PitchOf(h.direction)));
    item.SetRoll(RadiansToWholeDegrees(RollOf(h.palmNormal)));
    item.SetYaw(RadiansToWholeDegrees(YawOf(h.direction)));
    if (!h.pointableIDs.empty()) {
        item.ClearPointableIDs();
        for (std::int32_t id : h.pointableIDs)
            item.AddPointableID(Label(id));
    }
}

void CFrameConversion::Fill(IGesture& item, const GestureRecord& g)
{
    if (const char* type = TypeText(g.type))
        m_type = type;
    if (const char* state = StateText(g.state))
        m_state = state;
    item.SetID(g.id);
    item.SetDuration(static_cast<std::int32_t>(g.durationMicroseconds / 1000));
    item.SetState(m_state);
    item.SetType(m_type);
    if (!g.handIDs.empty()) {
        item.ClearHandIDs();
        for (std::int32_t id : g.handIDs)
            item.AddHandID(Label(id));
    }
    if (!g.pointableIDs.empty()) {
        item.ClearPointableIDs();
        for (std::int32_t id : g.pointableIDs)
            item.AddPointableID(Label(id));
    }
}

}  // namespace Qev::leap
