#pragma once
// One labelled-set output of the motion-capture readers: the points of a
// record stored under their labels, as double 3D points.
//
// The labels of a file are given once; a write then names which of them the
// record holds and gives their coordinates (and angles, for rigid bodies). The
// set is made afresh (cleared, one new point per label present) when the
// labels present change or when the set's items changed since the last write
// (a reader that took an item, say); otherwise the same points take the new
// values in one call of the set's bulk face. Either way the set holds the
// same labels and values afterwards, so a write costs no allocation while a
// file plays. Two points of one label in a record: the later one is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IGeometric3D.h"
#include "qev/IKernelServices.h"
#include "qev/ILabelledSet.h"

namespace Qev::varlo {

class LabelledPointsOutput {
public:
    // The set the output writes (null: none); the labels stay.
    void Bind(ILabelledSet* set, IKernelServices* services);
    ILabelledSet* Set() const { return m_set; }

    // The labels of the file's points, in record order.
    void SetLabels(std::vector<std::string> labels);
    std::size_t LabelCount() const { return m_labels.size(); }
    const std::vector<std::string>& Labels() const { return m_labels; }

    // Writes the points of the labels whose `present` flag is set (null: all),
    // point i at xyz[3i .. 3i + 2] and, when `angles` is not null, its angles
    // about X, Y and Z at the same places; the others are left out of the set.
    void Write(const double* xyz, const double* angles = nullptr, const std::uint8_t* present = nullptr);

private:
    void Rebuild(const double* xyz, const double* angles);

    ILabelledSet* m_set = nullptr;
    IKernelServices* m_services = nullptr;
    I3DPointArrayDouble* m_bulk = nullptr;
    const ILabelledItemArrays* m_arrays = nullptr;

    // A distinct label in the set's order (byte-wise) and the record's points
    // that carry it, in record order.
    struct Slot {
        std::string label;
        std::vector<std::size_t> points;
    };
    std::vector<std::string> m_labels;
    std::vector<Slot> m_slots;
    // Whether each slot was present in the last write, the point each present
    // slot took, in set order, and the set's items version after that write
    // (0: none yet).
    std::vector<std::uint8_t> m_slotPresent;
    std::vector<std::size_t> m_sources;
    std::uint64_t m_version = 0;
    std::vector<double> m_xyz;
    std::vector<double> m_angles;
};

}  // namespace Qev::varlo
