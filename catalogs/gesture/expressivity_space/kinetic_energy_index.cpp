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
    // The weights' parameters may be listed anew.
    m_termsReady = false;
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
        m_inputArrays = dynamic_cast<const ILabelledItemArrays*>(m_input);
        m_inputPoints = dynamic_cast<const I3DPointArrayDouble*>(m_input);
        m_output = GetOutputDatatype<IDouble>(kOutput);
        ForgetSkeletons();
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

bool CKineticEnergyIndex::Classify(const IObjectClass* itemClass, bool& line)
{
    // The class objects are compared by address once known by their ids.
    if (itemClass == m_pointClass || itemClass == m_lineClass) {
        line = itemClass == m_lineClass;
        return true;
    }
    const char* id = itemClass ? itemClass->GetID() : nullptr;
    if (id && std::strcmp(id, kPointClass) == 0) {
        m_pointClass = itemClass;
        line = false;
        return true;
    }
    if (id && std::strcmp(id, kLineClass) == 0) {
        m_lineClass = itemClass;
        line = true;
        return true;
    }
    return false;
}

void CKineticEnergyIndex::ReadSlot(Slot& slot, IDatatype* item, const IObjectClass* itemClass, Coordinates& at)
{
    if (slot.item != item || slot.itemClass != itemClass) {
        slot.item = item;
        slot.itemClass = itemClass;
        slot.point = nullptr;
        slot.lineFace = nullptr;
        if (slot.line)
            slot.lineFace = CheckCastResult(dynamic_cast<IGeometricLine3DDouble*>(item));
        else
            slot.point = CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(item));
    }
    if (slot.line) {
        const IGeometricLine3DDouble& line = *slot.lineFace;
        at = {line.GetX1(), line.GetY1(), line.GetZ1(), line.GetX2(), line.GetY2(), line.GetZ2()};
    } else {
        slot.point->GetPoint(at.data());
    }
}

void CKineticEnergyIndex::ForgetSkeletons()
{
    m_slots.clear();
    m_previousSlots.clear();
    m_now.clear();
    m_before.clear();
    m_terms.clear();
    m_termsReady = false;
    m_slotsVersion = 0;
    m_bulkNow.clear();
    m_bulkBefore.clear();
    m_nowInBulk = false;
    m_beforeInBulk = false;
}

void CKineticEnergyIndex::ReadSameItems()
{
    // The points in one call where the set gives them so (their slots'
    // coordinates then stay in the bulk array), the lines one by one.
    m_nowInBulk = m_inputPoints != nullptr;
    if (m_nowInBulk) {
        // The set holds as many items as at the last walk.
        m_bulkNow.resize(3 * m_itemCount);
        m_inputPoints->GetPoints(m_bulkNow.data(), nullptr, static_cast<std::int32_t>(m_itemCount));
        for (const std::size_t k : m_lineSlots)
            m_slots[k].lineFace->GetLine(m_now[k].data());
        return;
    }
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        const Slot& slot = m_slots[k];
        if (slot.line)
            slot.lineFace->GetLine(m_now[k].data());
        else
            slot.point->GetPoint(m_now[k].data());
    }
}

const double* CKineticEnergyIndex::NowAt(std::size_t slot) const
{
    return m_nowInBulk && !m_slots[slot].line ? &m_bulkNow[3 * m_slots[slot].position] : m_now[slot].data();
}

