#include "catalogs/3d/blocks/space_add_labelled_set.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "catalogs/3d/blocks/packed_colors.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "qev/IGeometric3D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInputSpace = "InputSpace";
constexpr const char* kOutputSpace = "OutputSpace";
constexpr const char* kInputPrefix = "input_labeled_set_3d";

constexpr const char* kActivationMode = "ActivationMode";
constexpr const char* kNumInputs = "NumInputs";
constexpr const char* kPointMode = "DefaultPointMode";
constexpr const char* kPointRadius = "PointRadius";
constexpr const char* kPointsColor = "DefaultPointsColor";
constexpr const char* kAxisThickness = "PointAxisTickness";
constexpr const char* kAxisColors[3] = {"DefaultXAxisColor", "DefaultYAxisColor", "DefaultZAxisColor"};
constexpr const char* kAxisLength = "DefaultAxisLenght";
constexpr const char* kPointsAlpha = "DefaultPointsAlpha";
constexpr const char* kBonesThickness = "DefaultBonesTickness";
constexpr const char* kArrowMode = "ArrowMode";
constexpr const char* kBonesColor = "DefaultBonesColor";
constexpr const char* kBonesAlpha = "DefaultBonesAlpha";
constexpr const char* kTriangleColor = "DefaultTriangleColor";
constexpr const char* kTriangleAlpha = "DefaultTriangleAlpha";
constexpr const char* kEllipseColor = "DefaultEllipseColor";
constexpr const char* kEllipseAlpha = "DefaultEllipseAlpha";
constexpr const char* kRectanglesMode = "DefaultRectanglesMode";
constexpr const char* kRectanglesThickness = "DefaultRectanglesTickness";
constexpr const char* kRectanglesColor = "DefaultRectanglesColor";
constexpr const char* kRectanglesAlpha = "DefaultRectanglesAlpha";
constexpr const char* kTrajectoriesThickness = "DefaultTrajectoriesTickness";
constexpr const char* kTrajectoriesColor = "DefaultTrajectoriesColor";
constexpr const char* kTrajectoriesAlpha = "DefaultTrajectoriesAlpha";
// A parameter of an older form of the block.
constexpr const char* kOlderPointDivisions = "PointDivs";

constexpr std::int32_t kOnSpaceChanged = 0;
constexpr std::int32_t kOnAnyInputChanged = 1;
constexpr std::int32_t kPointAsAxes = 1;
constexpr std::int32_t kRectangleFaces = 0;
constexpr std::int32_t kRectangleEdges = 1;
constexpr double kDefaultAlpha = 0.8;
constexpr double kDefaultPointRadius = 5;
constexpr double kDefaultAxisThickness = 5;
constexpr double kDefaultAxisLength = 1;
constexpr double kDefaultThickness = 1;

// The box's twelve edges over the corners GetVertices gives.
constexpr int kBoxEdges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {2, 1}, {5, 1}, {2, 6},
                                  {2, 3}, {3, 7}, {4, 5}, {4, 7}, {5, 6}, {6, 7}};

template <class T>
struct Flavour;
template <>
struct Flavour<std::int32_t> {
    static constexpr const char* kSetClass = "base_geometric_labelled_set_3d_int";
    static constexpr const char* kPointClass = "base_geometric_point_3d_int";
    using Trajectory = IIntGeometricTrajectory3D;
    using Point = IGeometricPoint3DInt;
};
template <>
struct Flavour<double> {
    static constexpr const char* kSetClass = "base_geometric_labelled_set_3d_double";
    static constexpr const char* kPointClass = "base_geometric_point_3d_double";
    using Trajectory = IDoubleGeometricTrajectory3D;
    using Point = IGeometricPoint3DDouble;
};

// A coordinate as the block's element type keeps it: the int block truncates
// toward zero (saturating, not a number giving 0).
template <class T>
double Kept(double value)
{
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (!(value == value))
            return 0;
        constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
        constexpr double kLowest = std::numeric_limits<std::int32_t>::lowest();
        return value >= kHighest ? kHighest : value <= kLowest ? kLowest : std::trunc(value);
    } else {
        return value;
    }
}

