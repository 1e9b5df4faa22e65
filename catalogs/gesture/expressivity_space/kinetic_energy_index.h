#pragma once
// KineticEnergyIndex ("KineticEnergyIndex"): how much a body moves. For each
// new skeleton it sums, over the weighted point list, w * 0.5 * v^2, v being
// the speed of a listed joint (3D double point) or bone (3D double line, the
// mean of its two end points' speeds) since the previous skeleton.
//
// Input:  KineticEnergyIndexInput (base base_geometric_labelled_set_3d_double;
//         activates, required)
// Output: KineticEnergyIndexOutput (kernel double), written every execution.
// Parameters: KineticEnergyIndexAlgorithmType (0 "use points", 1 "use
//   bones"), the weighted point list (KineticEnergyIndexInputType,
//   KineticEnergyFileName, KineticEnergySaveToFile, KineticEnergyLoadFromFile,
//   KineticEnergyIndexPointNumber, PointsList, PointDelete, PointName,
//   PointAdd; design time), KineticEnergyReferencePoint (a joint whose
//   position is taken off every other's; missing: absolute coordinates),
//   KineticEnergyTimeMode (0 "Ignore": per frame, 1 "User defined": per
//   KineticEnergyNominalFreq, enabled only then, 2 "Automatic": per second
//   from the skeletons' time stamps) and one weight parameter per listed
//   label (design and run time).
//
// Changing the algorithm with the OpenNI or Microsoft SDK preset lists that
// preset's joints or bones anew with their default weights; the custom list
// stays and is read as joints or bones.
//
// With "Automatic", a skeleton no later than the previous one would give
// infinite speeds: it is skipped (nothing written, a Debug message) and the
// previous one stays the reference for the next.
//
// While the skeletons keep their labels and item kinds from one execution to
// the next, the listed labels are matched with the items once and each item
// is read through the face taken when it came; any other skeleton is matched
// label by label. A skeleton that tells its items version is walked only
// when that version changes: otherwise its points are read in one call.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogs/gesture/expressivity_space/weighted_point_list.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/gesture_block.h"

namespace Qev {

class CKineticEnergyIndex final : public CGestureProcessingBlock {
public:
    explicit CKineticEnergyIndex(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kUsePoints = 0;
    static constexpr std::int32_t kUseBones = 1;
    static constexpr std::int32_t kIgnoreTime = 0;
    static constexpr std::int32_t kUserDefinedTime = 1;
    static constexpr std::int32_t kAutomaticTime = 2;
    static constexpr std::int32_t kDefaultNominalFrequency = 30;
    static constexpr std::int32_t kInitialPointCount = 24;

    using Point = std::array<double, 3>;
    // The energy of one item moving from `before` to `now` with the
    // reference moving from `reference0` to `reference`, over the time step.
    static double PointEnergy(double weight, const Point& now, const Point& before, const Point& reference,
                              const Point& reference0, double dt);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    gesture::PointListKind ListKind() const;
    double TimeStep(TIME time) const;
    double Energy(bool sameItems, double dt, const Point& reference) const;

    gesture::CWeightedPointList m_list;
    IInt* m_algorithm = nullptr;
    IString* m_reference = nullptr;
    IInt* m_timeMode = nullptr;
    IInt* m_nominalFrequency = nullptr;

    ILabelledSet* m_input = nullptr;
    IDouble* m_output = nullptr;

    // The point and line items of a skeleton, each kind in ascending label
    // order (the order of the list's labels), so that the energy walks the
    // list and both skeletons once.
    struct Item {
        std::string label;
        Point first;
        Point second;  // lines only
    };
    struct Items {
        std::vector<Item> points;
        std::vector<Item> lines;
    };
    // The item of the label in a kind sorted by label, looked for from `at`
    // on (which moves past the smaller labels); null when there is none.
    static const Item* FindItem(const std::vector<Item>& items, std::vector<Item>::const_iterator& at,
                                const std::string& label);
    double MatchedEnergy(const Items& now, const Items& before, double dt, const Point& reference) const;

    // The point and line items of the latest skeleton in the set's order,
    // with the face each was read through (kept while the set holds the same
    // item of the same class at that place).
    struct Slot {
        std::string label;
        bool line = false;
        const IDatatype* item = nullptr;
        const IObjectClass* itemClass = nullptr;
        IGeometricPoint3DDouble* point = nullptr;
        IGeometricLine3DDouble* lineFace = nullptr;
        std::size_t position = 0;  // of the item in the set
    };
    using Coordinates = std::array<double, 6>;  // a point's, or a line's two ends
    // The skeleton's items into the slots and `m_now`; true when the labels
    // and kinds are those of the previous skeleton (otherwise the previous
    // slots are kept in `m_previousSlots`).
    bool Collect();
    // The coordinates of the same items as the last walk, into `m_now` or
    // (the points) `m_bulkNow`.
    void ReadSameItems();
    // The latest coordinates of the slot's item.
    const double* NowAt(std::size_t slot) const;
    void ForgetSkeletons();
    bool Classify(const IObjectClass* itemClass, bool& line);
    void ReadSlot(Slot& slot, IDatatype* item, const IObjectClass* itemClass, Coordinates& at);
    Items ItemsOf(const std::vector<Slot>& slots, const std::vector<Coordinates>& coordinates) const;
    // The listed labels found in the slots of the algorithm's kind, in the
    // list's order, and the reference's slot; made again after any change of
    // the slots, the list or the reference label.
    void PlanTerms();
    Point Reference();

    // The input's bulk faces (null where it has none), and its items version
    // when the slots were last made from it (0: not known).
    const ILabelledItemArrays* m_inputArrays = nullptr;
    const I3DPointArrayDouble* m_inputPoints = nullptr;
    std::uint64_t m_slotsVersion = 0;
    std::size_t m_itemCount = 0;  // of the set at that version
    // The points of the latest and of the previous skeleton as the bulk face
    // read them (three per item of the set), and whether the point slots'
    // coordinates are there rather than in `m_now` and `m_before`.
    std::vector<double> m_bulkNow;
    std::vector<double> m_bulkBefore;
    bool m_nowInBulk = false;
    bool m_beforeInBulk = false;
    // The slots of lines, read one by one beside the bulk points.
    std::vector<std::size_t> m_lineSlots;

    std::vector<Slot> m_slots;
    std::vector<Slot> m_previousSlots;
    std::vector<Coordinates> m_now;
    std::vector<Coordinates> m_before;
    // A listed label found in the slots, with its weight as the parameter
    // had it when the terms were planned (any parameter change plans them
    // anew).
    struct Term {
        std::size_t slot;
        std::size_t position;  // of the item in the set
        double weight;
    };
    std::vector<Term> m_terms;
    bool m_termsReady = false;
    std::string m_termsReference;
    std::ptrdiff_t m_referenceSlot = -1;
    const IObjectClass* m_pointClass = nullptr;
    const IObjectClass* m_lineClass = nullptr;
    TIME m_previousTime = 0;
    bool m_havePrevious = false;
    Point m_previousReference{};
};

}  // namespace Qev
