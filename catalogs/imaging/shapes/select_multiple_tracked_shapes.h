#pragma once
// SelectMultipleTrackedShape ("select_multiple_tracked_blobs" for double
// shapes, "select_multiple_tracked_blobs_int" for int shapes): up to N shapes
// of a labelled set, whose labels a tracker keeps stable, each held on a fixed
// output slot. A shape that has a slot keeps it for as long as its label is
// in the set, whatever its criterion value becomes; a free slot (lowest index
// first) takes the best shape without a slot by the criterion: area, height or
// width of its bounding box, or squared distance of its centre from `point`,
// smallest first (Ascending; of equal values the smaller label) or largest
// first (Descending; of equal values the larger label). A reset (the trigger,
// or with "OnTopN" the autoreset after `autoreset_on_frames` activations, in a
// row or not, whose full selection was not the current top N) makes the next
// activation choose afresh.
//
// Input:      input (labelled set of shapes)
// Outputs:    for each slot i < N: blob_<i> (the element class, a copy of the
//             shape), label_<i> (string), found_<i> (bool: the slot holds a
//             shape of this frame); a free slot's blob and label keep their values
// Parameters: reset (trigger), order (0 Ascending, 1 Descending),
//             extraction_type (0 Area, 1 Height, 2 Width, 3 Distance from point;
//             design time), num_blobs (N from 1 to the limit of declared
//             pins of sdk/block_limits.h, 1; design time),
//             autoreset_on (0 No autoreset, 1 OnTopN; design time);
//             with extraction_type 3: point (point_2d of T, (0, 0));
//             with autoreset_on 1: autoreset_on_frames (5)
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "kernel/objects/remembered_cast.h"
#include "qev/IGeometric2D.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

template <class T>
class CSelectMultipleTrackedShapes final : public CImagingBlock {
public:
    enum Criterion : std::int32_t { kArea = 0, kHeight = 1, kWidth = 2, kDistance = 3 };
    enum Order : std::int32_t { kAscending = 0, kDescending = 1 };
    enum Autoreset : std::int32_t { kNoAutoreset = 0, kOnTopN = 1 };
    static constexpr std::int32_t kDefaultSlots = 1;
    static constexpr std::int32_t kDefaultAutoresetFrames = 5;

    explicit CSelectMultipleTrackedShapes(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(IParameterPinSignature* parameter, IDatatype* value) override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Label -> slot, in byte-wise label order (the labelled set's order).
    using Selection = std::map<std::string, std::int32_t, std::less<>>;
    // A shape by its criterion value, its place in the set and its label
    // (the set's own text, while the activation lasts).
    struct Candidate {
        T value;
        std::int32_t place;
        const char* label;
    };
    using Candidates = std::vector<Candidate>;
    // The first `count` candidates, best first: the smallest value first
    // (Ascending; of equal values the earlier in the set, the smaller label)
    // or the largest (Descending; of equal values the later, the larger
    // label).
    static void OrderBest(Candidates& candidates, std::size_t count, bool descending);

    void BindParameters();
    void CreateShapeOutputs(std::int32_t slots);
    void CheckShapeOutputs(std::int32_t slots);
    void DeclarePoint();
    void DeclareAutoresetFrames();
    // The shape interface of an item of the set (the cast exception without),
    // the cast remembered over the items of one walk.
    static IShape2D_T<T>* ShapeOf(IDatatype* item, cast_memo<IShape2D_T<T>, IDatatype>& memo);
    // Whether the criterion gives a value, and the value.
    bool CriterionValue(std::int32_t criterion, IShape2D_T<T>* shape, T* value);
    T SquaredDistanceFromPoint(T x, T y);
    void FillFreeSlots(Selection& frame, Candidates& candidates, std::int32_t slots, std::vector<bool>& used);
    bool IsSelectionTopN(const Selection& frame, const std::vector<bool>& used, std::int32_t slots,
                         std::int32_t criterion, bool descending);

    IParameterPinSignature* m_reset = nullptr;
    IInt* m_extraction = nullptr;
    IInt* m_order = nullptr;
    IInt* m_slotCount = nullptr;
    IInt* m_autoreset = nullptr;
    IInt* m_autoresetFrames = nullptr;

    ILabelledSet* m_input = nullptr;
    ILabelledSetInitInfo* m_inputInfo = nullptr;
    std::vector<IDatatype*> m_blobs;
    std::vector<IString*> m_labels;
    std::vector<IBool*> m_found;

    Selection m_selection;
    // The shapes without a slot, and every shape ranked (OnTopN).
    Candidates m_candidates;
    Candidates m_ranked;
    bool m_resetPending = false;
    std::int32_t m_mismatches = 0;
};

extern template class CSelectMultipleTrackedShapes<std::int32_t>;
extern template class CSelectMultipleTrackedShapes<double>;

}  // namespace Qev