// A kind's alpha parameter as the top byte of its packed colours.
std::uint8_t AlphaByte(double alpha) { return ColorByte(alpha); }

void Angles(IDatatype* item, double angles[3])
{
    angles[0] = angles[1] = angles[2] = 0;
    if (auto* rotate = dynamic_cast<I3DRotate*>(item))
        rotate->GetAngles(angles);
}

}  // namespace

// The parameter values of one execution, read once.
template <class T>
struct CSpaceAddLabelledSet<T>::Settings {
    std::int32_t arrowMode = 0;
    std::int32_t pointMode = 0;
    std::int32_t rectanglesMode = 0;
    float pointRadius = 0;
    float axisThickness = 0;
    double axisLength = 0;
    float bonesThickness = 0;
    float rectanglesThickness = 0;
    float trajectoriesThickness = 0;
    PackedColor points = 0;
    PackedColor axes[3] = {};
    PackedColor triangles = 0;
    PackedColor ellipses = 0;
    PackedColor bones = 0;
    PackedColor rectangles = 0;
    PackedColor trajectories = 0;
};

template <class T>
CSpaceAddLabelledSet<T>::CSpaceAddLabelledSet(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

template <class T>
std::string CSpaceAddLabelledSet<T>::InputID(std::int32_t index)
{
    return index == 0 ? std::string(kInputPrefix) : std::string(kInputPrefix) + "_" + std::to_string(index);
}

template <class T>
void CSpaceAddLabelledSet<T>::AxisEnds(double length, const double angles[3], double ends[3][3])
{
    const double l = Kept<T>(double(float(length)));
    const double c[3] = {std::cos(angles[0]), std::cos(angles[1]), std::cos(angles[2])};
    const double s[3] = {std::sin(angles[0]), std::sin(angles[1]), std::sin(angles[2])};
    for (int axis = 0; axis < 3; ++axis) {
        double v[3] = {0, 0, 0};
        v[axis] = l;
        // About X, then Y, then Z.
        double y = Kept<T>(v[1] * c[0] - v[2] * s[0]);
        double z = Kept<T>(v[1] * s[0] + v[2] * c[0]);
        v[1] = y, v[2] = z;
        double x = Kept<T>(v[0] * c[1] + v[2] * s[1]);
        z = Kept<T>(v[2] * c[1] - v[0] * s[1]);
        v[0] = x, v[2] = z;
        x = Kept<T>(v[0] * c[2] - v[1] * s[2]);
        y = Kept<T>(v[0] * s[2] + v[1] * c[2]);
        v[0] = x, v[1] = y;
        for (int k = 0; k < 3; ++k)
            ends[axis][k] = v[k];
    }
}

template <class T>
void CSpaceAddLabelledSet<T>::InitSignature()
{
    RegisterInput(pin_info(kInputSpace).name("tridimensional space").description("tridimensional space")
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID)
                      .required(true));
    const auto color = [this](const char* id, const char* name, const char* description, double r, double g,
                              double b) {
        RegisterParameter(pin_info(id).name(name).description(description).rgbcolor_type());
        const RGB_COLOR_VALUE value{r, g, b};
        GetParameterDatatype<IRGBColor>(id)->SetValue(&value);
    };
    const auto number = [this](const char* id, const char* name, const char* description, double value) {
        RegisterDoubleParameter(pin_info(id).name(name).description(description), value);
    };
    const auto alpha = [this](const char* id, const char* name, const char* description) {
        pin_info info(id);
        info.name(name).description(description);
        info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        RegisterDoubleParameter(info, kDefaultAlpha);
    };
    RegisterIntParameter(
        ComboParameterInfo(kActivationMode, "Activation mode",
                           "Specifies whether the block activates only when the space changes, or when any input "
                           "changes. The default option (i.e., only space is monitored) usually improves "
                           "performance. You may need to switch to \"On any input changed\" when you have labelled "
                           "set coming from different clock sources",
                           {"On 3dSpace changed", "On any input changed"})
            .run_time(false),
        kOnSpaceChanged);
    pin_info inputs(kNumInputs);
    inputs.name("Number of inputs")
        .description("Specifies the number of input labelled sets (besides the input 3d space) that the block must "
                     "manage")
        .run_time(false);
    inputs.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    RegisterIntParameter(inputs, 1);
    RegisterIntParameter(ComboParameterInfo(kPointMode, "PointRepresentation",
                                            "Specifies the representation of 3D point. It can be represented by a "
                                            "sphere or by three orthogonal axis.",
                                            {"Sphere", "Axis"}),
                         0);
    number(kPointRadius, "Default point radius",
           "If points are rendered as spheres, this parameter specifies the default radius of such spheres. If they "
           "are rendered as orthogonal axis, this parameter is ignored.",
           kDefaultPointRadius);
    color(kPointsColor, "Default point color",
          "If points are rendered as spheres, specifies the default color used to draw such spheres. If they are "
          "rendered as orthogonal axis, this parameter is ignored.",
          1, 0, 0);
    number(kAxisThickness, "Default axis tickness",
           "If points are rendered as spheres, this parameter is ignored.If they are rendered as orthogonal axis, "
           "this parameter specifies the thickness of the axis.",
           kDefaultAxisThickness);
    const char* axisNames[3] = {"Default X axis color", "Default Y axis color", "Default Z axis color"};
    const char* axisDescriptions[3] = {
        "If they are rendered as orthogonal axis, this parameter specifies the default color for X axis.",
        "If they are rendered as orthogonal axis, this parameter specifies the default color for Y axis.",
        "If they are rendered as orthogonal axis, this parameter specifies the default color for Z axis."};
    for (int axis = 0; axis < 3; ++axis)
        color(kAxisColors[axis], axisNames[axis], axisDescriptions[axis], axis == 0, axis == 1, axis == 2);
    number(kAxisLength, "Axis lenght",
           "If they are rendered as orthogonal axis, this parameter specifies the default lenght of axis.",
           kDefaultAxisLength);
    alpha(kPointsAlpha, "Default points alpha",
          "Specifies the default alpha for objects of type point. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    number(kBonesThickness, "Default bones tickness", "Specifies the default tickness for objects of type line (bones).",
           kDefaultThickness);
    RegisterIntParameter(ComboParameterInfo(kArrowMode, "Default arrow mode",
                                            "Specifies whether (which) lines extremes are drawn as arrows",
                                            {"None", "Begin", "End", "Both"}),
                         0);
    color(kBonesColor, "Default lines color", "Specifies the default color for objects of type line (bones).", 0, 1,
          0);
    alpha(kBonesAlpha, "Default lines alpha",
          "Specifies the default alpha for objects of type line. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    color(kTriangleColor, "Default triangles color", "Specifies the default color for objects of type triangle.", 0,
          1, 1);
    alpha(kTriangleAlpha, "Default triangles alpha",
          "Specifies the default alpha for objects of type triangle. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    color(kEllipseColor, "Default ellipses color", "Specifies the default color for objects of type ellipse.", 1, 1,
          0);
    alpha(kEllipseAlpha, "Default ellipses alpha",
          "Specifies the default alpha for objects of type ellipse. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    RegisterIntParameter(ComboParameterInfo(kRectanglesMode, "Default rectangles mode",
                                            "Specifies the default representation of 3d rectangles. You can choose "
                                            "to show the faces or the edges",
                                            {"Faces", "Edges"}),
                         kRectangleFaces);
    number(kRectanglesThickness, "Default rectangle tickness",
           "Specifies the default tickness for objects of type rectangle 3d, when the selected draw-mode is Edge.",
           kDefaultThickness);
    color(kRectanglesColor, "Default rectangles color", "Specifies the default color for objects of type rectangles 3d.",
          0, 0, 1);
    alpha(kRectanglesAlpha, "Default rectangles alpha",
          "Specifies the default alpha for objects of type rectangle. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    number(kTrajectoriesThickness, "Default trajectories tickness",
           "Specifies the default tickness for objects of type trajectory.", kDefaultThickness);
    color(kTrajectoriesColor, "Default trajectories color",
          "Specifies the default color for objects of type trajectory.", 0, 1, 0);
    alpha(kTrajectoriesAlpha, "Default trajectories alpha",
          "Specifies the default alpha for objects of type trajectory. The range spans from 0.0 (transparent) to 1.0 "
          "(opaque)");
    RegisterOutput(pin_info(kOutputSpace).name("Tridimensional space")
                       .description("The geometric objects from the input labelled sets are transformed to visible "
                                    "(opengl) 3d objects and are added to this input space")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID)
                       .inplace_id(kInputSpace));
    m_inputCount = 0;
    ApplyActivationMode();
    ApplyInputCount();
}

