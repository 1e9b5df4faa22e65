#include "catalogs/imaging/body/centroids_calc.h"

#include <new>

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "output_list";
constexpr const char* kSilhouetteID = "silhouette";
constexpr const char* kOutputTypeID = "output_type";
constexpr const char* kComputeAlphaID = "compute_alpha";
constexpr const char* kAlphaID = "alpha";
constexpr const char* kAddComputedID = "add_computed_centroids";

struct PartText {
    const char* label;
    const char* id;
    const char* name;
    const char* description;
};
// In the order of CCentroidsCalc::EPart.
constexpr PartText kPartTexts[] = {
    {"cog", "COG", "COG", "Center of Gravity"},
    {"head", "head", "Head", "Head centroid"},
    {"left_shoulder", "left_shoulder", "LeftShoulder", "Left Shoulder  centroid"},
    {"left_elbow", "left_elbow", "LeftElbow", "Left Elbow centroid"},
    {"left_forearm", "left_forearm", "LeftForearm", "Left Forear centroid"},
    {"left_hand", "left_hand", "LeftHand", "Left Hand centroid"},
    {"right_shoulder", "right_shoulder", "RightShoulder", "Right Shoulder centroid"},
    {"right_elbow", "right_elbow", "RightElbow", "Right Elbow centroid"},
    {"right_forearm", "right_forearm", "RightForearm", "Right Forear centroid"},
    {"right_hand", "right_hand", "RightHand", "Right Hand centroid"},
    {"left_knee", "left_knee", "LeftKnee", "Left Knee centroid"},
    {"left_foot", "left_foot", "LeftFoot", "Left Foot centroid"},
    {"right_knee", "right_knee", "RightKnee", "Right Knee centroid"},
    {"right_foot", "right_foot", "RightFoot", "Right Foot centroid"},
};
static_assert(std::size(kPartTexts) == CCentroidsCalc::kParts);

// The switches that a change of silhouette type takes away, in the order
// they go.
constexpr CCentroidsCalc::EPart kRemovable[] = {
    CCentroidsCalc::kHead,         CCentroidsCalc::kLeftShoulder, CCentroidsCalc::kRightShoulder,
    CCentroidsCalc::kLeftElbow,    CCentroidsCalc::kRightElbow,   CCentroidsCalc::kLeftForearm,
    CCentroidsCalc::kRightForearm, CCentroidsCalc::kLeftHand,     CCentroidsCalc::kRightHand,
    CCentroidsCalc::kLeftKnee,     CCentroidsCalc::kRightKnee,    CCentroidsCalc::kLeftFoot,
    CCentroidsCalc::kRightFoot};

// The groups of switches that each silhouette type keeps.
struct Groups {
    bool head, leftArm, rightArm, leftLeg, rightLeg;
};
Groups GroupsOf(std::int32_t silhouette)
{
    switch (silhouette) {
    case CCentroidsCalc::kFullBody:
        return {true, true, true, true, true};
    case CCentroidsCalc::kUpperHalf:
        return {true, true, true, false, false};
    case CCentroidsCalc::kLowerHalf:
        return {false, false, false, true, true};
    case CCentroidsCalc::kLeftHalf:
        return {false, true, false, true, false};
    case CCentroidsCalc::kRightHalf:
        return {false, false, true, false, true};
    default:
        return {false, false, false, false, false};
    }
}

}  // namespace

const char* CCentroidsCalc::Label(std::size_t part) { return kPartTexts[part].label; }
const char* CCentroidsCalc::SwitchID(std::size_t part) { return kPartTexts[part].id; }

void CCentroidsCalc::FilterCentroid(std::int32_t* x, std::int32_t* y, FilterState* state, double alpha)
{
    if (!state->initialised) {
        state->x = *x;
        state->y = *y;
        state->initialised = true;
        return;
    }
    state->x = (*x - state->x) * alpha + state->x;
    state->y = (*y - state->y) * alpha + state->y;
    *x = static_cast<std::int32_t>(state->x);
    *y = static_cast<std::int32_t>(state->y);
}