bool CKineticEnergyIndex::Collect()
{
    const std::uint64_t version = m_inputArrays ? m_inputArrays->GetItemsVersion() : 0;
    if (version != 0 && version == m_slotsVersion) {
        // The same item objects under the same labels as the last walk.
        m_now.resize(m_slots.size());
        ReadSameItems();
        return true;
    }
    m_slotsVersion = 0;
    if (m_beforeInBulk) {
        // The previous skeleton's points back into its slots, for the match
        // of two skeletons of different items.
        for (std::size_t k = 0; k < m_slots.size() && k < m_before.size(); ++k)
            if (!m_slots[k].line)
                std::copy_n(&m_bulkBefore[3 * m_slots[k].position], 3, m_before[k].data());
        m_beforeInBulk = false;
    }
    m_nowInBulk = false;
    m_now.resize(m_slots.size());
    std::size_t count = 0;
    std::size_t position = 0;
    bool same = true;
    const auto differ = [this, &same] {
        if (same) {
            same = false;
            m_previousSlots = m_slots;
            m_termsReady = false;
        }
    };
    gesture::ForEachItem(*m_input, [&](const char* label, IDatatype* item) {
        bool line = false;
        const IObjectClass* itemClass = item ? item->GetClass() : nullptr;
        const std::size_t at = position++;
        if (!item || !Classify(itemClass, line))
            return;
        if (same && (count >= m_slots.size() || m_slots[count].line != line ||
                     !gesture::SameLabel(m_slots[count].label.c_str(), label)))
            differ();
        if (count >= m_slots.size()) {
            m_slots.emplace_back();
            m_now.emplace_back();
        }
        Slot& slot = m_slots[count];
        if (!same && (slot.line != line || slot.label != label)) {
            slot = Slot{label, line};
        }
        if (slot.position != at) {
            // The terms know their items by place in the set.
            slot.position = at;
            m_termsReady = false;
        }
        ReadSlot(slot, item, itemClass, m_now[count]);
        ++count;
    });
    if (count != m_slots.size())
        differ();
    m_slots.resize(count);
    m_now.resize(count);
    m_lineSlots.clear();
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k].line)
            m_lineSlots.push_back(k);
    m_itemCount = position;
    m_slotsVersion = version;
    return same;
}

CKineticEnergyIndex::Items CKineticEnergyIndex::ItemsOf(const std::vector<Slot>& slots,
                                                        const std::vector<Coordinates>& coordinates) const
{
    Items items;
    for (std::size_t k = 0; k < slots.size() && k < coordinates.size(); ++k) {
        const Coordinates& c = coordinates[k];
        (slots[k].line ? items.lines : items.points).push_back({slots[k].label, {c[0], c[1], c[2]}, {c[3], c[4], c[5]}});
    }
    const auto byLabel = [](const Item& x, const Item& y) { return x.label < y.label; };
    for (std::vector<Item>* kind : {&items.points, &items.lines})
        if (!std::is_sorted(kind->begin(), kind->end(), byLabel))
            std::sort(kind->begin(), kind->end(), byLabel);
    return items;
}

void CKineticEnergyIndex::PlanTerms()
{
    m_terms.clear();
    const bool bones = m_algorithm->GetValue() == kUseBones;
    for (const auto& [label, weight] : m_list.Labels())
        for (std::size_t k = 0; k < m_slots.size(); ++k)
            if (m_slots[k].line == bones && m_slots[k].label == label) {
                m_terms.push_back({k, m_slots[k].position, weight ? weight->GetValue() : 0.0});
                break;
            }
    m_termsReference = m_reference->GetValue();
    m_referenceSlot = -1;
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k].label == m_termsReference) {
            m_referenceSlot = static_cast<std::ptrdiff_t>(k);
            break;
        }
    m_termsReady = true;
}

CKineticEnergyIndex::Point CKineticEnergyIndex::Reference()
{
    const char* label = m_reference->GetValue();
    if (!m_termsReady || m_termsReference != label)
        PlanTerms();
    if (label[0] == '\0')
        return {0.0, 0.0, 0.0};
    if (m_referenceSlot >= 0 && !m_slots[static_cast<std::size_t>(m_referenceSlot)].line) {
        const double* c = NowAt(static_cast<std::size_t>(m_referenceSlot));
        return {c[0], c[1], c[2]};
    }
    // Not a point of the skeleton: absent, or an item that is no point.
    if (!m_input->Contains(label))
        return {0.0, 0.0, 0.0};
    return PointOf(*CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(m_input->GetItem(label))));
}

const CKineticEnergyIndex::Item* CKineticEnergyIndex::FindItem(const std::vector<Item>& items,
                                                             std::vector<Item>::const_iterator& at,
                                                             const std::string& label)
{
    while (at != items.end() && at->label < label)
        ++at;
    return at != items.end() && at->label == label ? &*at : nullptr;
}