template <class T>
void CSpaceAddLabelledSet<T>::ApplyActivationMode()
{
    const std::int32_t mode = GetParameterDatatype<IInt>(kActivationMode)->GetValue();
    if (mode != kOnSpaceChanged && mode != kOnAnyInputChanged)
        return;
    SetActivatingInput(kInputSpace, true);
    const std::int32_t count = GetParameterDatatype<IInt>(kNumInputs)->GetValue();
    for (std::int32_t i = 0; i < count; ++i)
        SetActivatingInput(InputID(i).c_str(), mode == kOnAnyInputChanged);
}

template <class T>
void CSpaceAddLabelledSet<T>::ApplyInputCount()
{
    const std::int32_t count = GetParameterDatatype<IInt>(kNumInputs)->GetValue();
    auto* pins = Signature().GetInputs();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string id = InputID(i);
        if (pins->Contains(id.c_str()))
            continue;
        RegisterInput(pin_info(id).name("InputGeometricLabelledSet3D")
                          .description("Input Geometric Labelled Set 3d of 3d objects.")
                          .type_catalog_id("base").type_class_id(Flavour<T>::kSetClass));
    }
    // The inputs past the count, whatever their number was.
    const std::int32_t present = pins->GetCount() - 1;
    for (std::int32_t i = count; i < present; ++i) {
        const std::string id = InputID(i);
        if (!pins->Contains(id.c_str()))
            continue;
        SetActivatingInput(id.c_str(), false);
        RemoveInput(id.c_str());
    }
    m_inputCount = count;
    FireSignatureChanged();
}

