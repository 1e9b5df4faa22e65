#include "catalogs/imaging/shapes/select_multiple_tracked_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

#include "catalogs/imaging/shapes/shape_routines.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kResetID = "reset";
constexpr const char* kOrderID = "order";
constexpr const char* kExtractionID = "extraction_type";
constexpr const char* kSlotsID = "num_blobs";
constexpr const char* kAutoresetID = "autoreset_on";
constexpr const char* kFramesID = "autoreset_on_frames";
constexpr const char* kPointID = "point";
constexpr const char* kNoShapeMessage = "CSelectMultipleTrackedShapes - Input datatype can't support IShape2D interface\n";

std::string SlotID(const char* prefix, std::int32_t slot) { return prefix + std::to_string(slot); }
std::string BlobID(std::int32_t slot) { return SlotID("blob_", slot); }
std::string LabelID(std::int32_t slot) { return SlotID("label_", slot); }
std::string FoundID(std::int32_t slot) { return SlotID("found_", slot); }

template <class T>
using PointOf = std::conditional_t<std::is_same_v<T, double>, IPoint2DDouble, IPoint2DInt>;

}  // namespace

template <class T>
CSelectMultipleTrackedShapes<T>::CSelectMultipleTrackedShapes(const OBJECT_CREATIONCTX* context)
    : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

template <class T>
void CSelectMultipleTrackedShapes<T>::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInputID).name("Input").description(
            "Labelled set of tracked shapes. Shapes tracking is assumed to be perfomed elsewhere; this block just "
            "selects a subset of the tracked shapes basing on a user-specified criteria").required(true),
        "labeled_set");
    RegisterParameter(pin_info(kResetID).name("Reset").description(
        "Once the shapes to be tracked are selected, they are confirmed in following frames, even if they do not "
        "satisfy the given criteria anymore. E.g., if a criteria is the biggest area, the shape with the highest area "
        "may be selected at a certain time instant; in the subsequent frames it is selected regardless of its area: "
        "i.e., should a biggest shape appear, the current one is still selected and the new one is ignored. The reset "
        "command causes the criteria to be evaluated again, thus, a new set of shapes will be selected.")
                          .trigger_type());
    pin_info order(kOrderID);
    order.name("Order").description("Specifies the order used to extract shapes");
    order.combo({"Ascending", "Descending"}, true, true);
    RegisterIntParameter(order, kAscending);
    pin_info criterion(kExtractionID);
    criterion.name("Criteria").description("Specifies the feature used by the algorithm to extract shapes").run_time(false);
    criterion.combo({"Area", "Height", "Width", "Distance from point"}, true, true);
    RegisterIntParameter(criterion, kArea);
    pin_info slots(kSlotsID);
    slots.name("Num shapes").description("Specifies the maximum number of shapes to be selected.").run_time(false);
    slots.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    RegisterIntParameter(slots, kDefaultSlots);
    pin_info autoreset(kAutoresetID);
    autoreset.name("Autoreset").description("Specifies the autoreset").run_time(false);
    autoreset.combo({"No autoreset", "OnTopN"}, true, true);
    RegisterIntParameter(autoreset, kNoAutoreset);
    BindParameters();
    m_autoresetFrames = nullptr;
    CreateShapeOutputs(m_slotCount->GetValue());
}

template <class T>
void CSelectMultipleTrackedShapes<T>::BindParameters()
{
    m_reset = GetParameterSignature(kResetID);
    m_extraction = GetParameterDatatype<IInt>(kExtractionID);
    m_order = GetParameterDatatype<IInt>(kOrderID);
    m_slotCount = GetParameterDatatype<IInt>(kSlotsID);
    m_autoreset = GetParameterDatatype<IInt>(kAutoresetID);
}

template <class T>
void CSelectMultipleTrackedShapes<T>::CheckSignature()
{
    GetInputSignature(kInputID);
    BindParameters();
    // A stored count past the limit (a patch file may hold a domain without
    // it): the block is declared afresh.
    if (m_slotCount->GetValue() > limits::kMaxDeclaredPins)
        throw CLogicExceptionImpl("%s.", limits::PastLimitText("The number of shapes", m_slotCount->GetValue(),
                                                               limits::kMaxDeclaredPins)
                                              .c_str());
    CheckShapeOutputs(m_slotCount->GetValue());
    m_autoresetFrames = m_autoreset->GetValue() == kOnTopN ? GetParameterDatatype<IInt>(kFramesID) : nullptr;
    if (m_extraction->GetValue() == kDistance)
        GetParameterDatatype<PointOf<T>>(kPointID);
}

