#include "catalogs/gesture/expressivity_space/kinetic_energy_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "catalogs/gesture/labelled_items.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric3D.h"

namespace Qev {

namespace {

constexpr const char* kInput = "KineticEnergyIndexInput";
constexpr const char* kOutput = "KineticEnergyIndexOutput";
constexpr const char* kAlgorithm = "KineticEnergyIndexAlgorithmType";
constexpr const char* kReference = "KineticEnergyReferencePoint";
constexpr const char* kTimeMode = "KineticEnergyTimeMode";
constexpr const char* kNominalFrequency = "KineticEnergyNominalFreq";

constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr const char* kLineClass = "base_geometric_line_3d_double";
constexpr const char* kSetClass = "base_geometric_labelled_set_3d_double";
constexpr double kTicksPerSecond = 1e7;

constexpr const char* kNoTimeStep =
    "Kinetic Energy Index: the skeleton is no later than the previous one: it is skipped.\n";

constexpr gesture::PointListIds kListIds{"KineticEnergyIndexInputType",
                                         "input type, a preset of kinect points can be selected",
                                         "KineticEnergyIndexPointNumber",
                                         CKineticEnergyIndex::kInitialPointCount,
                                         "KineticEnergyFileName",
                                         "KineticEnergySaveToFile",
                                         "KineticEnergyLoadFromFile",
                                         1};

bool IsOfClass(IDatatype* item, const char* classID)
{
    return item && std::strcmp(item->GetClass()->GetID(), classID) == 0;
}

CKineticEnergyIndex::Point PointOf(const IGeometricPoint3DDouble& p) { return {p.GetX(), p.GetY(), p.GetZ()}; }

// The displacement of an item relative to the reference, per time step.
CKineticEnergyIndex::Point Velocity(const CKineticEnergyIndex::Point& now, const CKineticEnergyIndex::Point& before,
                                    const CKineticEnergyIndex::Point& reference,
                                    const CKineticEnergyIndex::Point& reference0, double dt)
{
    CKineticEnergyIndex::Point v;
    for (int k = 0; k < 3; ++k)
        v[k] = ((now[k] - reference[k]) - (before[k] - reference0[k])) / dt;
    return v;
}

double SquaredNorm(const CKineticEnergyIndex::Point& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

}  // namespace

CKineticEnergyIndex::CKineticEnergyIndex(const OBJECT_CREATIONCTX* context)
    : CGestureProcessingBlock(context), m_list(*this, kListIds, gesture::PointListKind::kAllJoints)
{
    ActivateOn({kInput});
}

double CKineticEnergyIndex::PointEnergy(double weight, const Point& now, const Point& before, const Point& reference,
                                        const Point& reference0, double dt)
{
    return weight * 0.5 * SquaredNorm(Velocity(now, before, reference, reference0, dt));
}

gesture::PointListKind CKineticEnergyIndex::ListKind() const
{
    return m_algorithm && m_algorithm->GetValue() == kUseBones ? gesture::PointListKind::kBones
                                                               : gesture::PointListKind::kAllJoints;
}

void CKineticEnergyIndex::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Geometric labelled set of 3D objects: it considers only points and lines.")
                      .description("A labelled set containing the 3D objects on which the block computes cinematic "
                                   "energy.")
                      .type_catalog_id("base").type_class_id(kSetClass).required(true));
    pin_info algorithm(kAlgorithm);
    algorithm.name("Algorithm").description("Algorithm to be used to compute the Kinetic Energy Index.")
        .run_time(false);
    algorithm.combo({"use points", "use bones"}, true, true);
    m_algorithm = RegisterIntParameter(algorithm, kUsePoints);
    m_list.SetKind(ListKind());
    m_list.DeclarePresetParameter();
    m_list.DeclareListParameters();
    m_reference = RegisterStringParameter(
        pin_info(kReference).name("Reference point name")
            .description("If a point with this name is found in the input labelled set then all the other points' "
                         "coordinates are translated by this point's coordinates.")
            .run_time(true),
        "");
    pin_info timeMode(kTimeMode);
    timeMode.name("Time mode").description("The mode in which the frequency of the incoming data is computed")
        .run_time(true);
    timeMode.combo({"Ignore", "User defined", "Automatic"}, true, true);
    m_timeMode = RegisterIntParameter(timeMode, kIgnoreTime);
    m_nominalFrequency = RegisterIntParameter(
        pin_info(kNominalFrequency).name("Nominal Frequency").description("The nominal frequency").run_time(true)
            .enabled(false),
        kDefaultNominalFrequency);
    m_list.ApplyLabelPreset();
    m_list.RegisterPointsList();
    RegisterOutput(pin_info(kOutput).name("Kinetic Energy Index")
                       .description("The Kinetic Energy Index of the input 3D objects. Depending on the block's "
                                    "parameters the index is computed on points or lines.")
                       .double_type());
}

void CKineticEnergyIndex::CheckSignature()
{
    GetInputSignature(kInput);
    m_algorithm = GetParameterDatatype<IInt>(kAlgorithm);
    m_list.SetKind(ListKind());
    m_list.FetchParameters();
    m_reference = GetParameterDatatype<IString>(kReference);
    m_timeMode = GetParameterDatatype<IInt>(kTimeMode);
    m_nominalFrequency = GetParameterDatatype<IInt>(kNominalFrequency);
    GetOutputSignature(kOutput);
    if (!m_list.ReadPointsList())
        throw CLogicExceptionImpl("Reset signature");
}