CCentroidsCalc::CCentroidsCalc(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CCentroidsCalc::DeclareOutput(std::int32_t type)
{
    RegisterOutput(pin_info(kOutputID)
                       .name("OutputLabelledSet")
                       .description("OutputLabelledSet")
                       .type_catalog_id("base")
                       .type_class_id(type != kDouble ? "geometric_labelled_set_2d_int"
                                                      : "geometric_labelled_set_2d_double"));
}

void CCentroidsCalc::RegisterSwitches(std::size_t first, std::size_t last)
{
    for (std::size_t part = first; part <= last; ++part)
        m_switches[part] =
            RegisterBoolParameter(pin_info(kPartTexts[part].id).name(kPartTexts[part].name).description(kPartTexts[part].description),
                                  true);
}

void CCentroidsCalc::RegisterCogParameter() { RegisterSwitches(kCog, kCog); }
void CCentroidsCalc::RegisterHeadParameter() { RegisterSwitches(kHead, kHead); }
void CCentroidsCalc::RegisterLeftArmParameters() { RegisterSwitches(kLeftShoulder, kLeftHand); }
void CCentroidsCalc::RegisterRightArmParameters() { RegisterSwitches(kRightShoulder, kRightHand); }
void CCentroidsCalc::RegisterLeftLegParameters() { RegisterSwitches(kLeftKnee, kLeftFoot); }
void CCentroidsCalc::RegisterRightLegParameters() { RegisterSwitches(kRightKnee, kRightFoot); }

void CCentroidsCalc::DeclareGroups(std::int32_t silhouette)
{
    const Groups groups = GroupsOf(silhouette);
    if (groups.head)
        RegisterHeadParameter();
    if (groups.leftArm)
        RegisterLeftArmParameters();
    if (groups.rightArm)
        RegisterRightArmParameters();
    if (groups.leftLeg)
        RegisterLeftLegParameters();
    if (groups.rightLeg)
        RegisterRightLegParameters();
}

void CCentroidsCalc::CacheGroups(std::int32_t silhouette)
{
    const Groups groups = GroupsOf(silhouette);
    auto cache = [&](bool kept, std::size_t first, std::size_t last) {
        for (std::size_t part = first; part <= last; ++part)
            m_switches[part] = kept ? GetParameterDatatype<IBool>(kPartTexts[part].id) : nullptr;
    };
    cache(groups.head, kHead, kHead);
    cache(groups.leftArm, kLeftShoulder, kLeftHand);
    cache(groups.rightArm, kRightShoulder, kRightHand);
    cache(groups.leftLeg, kLeftKnee, kLeftFoot);
    cache(groups.rightLeg, kRightKnee, kRightFoot);
}

void CCentroidsCalc::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Blob").description("Input silhouette of the image.").blob2d_type());
    DeclareOutput(kDouble);
    pin_info silhouette(kSilhouetteID);
    silhouette.name("Silhouette type")
        .description("The block compute the centroids assuming that the input blob represent a human silhouette.\n"
                     "This parameter specifies whether the silhouette is complete, or if it rapresent just half human "
                     "body and, in this latter case, which is the part of the body")
        .run_time(false);
    silhouette.combo({"Full Body", "Upper Half", "Lower Half", "Left Half", "Right Half"}, true, true);
    m_silhouetteParameter = RegisterIntParameter(silhouette, kFullBody);
    pin_info outputType(kOutputTypeID);
    outputType.name("Output type")
        .description("Specifies the type of the coordinates inserted in the output labelled set")
        .run_time(false);
    outputType.combo({"Double", "Integer"}, true, true);
    m_outputTypeParameter = RegisterIntParameter(outputType, kDouble);
    m_computeAlpha = RegisterBoolParameter(
        pin_info(kComputeAlphaID)
            .name("Filter centroids")
            .description("Specifies whether the centroids position are filter before being inserted into the aoutput "
                         "list"),
        false);
    pin_info alpha(kAlphaID);
    alpha.name("Filter speed")
        .description("Specifies whether the filter is slow or fast. A slow filter provides smooth coordinates but is "
                     "slow to track sudden changes of such coordinates. If set to the minimum speed (0.0) the filter "
                     "does not track the coordinates at all. A fast filter can track sudden changes of the "
                     "coordinate, but provides rough values. If set to the maximum speed (1.0), no filter is applied");
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alpha = RegisterDoubleParameter(alpha, kDefaultAlpha);
    m_addComputed = RegisterBoolParameter(
        pin_info(kAddComputedID)
            .name("Add intermediate centroids")
            .description("In some cases the block must compute more centroids than the ones requested by the user, "
                         "due to hierarchical relations among them (e.g., the hand requires the forearm, etc). If "
                         "this parameter is set to true, all computed centroids are inserted into the output "
                         "labelled set, even if not explicitely requested by the user"),
        false);
    RegisterCogParameter();
    RegisterHeadParameter();
    RegisterLeftArmParameters();
    RegisterRightArmParameters();
    RegisterLeftLegParameters();
    RegisterRightLegParameters();
}

