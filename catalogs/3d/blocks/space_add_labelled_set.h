#pragma once
// SpaceAddLabelledSetInt and SpaceAddLabelledSetDouble
// ("SpaceAddLabelledSetInt", "SpaceAddLabelledSetDouble"): the shapes of
// labelled sets of 3D shapes of catalog "base", int or double, made visible
// and appended to the space that flows through the block (in place). Each
// point becomes a sphere or three axes, each ellipse an ellipsoid, each
// triangle a triangle, each line a segment with arrow heads as asked, each
// trajectory a polyline and each (double) box its faces or its twelve edges,
// in the colour, alpha and thickness of its kind; a kind whose alpha is
// below 1/255 is left out. Labels are not used: every activation appends one
// set of objects per item.
//
// Inputs: InputSpace ("3D", "3D_space"); input_labeled_set_3d,
//   input_labeled_set_3d_1, ... ("base", "base_geometric_labelled_set_3d_int"
//   or "_double"), NumInputs of them
// Output: OutputSpace (in place of InputSpace)
// Parameters: ActivationMode (on the space, on any input; design time),
//   NumInputs (1 to 256, design time; 1), DefaultPointMode (sphere, axis),
//   PointRadius (5), DefaultPointsColor ((1, 0, 0)), PointAxisTickness (5),
//   DefaultXAxisColor, DefaultYAxisColor, DefaultZAxisColor (red, green,
//   blue), DefaultAxisLenght (1; the int block truncates it), and per kind a
//   colour, an alpha (0.8) and a thickness: DefaultPointsAlpha,
//   DefaultBonesTickness (1), ArrowMode (none, begin, end, both),
//   DefaultBonesColor ((0, 1, 0)), DefaultBonesAlpha, DefaultTriangleColor
//   ((0, 1, 1)), DefaultTriangleAlpha, DefaultEllipseColor ((1, 1, 0)),
//   DefaultEllipseAlpha, DefaultRectanglesMode (faces, edges),
//   DefaultRectanglesTickness (1), DefaultRectanglesColor ((0, 0, 1)),
//   DefaultRectanglesAlpha, DefaultTrajectoriesTickness (1),
//   DefaultTrajectoriesColor ((0, 1, 0)), DefaultTrajectoriesAlpha
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"
#include "sdk/catalog_block.h"

namespace Qev {

template <class T>
class CSpaceAddLabelledSet final : public CCatalogBlock {
public:
    static constexpr const char* kSkippedInput = "Input %s carries no labelled set: its shapes are not drawn.\n";

    explicit CSpaceAddLabelledSet(const OBJECT_CREATIONCTX* context);

    // The id of the labelled-set input of an index.
    static std::string InputID(std::int32_t index);
    // The ends of the three axes drawn for a point rotated by the angles
    // (radians about X, then Y, then Z), as offsets from the point: the int
    // block truncates the length and every intermediate coordinate toward
    // zero.
    static void AxisEnds(double length, const double angles[3], double ends[3][3]);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Settings;

    void ApplyActivationMode();
    void ApplyInputCount();
    // The scratch object laid out for the next shape (kept when it already is).
    IObj3D& Scratch(IObj3DInitInfo& layout);
    void AddItem(IDatatype* item, const Settings& settings);
    void AddTrajectory(IDatatype* item, const Settings& settings);
    void AddRectangle(IGeometricRectangle3DDouble& box, const Settings& settings);

    std::vector<ILabelledSet*> m_sets;
    std::vector<bool> m_skipTold;
    ISpace3D* m_output = nullptr;
    counted<IObj3D> m_scratch;
    IObj3DInitInfo* m_scratchLayout = nullptr;
    counted<IObj3D> m_trajectory;
    counted<IDatatype> m_trajectoryPoint;
    counted<IObj3DInitInfo> m_sphereLayout;
    counted<IObj3DInitInfo> m_ellipseLayout;
    counted<IObj3DInitInfo> m_lineLayout;
    counted<IObj3DInitInfo> m_boxLayout;
    counted<IObj3DInitInfo> m_triangleLayout;
    counted<IObj3DInitInfo> m_polylineLayout;
    std::int32_t m_inputCount = 0;
};

extern template class CSpaceAddLabelledSet<std::int32_t>;
extern template class CSpaceAddLabelledSet<double>;

}  // namespace Qev