void CKineticEnergyIndex::DoneSignature()
{
    m_algorithm = nullptr;
    m_reference = nullptr;
    m_timeMode = nullptr;
    m_nominalFrequency = nullptr;
}

bool CKineticEnergyIndex::OnChangingParameter(const std::string& id, IDatatype* value)
{
    return m_list.AcceptsChange(id, value);
}

void CKineticEnergyIndex::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kAlgorithm) {
            m_list.SetKind(ListKind());
            if (GetParameterDatatype<IInt>(kListIds.preset)->GetValue() != gesture::CustomLabels) {
                m_list.RemoveWeightParameters();
                m_list.ApplyLabelPreset();
                m_list.RegisterPointsList();
                FireSignatureChanged();
            }
            return;
        }
        if (m_list.OnChangedParameter(id))
            return;
        if (id == kTimeMode) {
            EnableParameter(kNominalFrequency, GetParameterDatatype<IInt>(kTimeMode)->GetValue() == kUserDefinedTime);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CKineticEnergyIndex::OnInit()
{
    try {
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        m_output = GetOutputDatatype<IDouble>(kOutput);
        m_previous = {};
        m_previousTime = 0;
        m_havePrevious = false;
        m_previousReference = {};
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

double CKineticEnergyIndex::TimeStep(TIME time) const
{
    switch (m_timeMode->GetValue()) {
    case kUserDefinedTime:
        return 1.0 / static_cast<double>(m_nominalFrequency->GetValue());
    case kAutomaticTime:
        return static_cast<double>(time - m_previousTime) / kTicksPerSecond;
    default:
        return 1.0;
    }
}

CKineticEnergyIndex::Point CKineticEnergyIndex::Reference() const
{
    const char* label = m_reference->GetValue();
    if (label[0] == '\0' || !m_input->Contains(label))
        return {0.0, 0.0, 0.0};
    return PointOf(*CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(m_input->GetItem(label))));
}

void CKineticEnergyIndex::Collect(Items& items)
{
    items.points.clear();
    items.lines.clear();
    gesture::ForEachItem(*m_input, [&items](const char* label, IDatatype* item) {
        if (IsOfClass(item, kPointClass)) {
            items.points.push_back({label, PointOf(*CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(item))), {}});
        } else if (IsOfClass(item, kLineClass)) {
            const auto* line = CheckCastResult(dynamic_cast<IGeometricLine3DDouble*>(item));
            items.lines.push_back({label,
                                   {line->GetX1(), line->GetY1(), line->GetZ1()},
                                   {line->GetX2(), line->GetY2(), line->GetZ2()}});
        }
    });
    const auto byLabel = [](const Item& x, const Item& y) { return x.label < y.label; };
    for (std::vector<Item>* kind : {&items.points, &items.lines})
        if (!std::is_sorted(kind->begin(), kind->end(), byLabel))
            std::sort(kind->begin(), kind->end(), byLabel);
}

const CKineticEnergyIndex::Item* CKineticEnergyIndex::FindItem(const std::vector<Item>& items,
                                                             std::vector<Item>::const_iterator& at,
                                                             const std::string& label)
{
    while (at != items.end() && at->label < label)
        ++at;
    return at != items.end() && at->label == label ? &*at : nullptr;
}

double CKineticEnergyIndex::Energy(double dt, const Point& reference) const
{
    const bool bones = m_algorithm->GetValue() == kUseBones;
    const std::vector<Item>& now = bones ? m_current.lines : m_current.points;
    const std::vector<Item>& before = bones ? m_previous.lines : m_previous.points;
    auto atNow = now.begin();
    auto atBefore = before.begin();
    double energy = 0.0;
    for (const auto& [label, weight] : m_list.Labels()) {
        const Item* current = FindItem(now, atNow, label);
        const Item* previous = FindItem(before, atBefore, label);
        if (!current || !previous)
            continue;
        const double w = weight ? weight->GetValue() : 0.0;
        if (!bones) {
            energy += PointEnergy(w, current->first, previous->first, reference, m_previousReference, dt);
        } else {
            const double s1 =
                std::sqrt(SquaredNorm(Velocity(current->first, previous->first, reference, m_previousReference, dt)));
            const double s2 = std::sqrt(
                SquaredNorm(Velocity(current->second, previous->second, reference, m_previousReference, dt)));
            const double v = (s1 + s2) * 0.5;
            energy += w * 0.5 * v * v;
        }
    }
    return energy;
}

bool CKineticEnergyIndex::OnExecute()
{
    try {
        const TIME time = m_input->GetCreationTime();
        const double dt = TimeStep(time);
        if (m_timeMode->GetValue() == kAutomaticTime && m_havePrevious && !(dt > 0.0)) {
            NotifyDebug("%s", kNoTimeStep);
            return true;
        }
        const Point reference = Reference();
        Collect(m_current);
        const double energy = Energy(dt, reference);
        std::swap(m_current, m_previous);
        m_previousTime = time;
        m_havePrevious = true;
        m_previousReference = reference;
        m_output->SetValue(energy);
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

void CKineticEnergyIndex::OnDone()
{
    m_previous = {};
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