void CCentroidsCalc::CheckSignature()
{
    if (GetParameterComboItemCount(kSilhouetteID) != kSilhouetteTypes)
        throw CLogicExceptionImpl();
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_silhouetteParameter = GetParameterDatatype<IInt>(kSilhouetteID);
    m_outputTypeParameter = GetParameterDatatype<IInt>(kOutputTypeID);
    m_addComputed = GetParameterDatatype<IBool>(kAddComputedID);
    m_switches[kCog] = GetParameterDatatype<IBool>(kPartTexts[kCog].id);
    CacheGroups(m_silhouetteParameter->GetValue());
    m_computeAlpha = GetParameterDatatype<IBool>(kComputeAlphaID);
    m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
}

void CCentroidsCalc::DoneSignature()
{
    m_silhouetteParameter = m_outputTypeParameter = nullptr;
    m_computeAlpha = m_addComputed = nullptr;
    m_alpha = nullptr;
    m_switches.fill(nullptr);
}

void CCentroidsCalc::OnChangedParameter(const std::string& id)
{
    if (IsRunning())
        return;
    if (id == kOutputTypeID) {
        Signature().RemoveOutput(kOutputID);
        DeclareOutput(m_outputTypeParameter->GetValue());
    } else if (id == kSilhouetteID) {
        for (const EPart part : kRemovable) {
            RemoveParameter(kPartTexts[part].id);
            m_switches[part] = nullptr;
        }
        DeclareGroups(m_silhouetteParameter->GetValue());
    } else {
        return;
    }
    FireSignatureChanged();
}

bool CCentroidsCalc::OnInit()
{
    m_input = GetInputDatatype<IBlob2D>(kInputID);
    m_outputType = m_outputTypeParameter->GetValue() != kDouble ? kInteger : kDouble;
    m_output = GetOutputDatatype<ILabelledSet>(kOutputID);
    if (m_outputType == kInteger)
        m_intPoint = NewDatatype<IPoint2DInt>("base", "point_2d_int");
    else
        m_doublePoint = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
    m_silhouette = m_silhouetteParameter->GetValue();
    m_filters.fill(FilterState{});
    m_input->GetImageSize(&m_imageWidth, &m_imageHeight);
    m_moments.reset(new (std::nothrow) prim::Moments);
    if (!m_moments) {
        NotifyError("%s", "ippiMomentInitAlloc_64f failed\n");
        return false;
    }
    return true;
}

bool CCentroidsCalc::ComputeCentroid(const Rect& rect, Point* centroid)
{
    const std::int32_t W = m_input->GetWidth(), H = m_input->GetHeight();
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x > W - rect.width ||
        rect.y > H - rect.height)
        return false;
    const std::int32_t step = m_input->GetStep();
    const prim::CView<prim::u8> region{m_input->GetData() + std::ptrdiff_t(rect.y) * step + rect.x, step};
    const prim::Size size{rect.width, rect.height};
    int count = 0;
    if (!prim::ok(prim::count_in_range<prim::u8>(region, size, 1, 255, &count)) || count == 0)
        return false;
    double m01 = 0, m10 = 0, m00 = 0;
    if (!prim::ok(m_moments->compute<prim::u8, prim::C1>(region, size, 1)) ||
        !prim::ok(m_moments->spatial(0, 1, 0, {0, 0}, &m01)) || !prim::ok(m_moments->spatial(1, 0, 0, {0, 0}, &m10)) ||
        !prim::ok(m_moments->spatial(0, 0, 0, {0, 0}, &m00)) || m00 == 0.0)
        return false;
    centroid->x = static_cast<std::int32_t>(m10 / m00) + rect.x;
    centroid->y = static_cast<std::int32_t>(m01 / m00) + rect.y;
    return true;
}

void CCentroidsCalc::AddCentroid(std::size_t part, const Point& point, const std::int32_t bounds[4])
{
    IDatatype* item;
    if (m_outputType == kInteger) {
        m_intPoint->SetPoint(point.x + bounds[0], point.y + bounds[1]);
        item = m_intPoint.get();
    } else {
        m_doublePoint->SetPoint(double(point.x + bounds[0]) / m_imageWidth, double(point.y + bounds[1]) / m_imageHeight);
        item = m_doublePoint.get();
    }
    counted<ILabelledSet::iterator_type>(m_output->AddItem(kPartTexts[part].label, item));
}