template <class T>
void CSelectMultipleTrackedShapes<T>::DoneSignature()
{
    m_reset = nullptr;
    m_extraction = m_order = m_slotCount = m_autoreset = m_autoresetFrames = nullptr;
}

template <class T>
void CSelectMultipleTrackedShapes<T>::CreateShapeOutputs(std::int32_t slots)
{
    for (std::int32_t i = 0; i < slots; ++i) {
        RegisterKernelOutput(pin_info(BlobID(i)).name("Output datatype"), "generic_datatype");
        RegisterKernelOutput(pin_info(LabelID(i)).name("Label"), "string");
        RegisterKernelOutput(pin_info(FoundID(i)).name("Found"), "bool");
    }
    // The outputs of the slots past the new count, up to the first slot that
    // has none of the three.
    for (std::int32_t i = std::max(slots, 0);; ++i) {
        bool any = false;
        for (const std::string& id : {BlobID(i), LabelID(i), FoundID(i)})
            if (FindOutputSignature(id.c_str())) {
                Signature().RemoveOutput(id.c_str());
                any = true;
            }
        if (!any)
            break;
    }
}

template <class T>
void CSelectMultipleTrackedShapes<T>::CheckShapeOutputs(std::int32_t slots)
{
    for (std::int32_t i = 0; i < slots; ++i) {
        GetOutputSignature(BlobID(i).c_str());
        GetOutputSignature(LabelID(i).c_str());
        GetOutputSignature(FoundID(i).c_str());
    }
}

template <class T>
void CSelectMultipleTrackedShapes<T>::DeclarePoint()
{
    RemoveParameter(kPointID);
    pin_info point(kPointID);
    point.name("Point").description("Point that allows to extract a shape according to order parameter value");
    if constexpr (std::is_same_v<T, double>)
        point.point_2d_double_type();
    else
        point.point_2d_int_type();
    RegisterParameter(point);
    auto* value = GetParameterDatatype<PointOf<T>>(kPointID);
    value->SetX(0);
    value->SetY(0);
}

template <class T>
void CSelectMultipleTrackedShapes<T>::DeclareAutoresetFrames()
{
    RemoveParameter(kFramesID);
    m_autoresetFrames = RegisterIntParameter(
        pin_info(kFramesID).name("Frames").description(
            "Number of activations, in a row or not, whose full selection is not the current top N after which the "
            "shapes are selected afresh"),
        kDefaultAutoresetFrames);
}

template <class T>
bool CSelectMultipleTrackedShapes<T>::OnChangingParameter(IParameterPinSignature* parameter, IDatatype* value)
{
    // Past the limit also where a patch file stored a domain without it.
    if (std::string(parameter->GetID()) == kSlotsID && interface_cast<IInt>(value)->GetValue() > limits::kMaxDeclaredPins) {
        NotifyError("%s.", limits::PastLimitText("The number of shapes", interface_cast<IInt>(value)->GetValue(),
                                                  limits::kMaxDeclaredPins)
                               .c_str());
        return false;
    }
    return true;
}

template <class T>
void CSelectMultipleTrackedShapes<T>::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter == m_reset) {
        m_resetPending = true;
        return;
    }
    const std::string id = parameter->GetID();
    if (!IsRunning() && id == kSlotsID) {
        CreateShapeOutputs(GetParameterDatatype<IInt>(kSlotsID)->GetValue());
        FireSignatureChanged();
    } else if (id == kExtractionID) {
        if (GetParameterDatatype<IInt>(kExtractionID)->GetValue() == kDistance)
            DeclarePoint();
        else
            RemoveParameter(kPointID);
        FireSignatureChanged();
    } else if (id == kAutoresetID) {
        if (GetParameterDatatype<IInt>(kAutoresetID)->GetValue() == kOnTopN) {
            DeclareAutoresetFrames();
        } else {
            RemoveParameter(kFramesID);
            m_autoresetFrames = nullptr;
        }
        FireSignatureChanged();
    }
}