double CKineticEnergyIndex::Energy(bool sameItems, double dt, const Point& reference) const
{
    if (!m_havePrevious)
        return 0.0;
    if (!sameItems)
        return MatchedEnergy(ItemsOf(m_slots, m_now), ItemsOf(m_previousSlots, m_before), dt, reference);
    // The same items as before: the planned terms, slot for slot.
    const bool bones = m_algorithm->GetValue() == kUseBones;
    double energy = 0.0;
    if (!bones) {
        // The displacements summed, then divided by the squared time step
        // once (the same within rounding as dividing each speed).
        // Each skeleton's points in its bulk array (at the item's place in
        // the set) or in the slots.
        // The references as locals, which the coordinates cannot alias; each
        // squared displacement apart from the running sum.
        const double r[3] = {reference[0], reference[1], reference[2]};
        const double r0[3] = {m_previousReference[0], m_previousReference[1], m_previousReference[2]};
        // Two running sums, the terms taken in pairs, so that each addition
        // need not wait for the one before.
        const auto term = [&](const double* now, const double* before, double w) {
            const double dx = (now[0] - r[0]) - (before[0] - r0[0]);
            const double dy = (now[1] - r[1]) - (before[1] - r0[1]);
            const double dz = (now[2] - r[2]) - (before[2] - r0[2]);
            return w * (dx * dx + dy * dy + dz * dz);
        };
        const auto nowOf = [&](const Term& t) {
            return m_nowInBulk ? &m_bulkNow[3 * t.position] : m_now[t.slot].data();
        };
        const auto beforeOf = [&](const Term& t) {
            return m_beforeInBulk ? &m_bulkBefore[3 * t.position] : m_before[t.slot].data();
        };
        double even = 0.0, odd = 0.0;
        const std::size_t n = m_terms.size();
        std::size_t k = 0;
        if (m_nowInBulk && m_beforeInBulk) {
            const double* nowBase = m_bulkNow.data();
            const double* beforeBase = m_bulkBefore.data();
            for (; k + 1 < n; k += 2) {
                const Term& a = m_terms[k];
                const Term& b = m_terms[k + 1];
                even += term(nowBase + 3 * a.position, beforeBase + 3 * a.position, a.weight);
                odd += term(nowBase + 3 * b.position, beforeBase + 3 * b.position, b.weight);
            }
        }
        for (; k < n; ++k)
            (k % 2 == 0 ? even : odd) += term(nowOf(m_terms[k]), beforeOf(m_terms[k]), m_terms[k].weight);
        return 0.5 * (even + odd) / (dt * dt);
    }
    for (const Term& term : m_terms) {
        const Coordinates& now = m_now[term.slot];
        const Coordinates& before = m_before[term.slot];
        const double w = term.weight;
        const Point first{now[0], now[1], now[2]}, first0{before[0], before[1], before[2]};
        const Point second{now[3], now[4], now[5]}, second0{before[3], before[4], before[5]};
        const double s1 = std::sqrt(SquaredNorm(Velocity(first, first0, reference, m_previousReference, dt)));
        const double s2 = std::sqrt(SquaredNorm(Velocity(second, second0, reference, m_previousReference, dt)));
        const double v = (s1 + s2) * 0.5;
        energy += w * 0.5 * v * v;
    }
    return energy;
}

double CKineticEnergyIndex::MatchedEnergy(const Items& current, const Items& previous, double dt,
                                          const Point& reference) const
{
    const bool bones = m_algorithm->GetValue() == kUseBones;
    const std::vector<Item>& now = bones ? current.lines : current.points;
    const std::vector<Item>& before = bones ? previous.lines : previous.points;
    auto atNow = now.begin();
    auto atBefore = before.begin();
    double energy = 0.0;
    for (const auto& [label, weight] : m_list.Labels()) {
        const Item* item = FindItem(now, atNow, label);
        const Item* previousItem = FindItem(before, atBefore, label);
        if (!item || !previousItem)
            continue;
        const double w = weight ? weight->GetValue() : 0.0;
        if (!bones) {
            energy += PointEnergy(w, item->first, previousItem->first, reference, m_previousReference, dt);
        } else {
            const double s1 = std::sqrt(
                SquaredNorm(Velocity(item->first, previousItem->first, reference, m_previousReference, dt)));
            const double s2 = std::sqrt(
                SquaredNorm(Velocity(item->second, previousItem->second, reference, m_previousReference, dt)));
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
        const bool sameItems = Collect();
        const Point reference = Reference();
        const double energy = Energy(sameItems, dt, reference);
        std::swap(m_now, m_before);
        std::swap(m_bulkNow, m_bulkBefore);
        m_beforeInBulk = m_nowInBulk;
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
    ForgetSkeletons();
    m_input = nullptr;
    m_inputArrays = nullptr;
    m_inputPoints = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