template <class T>
void CSpaceAddLabelledSet<T>::CheckSignature()
{
    GetParameterDatatype<IInt>(kActivationMode);
    GetParameterDatatype<IInt>(kArrowMode);
    GetParameterDatatype<IInt>(kPointMode);
    GetParameterDatatype<IDouble>(kAxisThickness);
    GetParameterDatatype<IDouble>(kAxisLength);
    for (const char* id : kAxisColors)
        GetParameterDatatype<IRGBColor>(id);
    GetParameterDatatype<IRGBColor>(kPointsColor);
    if (FindParameterDatatype<IInt>(kOlderPointDivisions))
        throw CLogicExceptionImpl("ILogicException");
    const std::int32_t count = GetParameterDatatype<IInt>(kNumInputs)->GetValue();
    limits::CheckStoredCount(kNumInputs, count, 1, limits::kMaxDeclaredPins);
    auto* pins = Signature().GetInputs();
    for (std::int32_t i = 0; i < count; ++i)
        pins->GetItem(InputID(i).c_str());
    pins->GetItem(kInputSpace);
    GetInPlaceOutputSignature(kOutputSpace, kInputSpace);
    for (const char* id : {kPointRadius, kPointsAlpha, kBonesAlpha, kEllipseAlpha, kRectanglesThickness,
                           kRectanglesAlpha, kBonesThickness, kTriangleAlpha, kTrajectoriesAlpha,
                           kTrajectoriesThickness})
        GetParameterDatatype<IDouble>(id);
    for (const char* id : {kBonesColor, kEllipseColor, kRectanglesColor, kTriangleColor, kTrajectoriesColor})
        GetParameterDatatype<IRGBColor>(id);
    GetParameterDatatype<IInt>(kRectanglesMode);
    m_inputCount = count;
    ApplyActivationMode();
}