template <class T>
bool CSelectMultipleTrackedShapes<T>::OnInit()
{
    try {
        m_input = GetInputDatatype<ILabelledSet>(kInputID);
        m_inputInfo = interface_cast<ILabelledSetInitInfo>(static_cast<IDatatype*>(m_input)->GetInitInfo());
        const std::string catalogID = m_inputInfo->GetCatalogID();
        const std::string classID = m_inputInfo->GetClassID();
        if (!ClassOffersShape2D(GetKernelServices(), catalogID.c_str(), classID.c_str())) {
            m_input = nullptr;
            m_inputInfo = nullptr;
            NotifyError("%s", kNoShapeMessage);
            return false;
        }
        const std::int32_t slots = std::max(m_slotCount->GetValue(), 0);
        m_blobs.assign(std::size_t(slots), nullptr);
        m_labels.assign(std::size_t(slots), nullptr);
        m_found.assign(std::size_t(slots), nullptr);
        IDatatypeInitInfo* elementInfo = m_inputInfo->GetInitInfo();
        for (std::int32_t i = 0; i < slots; ++i) {
            const std::string blobID = BlobID(i);
            SetOutputClass(blobID.c_str(), catalogID, classID);
            IDatatype* blob = GetOutputDatatype<IDatatype>(blobID.c_str());
            if (elementInfo) {
                blob->Done();
                blob->Init(elementInfo);
            }
            m_blobs[std::size_t(i)] = blob;
            m_labels[std::size_t(i)] = GetOutputDatatype<IString>(LabelID(i).c_str());
            m_found[std::size_t(i)] = GetOutputDatatype<IBool>(FoundID(i).c_str());
        }
        m_autoresetFrames = FindParameterDatatype<IInt>(kFramesID);
        m_resetPending = false;
        m_selection.clear();
        m_mismatches = 0;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T>
IShape2D_T<T>* CSelectMultipleTrackedShapes<T>::ShapeOf(IDatatype* item, cast_memo<IShape2D_T<T>, IDatatype>& memo)
{
    return CheckCastResult(memo(item));
}

template <class T>
T CSelectMultipleTrackedShapes<T>::SquaredDistanceFromPoint(T x, T y)
{
    const auto* point = GetParameterDatatype<PointOf<T>>(kPointID);
    if constexpr (std::is_same_v<T, double>) {
        const double dx = std::abs(point->GetX() - x), dy = std::abs(point->GetY() - y);
        return dx * dx + dy * dy;
    } else {
        // In 64 bits, held at the int range's top: a distance past it keeps
        // the order of the smaller ones.
        const std::int64_t dx = std::abs(std::int64_t(point->GetX()) - x);
        const std::int64_t dy = std::abs(std::int64_t(point->GetY()) - y);
        const std::int64_t squared = dx * dx + dy * dy;
        return static_cast<std::int32_t>(std::min<std::int64_t>(squared, std::numeric_limits<std::int32_t>::max()));
    }
}

template <class T>
bool CSelectMultipleTrackedShapes<T>::CriterionValue(std::int32_t criterion, IShape2D_T<T>* shape, T* value)
{
    switch (criterion) {
    case kArea: shape->GetArea(value); return true;
    case kHeight:
    case kWidth: {
        T x = 0, y = 0, width = 0, height = 0;
        shape->GetBoundingBox(&x, &y, &width, &height);
        *value = criterion == kHeight ? height : width;
        return true;
    }
    case kDistance: {
        T x = 0, y = 0;
        shape->GetCenter(&x, &y);
        *value = SquaredDistanceFromPoint(x, y);
        return true;
    }
    default: return false;
    }
}

template <class T>
void CSelectMultipleTrackedShapes<T>::OrderBest(Candidates& candidates, std::size_t count, bool descending)
{
    const auto better = [descending](const Candidate& a, const Candidate& b) {
        if (a.value != b.value)
            return descending ? a.value > b.value : a.value < b.value;
        return descending ? a.place > b.place : a.place < b.place;
    };
    count = std::min(count, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count), candidates.end(),
                      better);
}

template <class T>
void CSelectMultipleTrackedShapes<T>::FillFreeSlots(Selection& frame, Candidates& candidates, std::int32_t slots,
                                                    std::vector<bool>& used)
{
    if (std::int32_t(frame.size()) >= slots || candidates.empty())
        return;
    OrderBest(candidates, std::size_t(slots) - frame.size(), m_order->GetValue() != kAscending);
    std::size_t next = 0;
    for (std::int32_t i = 0; i < slots && next < candidates.size(); ++i) {
        if (used[std::size_t(i)])
            continue;
        frame.emplace(candidates[next++].label, i);
        used[std::size_t(i)] = true;
    }
}

template <class T>
bool CSelectMultipleTrackedShapes<T>::IsSelectionTopN(const Selection& frame, const std::vector<bool>& used,
                                                      std::int32_t slots, std::int32_t criterion, bool descending)
{
    if (m_input->IsEmpty())
        return true;
    if (std::find(used.begin(), used.end(), false) != used.end())
        return true;
    Candidates& all = m_ranked;
    all.clear();
    {
        cast_memo<IShape2D_T<T>, IDatatype> shapes;
        std::int32_t place = 0;
        const counted<ILabelledSet::iterator_type> at(m_input->Begin());
        const counted<ILabelledSet::iterator_type> end(m_input->End());
        for (; !at->IsEqual(end.get()); at->Next(), ++place) {
            T value = 0;
            if (CriterionValue(criterion, ShapeOf(at->Get(), shapes), &value))
                all.push_back({value, place, at->GetLabel()});
        }
    }
    OrderBest(all, std::size_t(slots), descending);
    for (std::size_t i = 0; i < all.size() && i < std::size_t(slots); ++i)
        if (frame.find(all[i].label) == frame.end())
            return false;
    return true;
}

template <class T>
bool CSelectMultipleTrackedShapes<T>::OnExecute()
{
    try {
        const TIME now = PassTime();
        const auto slots = static_cast<std::int32_t>(m_blobs.size());
        Selection frame;
        std::vector<bool> used(std::size_t(slots), false);
        // Reused from one activation to the next, so that a set of the same
        // size allocates nothing.
        Candidates& candidates = m_candidates;
        candidates.clear();
        if (m_resetPending) {
            m_selection.clear();
            m_resetPending = false;
        }
        const std::int32_t criterion = m_extraction->GetValue();
        // Confirmation of the shapes that hold a slot, and the candidates.
        // The set and the selection are both in byte-wise label order: one
        // walk through both finds the held labels.
        {
            cast_memo<IShape2D_T<T>, IDatatype> shapes;
            std::int32_t place = 0;
            auto next = m_selection.begin();
            const counted<ILabelledSet::iterator_type> at(m_input->Begin());
            const counted<ILabelledSet::iterator_type> end(m_input->End());
            for (; !at->IsEqual(end.get()); at->Next(), ++place) {
                const char* label = at->GetLabel();
                int order = 1;
                while (next != m_selection.end() && (order = std::strcmp(next->first.c_str(), label)) < 0)
                    ++next;
                if (order == 0 && next->second >= 0 && next->second < slots) {
                    frame.emplace(next->first, next->second);
                    used[std::size_t(next->second)] = true;
                    if (std::int32_t(frame.size()) == slots)
                        break;
                    continue;
                }
                T value = 0;
                if (CriterionValue(criterion, ShapeOf(at->Get(), shapes), &value))
                    candidates.push_back({value, place, label});
            }
        }
        if (criterion >= kArea && criterion <= kDistance)
            FillFreeSlots(frame, candidates, slots, used);
        if (m_autoreset->GetValue() == kOnTopN) {
            if (!IsSelectionTopN(frame, used, slots, criterion, m_order->GetValue() != kAscending))
                ++m_mismatches;
            // Reached or passed: a count lowered below the mismatches
            // already counted resets at once instead of never.
            const IInt* frames = m_autoresetFrames ? m_autoresetFrames : GetParameterDatatype<IInt>(kFramesID);
            if (m_mismatches >= frames->GetValue()) {
                m_resetPending = true;
                m_mismatches = 0;
            }
        }
        for (const auto& [label, slot] : frame) {
            const auto i = std::size_t(slot);
            CopyDatatype(m_blobs[i], m_input->GetItem(label.c_str()), now);
            m_labels[i]->SetValue(label.c_str());
            m_labels[i]->SetCreationTime(now);
            m_found[i]->SetValue(true);
            m_found[i]->SetCreationTime(now);
        }
        m_selection = std::move(frame);
        for (std::int32_t i = 0; i < slots; ++i)
            if (!used[std::size_t(i)]) {
                m_found[std::size_t(i)]->SetValue(false);
                m_found[std::size_t(i)]->SetCreationTime(now);
            }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T>
void CSelectMultipleTrackedShapes<T>::OnDone()
{
    m_blobs.clear();
    m_labels.clear();
    m_found.clear();
    m_selection.clear();
    // The labels the candidates point at are the set's, gone with it.
    m_candidates = {};
    m_ranked = {};
    m_input = nullptr;
    m_inputInfo = nullptr;
}

template class CSelectMultipleTrackedShapes<std::int32_t>;
template class CSelectMultipleTrackedShapes<double>;

}  // namespace Qev
