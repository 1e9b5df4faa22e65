#pragma once
// CreateSkeleton3D ("RGB-D_Common", "CreateSkeleton3D-Double"): one frame of
// a motion-capture suit, a row vector of numbers, as a 3D skeleton: a
// labelled set of 3D points keyed by joint name, and the list of the names.
//
// Input:  inputmatrix (kernel double-matrix; activates): row 0 is the vector;
//         further columns and rows are not read.
// Outputs: output_labelled_set_3d (base base_geometric_labelled_set_3d_double),
//          output_label_list (kernel list of strings), the joints' names in
//          the layout's order.
// Parameter: skeletontypeeration (design time): 0 "Xsens", 27 segments of 7
//   values (x, y, z, one unused value, the rotation angles about x, y and z),
//   189 values; 1 "Animazoo", 26 joints, all x values, then all y, then all z,
//   78 values.
//
// Each activation replaces both outputs' contents. A vector shorter than its
// layout is reported as an error, the outputs left as they were.
#include <cstdint>

#include "qev/IList.h"
#include "qev/ILabelledSet.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCreateSkeleton3D final : public CCatalogBlock {
public:
    explicit CCreateSkeleton3D(const OBJECT_CREATIONCTX* context);

    enum ELayout : std::int32_t { kXsens = 0, kAnimazoo = 1 };
    static constexpr std::int32_t kXsensSegments = 27;
    static constexpr std::int32_t kXsensValuesPerSegment = 7;
    static constexpr std::int32_t kAnimazooJoints = 26;

    // The joint names of the layouts, in vector order.
    static const char* const kXsensNames[kXsensSegments];
    static const char* const kAnimazooNames[kAnimazooJoints];

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    // A new point at (x, y, z), turned by the angles, under the name in the
    // skeleton and at the list's end.
    void AddJoint(const char* name, double x, double y, double z, const double* angles);

    IInt* m_layout = nullptr;
    IMatrix<double>* m_input = nullptr;
    ILabelledSet* m_skeleton = nullptr;
    IList* m_names = nullptr;
};

}  // namespace Qev