bool CCentroidsCalc::OnExecute()
{
    m_output->Clear();
    if (!m_input->GetData()) {
        Stamp(m_output);
        return true;
    }
    const std::int32_t s = m_silhouette;
    const bool upper = s != kLowerHalf, lower = s != kUpperHalf, leftSide = s != kRightHalf,
               rightSide = s != kLeftHalf;
    std::array<bool, kParts> requested{};
    auto on = [&](std::size_t part) { return m_switches[part] && m_switches[part]->GetValue(); };
    requested[kCog] = on(kCog);
    requested[kHead] = on(kHead) && upper && s != kLeftHalf && s != kRightHalf;
    for (std::size_t part = kLeftShoulder; part <= kLeftHand; ++part)
        requested[part] = on(part) && upper && leftSide;
    for (std::size_t part = kRightShoulder; part <= kRightHand; ++part)
        requested[part] = on(part) && upper && rightSide;
    for (std::size_t part = kLeftKnee; part <= kLeftFoot; ++part)
        requested[part] = on(part) && lower && leftSide;
    for (std::size_t part = kRightKnee; part <= kRightFoot; ++part)
        requested[part] = on(part) && lower && rightSide;
    const bool needLF = requested[kLeftHand] || requested[kLeftForearm];
    const bool needLE = needLF || requested[kLeftElbow];
    const bool needRF = requested[kRightHand] || requested[kRightForearm];
    const bool needRE = needRF || requested[kRightElbow];
    const bool needLS = requested[kHead] || needLE || requested[kLeftShoulder];
    const bool needRS = requested[kHead] || needRE || requested[kRightShoulder];
    const bool needLK = requested[kLeftFoot] || requested[kLeftKnee];
    const bool needRK = requested[kRightFoot] || requested[kRightKnee];

    std::int32_t bounds[4];
    m_input->GetBoundingRect(bounds);
    const std::int32_t W = bounds[2], H = bounds[3];
    std::array<Point, kParts> at{};
    std::array<bool, kParts> computed{};
    auto compute = [&](bool wanted, std::size_t part, Rect rect) {
        computed[part] = wanted && ComputeCentroid(rect, &at[part]);
        return computed[part];
    };
    if (W > 0 && H > 0 && compute(true, kCog, {0, 0, W, H})) {
        // A half body's centre lies where the missing half would join it.
        Point& cog = at[kCog];
        if (s == kUpperHalf)
            cog.y = H;
        else if (s == kLowerHalf)
            cog.y = 0;
        else if (s == kLeftHalf)
            cog.x = W;
        else if (s == kRightHalf)
            cog.x = 0;
        const std::int32_t cx = cog.x, cy = cog.y;
        const Point &ls = at[kLeftShoulder], &rs = at[kRightShoulder];
        if (compute(needLS, kLeftShoulder, {0, 0, cx, cy})) {
            if (compute(needLE, kLeftElbow, {0, 0, ls.x, cy}) &&
                compute(needLF, kLeftForearm, {0, 0, at[kLeftElbow].x, cy}))
                compute(requested[kLeftHand], kLeftHand, {0, 0, at[kLeftForearm].x, cy});
        }
        if (compute(needRS, kRightShoulder, {cx, 0, W - cx, cy})) {
            if (compute(needRE, kRightElbow, {rs.x, 0, W - rs.x, cy}) &&
                compute(needRF, kRightForearm, {at[kRightElbow].x, 0, W - at[kRightElbow].x, cy}))
                compute(requested[kRightHand], kRightHand, {at[kRightForearm].x, 0, W - at[kRightForearm].x, cy});
        }
        if (computed[kLeftShoulder] && computed[kRightShoulder])
            compute(requested[kHead], kHead, {ls.x, 0, rs.x - ls.x, (ls.y + rs.y) / 2});
        if (compute(needLK, kLeftKnee, {0, cy, cx, H - cy}))
            compute(requested[kLeftFoot], kLeftFoot, {0, at[kLeftKnee].y, cx, H - at[kLeftKnee].y});
        if (compute(needRK, kRightKnee, {cx, cy, W - cx, H - cy}))
            compute(requested[kRightFoot], kRightFoot, {cx, at[kRightKnee].y, W - cx, H - at[kRightKnee].y});
    }
    if (m_computeAlpha->GetValue()) {
        const double alpha = m_alpha->GetValue();
        for (std::size_t part = 0; part < kParts; ++part)
            if (computed[part])
                FilterCentroid(&at[part].x, &at[part].y, &m_filters[part], alpha);
    }
    const bool addComputed = m_addComputed->GetValue();
    for (std::size_t part = 0; part < kParts; ++part)
        if (computed[part] && (requested[part] || addComputed))
            AddCentroid(part, at[part], bounds);
    Stamp(m_output);
    return true;
}

void CCentroidsCalc::OnDone()
{
    m_moments.reset();
    m_intPoint = counted<IPoint2DInt>();
    m_doublePoint = counted<IPoint2DDouble>();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