template <class T>
void CSpaceAddLabelledSet<T>::OnChangedParameter(const std::string& id)
{
    if (IsRunning())
        return;
    try {
        if (id == kActivationMode)
            ApplyActivationMode();
        else if (id == kNumInputs)
            ApplyInputCount();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

template <class T>
bool CSpaceAddLabelledSet<T>::OnInit()
{
    m_sets.assign(std::size_t(m_inputCount), nullptr);
    m_skipTold.assign(std::size_t(m_inputCount), false);
    // An input that does not give a labelled set is told and left out; the
    // others are drawn.
    for (std::int32_t i = 0; i < m_inputCount; ++i) {
        try {
            m_sets[std::size_t(i)] = GetInputDatatype<ILabelledSet>(InputID(i).c_str());
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
        }
    }
    try {
        m_output = GetOutputDatatype<ISpace3D>(kOutputSpace);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    try {
        m_scratch = NewDatatype<IObj3D>(catalog_3d::kCatalogID, catalog_3d::kObjectClassID);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    try {
        const auto layout = [this](std::int32_t vertices, std::int32_t lines, std::int32_t spheres,
                                   std::int32_t ellipses, std::int32_t triangles) {
            counted<IObj3DInitInfo> info =
                NewInitInfo<IObj3DInitInfo>(catalog_3d::kCatalogID, catalog_3d::kObjectClassID);
            info->SetVertexCount(vertices);
            info->SetLineCount(lines);
            info->SetSphereCount(spheres);
            info->SetEllipseCount(ellipses);
            info->SetTriangleCount(triangles);
            return info;
        };
        m_sphereLayout = layout(1, 0, 1, 0, 0);
        m_ellipseLayout = layout(1, 0, 0, 1, 0);
        m_lineLayout = layout(2, 1, 0, 0, 0);
        m_boxLayout = layout(8, 0, 0, 0, 0);
        m_boxLayout->SetNormalCount(6);
        m_boxLayout->SetFaceCount(12);
        m_triangleLayout = layout(3, 0, 0, 0, 1);
        m_polylineLayout = layout(2, 1, 0, 0, 0);
        counted<IObj3DInitInfo> first = layout(4, 0, 0, 0, 0);
        first->SetHasVertexColors(true);
        first->SetNormalCount(1);
        first->SetTexCoordCount(4);
        first->SetFaceCount(2);
        m_scratch->Init(first.get());
        m_scratchLayout = nullptr;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

template <class T>
IObj3D& CSpaceAddLabelledSet<T>::Scratch(IObj3DInitInfo& layout)
{
    if (m_scratchLayout != &layout) {
        m_scratch->Done();
        m_scratch->Init(&layout);
        m_scratchLayout = &layout;
    }
    m_scratch->SetRotation(0, 0, 0);
    m_scratch->SetAlpha(1.0f);
    return *m_scratch;
}

template <class T>
void CSpaceAddLabelledSet<T>::AddTrajectory(IDatatype* item, const Settings& settings)
{
    auto& trajectory = dynamic_cast<typename Flavour<T>::Trajectory&>(*item);
    const std::int32_t count = trajectory.GetNumberOfPoints();
    if (count <= 1)
        return;
    if (!m_trajectoryPoint)
        m_trajectoryPoint = NewDatatype<IDatatype>("base", Flavour<T>::kPointClass);
    auto* point = dynamic_cast<typename Flavour<T>::Point*>(m_trajectoryPoint.get());
    if (!point)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    if (!m_trajectory || m_polylineLayout->GetVertexCount() != count) {
        m_polylineLayout->SetVertexCount(count);
        m_polylineLayout->SetLineCount(count - 1);
        if (!m_trajectory)
            m_trajectory = NewDatatype<IObj3D>(catalog_3d::kCatalogID, catalog_3d::kObjectClassID);
        else
            m_trajectory->Done();
        m_trajectory->Init(m_polylineLayout.get());
    }
    for (std::int32_t i = 0; i < count; ++i) {
        trajectory.GetPoint(i, point);
        m_trajectory->SetPolylinePoint(i, float(point->GetX()), float(point->GetY()), float(point->GetZ()),
                                       settings.trajectoriesThickness, settings.trajectories, kNoArrow);
    }
    m_trajectory->SetAlpha(1.0f);
    m_output->AddObject(m_trajectory.get());
}

template <class T>
void CSpaceAddLabelledSet<T>::AddRectangle(IGeometricRectangle3DDouble& box, const Settings& settings)
{
    if (settings.rectanglesMode == kRectangleFaces) {
        IObj3D& object = Scratch(*m_boxLayout);
        object.MakeBox(&box, settings.rectangles);
        m_output->AddObject(&object);
    } else if (settings.rectanglesMode == kRectangleEdges) {
        IObj3D& object = Scratch(*m_lineLayout);
        double corners[24];
        box.GetVertices(corners);
        for (const auto& edge : kBoxEdges) {
            const double* a = corners + 3 * edge[0];
            const double* b = corners + 3 * edge[1];
            object.MakeLine(float(a[0]), float(a[1]), float(a[2]), float(b[0]), float(b[1]), float(b[2]),
                            settings.rectanglesThickness, settings.rectangles, kNoArrow);
            m_output->AddObject(&object);
        }
    }
}

template <class T>
void CSpaceAddLabelledSet<T>::AddItem(IDatatype* item, const Settings& settings)
{
    using Point = IGeometricPoint3D_T<T>;
    using Ellipse = IGeometricEllipse3D_T<T>;
    using Triangle = IGeometricTriangle3D_T<T>;
    using Line = IGeometricLine3D_T<T>;
    const auto visible = [](PackedColor color) { return (color >> 24) != 0; };
    if (auto* point = dynamic_cast<Point*>(item)) {
        if (!visible(settings.points))
            return;
        const float x = float(point->GetX());
        const float y = float(point->GetY());
        const float z = float(point->GetZ());
        if (settings.pointMode != kPointAsAxes) {
            IObj3D& object = Scratch(*m_sphereLayout);
            object.MakeSpherePrimitive(x, y, z, settings.pointRadius, settings.points);
            m_output->AddObject(&object);
            return;
        }
        double angles[3];
        Angles(item, angles);
        double ends[3][3];
        AxisEnds(settings.axisLength, angles, ends);
        for (int axis = 0; axis < 3; ++axis) {
            IObj3D& object = Scratch(*m_lineLayout);
            object.MakeLine(x, y, z, float(double(point->GetX()) + ends[axis][0]),
                            float(double(point->GetY()) + ends[axis][1]),
                            float(double(point->GetZ()) + ends[axis][2]), settings.axisThickness,
                            settings.axes[axis], kArrowAtEnd);
            m_output->AddObject(&object);
        }
    } else if (auto* ellipse = dynamic_cast<Ellipse*>(item)) {
        if (!visible(settings.ellipses))
            return;
        double angles[3];
        Angles(item, angles);
        IObj3D& object = Scratch(*m_ellipseLayout);
        object.MakeEllipse(float(ellipse->GetX()), float(ellipse->GetY()), float(ellipse->GetZ()),
                           float(ellipse->GetRadiusX()), float(ellipse->GetRadiusY()), float(ellipse->GetRadiusZ()),
                           settings.ellipses, float(angles[0]), float(angles[1]), float(angles[2]));
        m_output->AddObject(&object);
    } else if (auto* triangle = dynamic_cast<Triangle*>(item)) {
        if (!visible(settings.triangles))
            return;
        IObj3D& object = Scratch(*m_triangleLayout);
        object.MakeTriangle(float(triangle->GetX1()), float(triangle->GetY1()), float(triangle->GetZ1()),
                            float(triangle->GetX2()), float(triangle->GetY2()), float(triangle->GetZ2()),
                            float(triangle->GetX3()), float(triangle->GetY3()), float(triangle->GetZ3()),
                            settings.triangles);
        m_output->AddObject(&object);
    } else if (auto* line = dynamic_cast<Line*>(item)) {
        if (!visible(settings.bones))
            return;
        IObj3D& object = Scratch(*m_lineLayout);
        object.MakeLine(float(line->GetX1()), float(line->GetY1()), float(line->GetZ1()), float(line->GetX2()),
                        float(line->GetY2()), float(line->GetZ2()), settings.bonesThickness, settings.bones,
                        settings.arrowMode);
        m_output->AddObject(&object);
    } else if (dynamic_cast<typename Flavour<T>::Trajectory*>(item)) {
        if (visible(settings.trajectories))
            AddTrajectory(item, settings);
    } else if (auto* box = dynamic_cast<IGeometricRectangle3DDouble*>(item)) {
        if (visible(settings.rectangles))
            AddRectangle(*box, settings);
    }
}

template <class T>
bool CSpaceAddLabelledSet<T>::OnExecute()
{
    try {
        if (!m_output || !m_scratch || !m_polylineLayout)
            throw CLogicExceptionImpl("The space or the objects to draw in it could not be prepared.\n");
        const auto number = [this](const char* id) { return GetParameterDatatype<IDouble>(id)->GetValue(); };
        const auto packed = [this](const char* color, std::uint8_t alpha) {
            return PackedOf(GetParameterDatatype<IRGBColor>(color), alpha);
        };
        Settings settings;
        settings.arrowMode = GetParameterDatatype<IInt>(kArrowMode)->GetValue();
        settings.pointMode = GetParameterDatatype<IInt>(kPointMode)->GetValue();
        settings.rectanglesMode = GetParameterDatatype<IInt>(kRectanglesMode)->GetValue();
        settings.pointRadius = float(number(kPointRadius));
        settings.axisThickness = float(number(kAxisThickness));
        settings.axisLength = number(kAxisLength);
        settings.bonesThickness = float(number(kBonesThickness));
        settings.rectanglesThickness = float(number(kRectanglesThickness));
        settings.trajectoriesThickness = float(number(kTrajectoriesThickness));
        const std::uint8_t pointsAlpha = AlphaByte(number(kPointsAlpha));
        settings.points = packed(kPointsColor, pointsAlpha);
        for (int axis = 0; axis < 3; ++axis)
            settings.axes[axis] = packed(kAxisColors[axis], pointsAlpha);
        settings.triangles = packed(kTriangleColor, AlphaByte(number(kTriangleAlpha)));
        settings.ellipses = packed(kEllipseColor, AlphaByte(number(kEllipseAlpha)));
        settings.bones = packed(kBonesColor, AlphaByte(number(kBonesAlpha)));
        settings.rectangles = packed(kRectanglesColor, AlphaByte(number(kRectanglesAlpha)));
        settings.trajectories = packed(kTrajectoriesColor, AlphaByte(number(kTrajectoriesAlpha)));
        for (std::size_t i = 0; i < m_sets.size(); ++i) {
            ILabelledSet* set = m_sets[i];
            if (!set) {
                if (!m_skipTold[i])
                    NotifyDebug(kSkippedInput, InputID(std::int32_t(i)).c_str());
                m_skipTold[i] = true;
                continue;
            }
            IDatatype* const* items = nullptr;
            const std::int32_t count =
                dynamic_cast<ILabelledItemArrays&>(*set).GetItemArrays(&items, nullptr);
            for (std::int32_t k = 0; k < count; ++k)
                if (items[k])
                    AddItem(items[k], settings);
        }
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

template <class T>
void CSpaceAddLabelledSet<T>::OnDone()
{
    m_output = nullptr;
    m_scratch = counted<IObj3D>();
    m_scratchLayout = nullptr;
    m_trajectory = counted<IObj3D>();
    m_trajectoryPoint = counted<IDatatype>();
    m_sphereLayout = m_ellipseLayout = m_lineLayout = m_boxLayout = m_triangleLayout = m_polylineLayout =
        counted<IObj3DInitInfo>();
    m_sets.clear();
    m_skipTold.clear();
}

template class CSpaceAddLabelledSet<std::int32_t>;
template class CSpaceAddLabelledSet<double>;

}  // namespace Qev
