#include "catalogs/rgbd_common/users_data_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "qev/IInitInfos.h"
#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kReset = "Reset";
constexpr const char* kNumberOfOutputs = "Number_Of_Outputs";
constexpr const char* kOutputFace = "Output_Face";
constexpr const char* kExtractMode = "Extract_Mode";
constexpr const char* kReserveOutput = "Reserve_Output";
constexpr const char* kRemotionMode = "Remotion_mode";
constexpr const char* kRemotionTimeout = "Remotion_Timeout";
constexpr const char* kReferencePoint = "Reference_Point";
constexpr const char* kReferenceLabel = "Reference_Label";
constexpr const char* kInput = "InputData";

constexpr const char* kLabelPrefix = "User_Label_";
constexpr const char* kStatusPrefix = "User_Status_";
constexpr const char* kJoints2DPrefix = "User2DCoordinates_";
constexpr const char* kJoints3DPrefix = "User3DCoordinates_";
constexpr const char* kBlobPrefix = "User_Blob_";
constexpr const char* kFace2DPrefix = "Face_2D_Coords_";
constexpr const char* kFace3DPrefix = "Face_3D_Coords_";
constexpr const char* kAnimationUnitsPrefix = "Face_Animation_Units_";
constexpr const char* kFoundPrefix = "Found_Output_";

constexpr const char* kBase = "base";
constexpr const char* kKernel = "kernel";
constexpr const char* kSet2DClass = "geometric_labelled_set_2d_double";
constexpr const char* kSet3DClass = "base_geometric_labelled_set_3d_double";

const std::vector<std::string> kExtractModes = {"By User ID", "By Index", "By Distance From A 3D Point"};
const std::vector<std::string> kRemotionModes = {"Remove On User Lost By Kinect",
                                                 "Remove When User Exits From The Scene", "Remove On Timeout"};

constexpr double kTicksPerSecond = 1e7;

// One output of a group: its prefix, datatype and description.
struct OutputKind {
    const char* prefix;
    const char* catalogID;
    const char* classID;
    const char* description;
};

// The right single quotation mark of "joker's" is U+2019, written in UTF-8
// as every text of the patch files.
constexpr const char* kAnimationUnitsDescription =
    "A labelled set of double indexes ranging from -1 to 1, each index represents a parameter that describe the "
    "shape of the face, the parameters are: \nupper_lip_raiser: 0=neutral, covering teeth; 1=showing teeth fully; "
    "-1=maximal possible pushed down lip \njaw_lowerer: 0=closed; 1=fully open; -1= closed, like 0\nlip_stretcher: "
    "0=neutral; 1=fully stretched (joker\u2019s smile); -0.5=rounded (pout); -1=fully rounded (kissing mouth)\n"
    "brow_lowerer: 0=neutral; -1=raised almost all the way; +1=fully lowered (to the limit of the eyes)\n"
    "lip_corner_depressor: 0=neutral; -1=very happy smile; +1=very sad frown\nouter_brow_raiser: 0=neutral; "
    "-1=fully lowered as a very sad face; +1=raised as in an expression of deep surprise\n";

constexpr OutputKind kLabelOutput{kLabelPrefix, kKernel, "string",
                                  "Label of the user extracted from the input labelled set"};
constexpr OutputKind kStatusOutput{
    kStatusPrefix, kKernel, "string",
    "The status of the user, it can be: 'Detected','Identifying','Tracking','Need calibrtion pose'"};
constexpr OutputKind kJoints2DOutput{kJoints2DPrefix, kBase, kSet2DClass,
                                     "Labelled set of 2D coordinates of tracked user's joints"};
constexpr OutputKind kJoints3DOutput{kJoints3DPrefix, kBase, kSet3DClass,
                                     "Gometric Labelled set of 3D coordinates of tracked user's joints"};
constexpr OutputKind kBlobOutput{kBlobPrefix, kBase, "blob2d", "2D Blob of tracked user"};
constexpr OutputKind kFace2DOutput{
    kFace2DPrefix, kBase, kSet2DClass,
    "A 2D mask representing a user face, this output contains a set of bidimensional points and a 2D rectangle "
    "that is the bounding rectangle of the tracked face"};
constexpr OutputKind kFace3DOutput{kFace3DPrefix, kBase, kSet3DClass,
                                   "A 3D mask representing a user face, this output contains a set of "
                                   "tridimensional points(the values of each point are calculated in mm)"};
constexpr OutputKind kAnimationUnitsOutput{kAnimationUnitsPrefix, kKernel, "labeled_set",
                                           kAnimationUnitsDescription};
constexpr OutputKind kFoundOutput{kFoundPrefix, kKernel, "bool", "This Output tells if the data is fresh"};

// A group's outputs in their declaration order, with and without the face.
const std::vector<const OutputKind*> kGroupOutputs = {&kLabelOutput,    &kStatusOutput, &kJoints2DOutput,
                                                      &kJoints3DOutput, &kBlobOutput,   &kFoundOutput};
const std::vector<const OutputKind*> kFaceGroupOutputs = {
    &kLabelOutput,  &kStatusOutput, &kJoints2DOutput,       &kJoints3DOutput, &kBlobOutput,
    &kFace2DOutput, &kFace3DOutput, &kAnimationUnitsOutput, &kFoundOutput};

std::string MakeOutputId(const char* prefix, std::int32_t n) { return prefix + std::to_string(n); }

// Remotion_Timeout, enabled with the remotion mode that uses it.
pin_info TimeoutInfo(bool enabled)
{
    pin_info timeout(kRemotionTimeout);
    timeout.name("Remotion Timeout")
        .description("With the remotion mode 'Remove On Timeout': how long, in seconds of the patch clock, an output "
                     "stays assigned to a user that has left the input, showing its last data, before it is freed")
        .enabled(enabled);
    timeout.double_domain(true).lower_bound(0.0, false);
    return timeout;
}

}  // namespace

CUsersDataManager::CUsersDataManager(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

// ---- Signature -----------------------------------------------------------------------------

void CUsersDataManager::InitSignature()
{
    RegisterParameter(pin_info(kReset).name("Reset").description("Resets the output").trigger_type()
                          .design_time(false));
    m_reset = GetParameterDatatype<ITrigger>(kReset);
    pin_info outputs(kNumberOfOutputs);
    outputs.name("Number Of Outputs").description("The number of users to be extracted from the labelled set")
        .run_time(false);
    outputs.int_domain(true).lower_bound(1, true).upper_bound(kMaximumOutputs, true);
    outputs.bounds(BOUNDED_COUNT, kMaximumOutputs);
    m_numberOfOutputs = RegisterIntParameter(outputs, kDefaultOutputs);
    m_groupCount = kDefaultOutputs;
    m_outputFace = RegisterBoolParameter(
        pin_info(kOutputFace).name("Output face tracking information")
            .description("wherther the block has to output face tracking information or not, face tracking is "
                         "currently available only using microsoft Kinect SDK 1.5 and 'KinectExtractor SDK' block")
            .run_time(false),
        false);
    m_extractMode = RegisterIntParameter(
        ComboParameterInfo(kExtractMode, "Selection Mode", "The way the block will select a single user",
                           kExtractModes),
        kByUserID);
    m_reserveOutput = RegisterBoolParameter(
        pin_info(kReserveOutput).name("Reserve output")
            .description("The way the block behaves when a user is lost or the users' ordering changes\nif set to "
                         "true when an output is assigned to a user it remains assigned to him until the remotion "
                         "condition is reached\nif set to false an output can be reassigned to a new user if the "
                         "users'ordering changes"),
        true);
    m_remotionMode = RegisterIntParameter(
        ComboParameterInfo(kRemotionMode, "Remotion Mode",
                           "The way the block will remove a single user from the selected users", kRemotionModes),
        kOnUserLost);
    m_remotionTimeout = RegisterDoubleParameter(TimeoutInfo(false), kDefaultTimeout);
    RegisterParameter(pin_info(kReferencePoint).name("Reference Point").description("Reference Point")
                          .type_catalog_id(kBase).type_class_id("base_geometric_point_3d_double"));
    m_referencePoint = GetParameterDatatype<IGeometricPoint3DDouble>(kReferencePoint);
    m_referencePoint->SetPoint(0.0, 0.0, 0.0);
    m_referenceLabel = RegisterStringParameter(
        pin_info(kReferenceLabel).name("Point Label")
            .description("A point with the corrisponding label, if present, will be used to comute the distance "
                         "from the reference point"),
        kDefaultReferenceLabel);
    RegisterKernelInput(pin_info(kInput).name("InputData").description("Kinect users labelled set"), "labeled_set");
    for (std::int32_t n = 1; n <= m_groupCount; ++n)
        AddOutputGroup(n);
}

void CUsersDataManager::TakeParameters()
{
    m_numberOfOutputs = GetParameterDatatype<IInt>(kNumberOfOutputs);
    m_outputFace = GetParameterDatatype<IBool>(kOutputFace);
    m_referencePoint = GetParameterDatatype<IGeometricPoint3DDouble>(kReferencePoint);
    m_referenceLabel = GetParameterDatatype<IString>(kReferenceLabel);
    m_extractMode = GetParameterDatatype<IInt>(kExtractMode);
    m_reset = GetParameterDatatype<ITrigger>(kReset);
    m_remotionMode = GetParameterDatatype<IInt>(kRemotionMode);
    m_reserveOutput = GetParameterDatatype<IBool>(kReserveOutput);
}

void CUsersDataManager::CheckStoredMode(IInt* mode, const char* id)
{
    const std::int32_t value = mode->GetValue();
    if (value >= 0 && value < 3)
        return;
    const std::vector<std::string>& items = mode == m_extractMode ? kExtractModes : kRemotionModes;
    NotifyWarning("UsersDataManager: the stored %s %d is no item of its list: the block takes \"%s\".\n", id, value,
                  items.front().c_str());
    mode->SetValue(0);
}

void CUsersDataManager::CheckSignature()
{
    TakeParameters();
    GetInputSignature(kInput);
    m_groupCount = m_numberOfOutputs->GetValue();
    const bool face = m_outputFace->GetValue();
    for (std::int32_t n = 1; n <= m_groupCount; ++n)
        for (const OutputKind* kind : face ? kFaceGroupOutputs : kGroupOutputs)
            GetOutputSignature(MakeOutputId(kind->prefix, n).c_str());
    CheckStoredMode(m_extractMode, kExtractMode);
    CheckStoredMode(m_remotionMode, kRemotionMode);
    // A patch stored before the timeout existed.
    m_remotionTimeout = FindParameterDatatype<IDouble>(kRemotionTimeout);
    if (!m_remotionTimeout)
        m_remotionTimeout =
            RegisterDoubleParameter(TimeoutInfo(m_remotionMode->GetValue() == kOnTimeout), kDefaultTimeout);
}

void CUsersDataManager::DoneSignature()
{
    m_numberOfOutputs = nullptr;
    m_outputFace = nullptr;
    m_extractMode = nullptr;
    m_reserveOutput = nullptr;
    m_reset = nullptr;
    m_remotionMode = nullptr;
    m_remotionTimeout = nullptr;
    m_referencePoint = nullptr;
    m_referenceLabel = nullptr;
}

void CUsersDataManager::AddOutputGroup(std::int32_t n)
{
    for (const OutputKind* kind : m_outputFace->GetValue() ? kFaceGroupOutputs : kGroupOutputs) {
        const std::string id = MakeOutputId(kind->prefix, n);
        RegisterOutput(pin_info(id).name(id).description(kind->description).type_catalog_id(kind->catalogID)
                           .type_class_id(kind->classID));
    }
}

void CUsersDataManager::RemoveOutputGroup(std::int32_t n, bool withFace)
{
    for (const OutputKind* kind : withFace ? kFaceGroupOutputs : kGroupOutputs)
        Signature().RemoveOutput(MakeOutputId(kind->prefix, n).c_str());
}

void CUsersDataManager::OnChangedParameter(const std::string& id)
{
    if (id == kExtractMode) {
        m_resetPending = true;
    } else if (id == kNumberOfOutputs) {
        const std::int32_t count = m_numberOfOutputs->GetValue();
        for (std::int32_t n = count + 1; n <= m_groupCount; ++n)
            RemoveOutputGroup(n, m_outputFace->GetValue());
        for (std::int32_t n = m_groupCount + 1; n <= count; ++n)
            AddOutputGroup(n);
        m_groupCount = count;
        FireSignatureChanged();
    } else if (id == kOutputFace) {
        for (std::int32_t n = 1; n <= m_groupCount; ++n)
            RemoveOutputGroup(n, true);
        m_groupCount = m_numberOfOutputs->GetValue();
        for (std::int32_t n = 1; n <= m_groupCount; ++n)
            AddOutputGroup(n);
        FireSignatureChanged();
    } else if (id == kReset) {
        m_resetPending = true;
    } else if (id == kRemotionMode) {
        EnableParameter(kRemotionTimeout, m_remotionMode->GetValue() == kOnTimeout);
    }
}

// ---- Life ----------------------------------------------------------------------------------

bool CUsersDataManager::OnInit()
{
    m_input = GetInputDatatype<ILabelledSet>(kInput);
    // The users' origin size, as the extractor's set of users tells it; a
    // set that tells none leaves the blob outputs to take the first blob's.
    auto* setInfo = dynamic_cast<ILabelledSetInitInfo*>(m_input->GetInitInfo());
    auto* userInfo = setInfo ? dynamic_cast<IK_UserInitInfo*>(setInfo->GetInitInfo()) : nullptr;
    counted<IBlob2DInitInfo> blobInfo;
    if (userInfo && userInfo->GetOriginWidth() > 0 && userInfo->GetOriginHeight() > 0) {
        blobInfo = NewInitInfo<IBlob2DInitInfo>(kBase, "blob2d");
        blobInfo->SetOriginWidth(userInfo->GetOriginWidth());
        blobInfo->SetOriginHeight(userInfo->GetOriginHeight());
    }
    counted<ILabelledSetInitInfo> unitsInfo = NewInitInfo<ILabelledSetInitInfo>(kKernel, "labeled_set");
    unitsInfo->SetCatalogID(kKernel);
    unitsInfo->SetClassID("double");

    m_withFace = m_outputFace->GetValue();
    m_groups.clear();
    for (std::int32_t n = 1; n <= m_numberOfOutputs->GetValue(); ++n) {
        const auto output = [&]<class T>(const char* prefix, T*& held) {
            held = GetOutputDatatype<T>(MakeOutputId(prefix, n).c_str());
        };
        Group group;
        output(kJoints2DPrefix, group.joints2D);
        output(kJoints3DPrefix, group.joints3D);
        output(kLabelPrefix, group.label);
        output(kStatusPrefix, group.status);
        output(kBlobPrefix, group.blob);
        if (blobInfo)
            group.blob->Init(blobInfo.get());
        else
            group.blob->Done();
        output(kFoundPrefix, group.found);
        if (m_withFace) {
            output(kFace2DPrefix, group.face2D);
            output(kFace3DPrefix, group.face3D);
            output(kAnimationUnitsPrefix, group.animationUnits);
            group.animationUnits->Init(unitsInfo.get());
        }
        m_groups.push_back(group);
    }
    m_resetPending = false;
    m_assignment.clear();
    m_lastSeen.clear();
    return true;
}

void CUsersDataManager::OnDone()
{
    m_input = nullptr;
    for (const Group& group : m_groups) {
        group.blob->Clear();
        group.joints2D->Clear();
        group.joints3D->Clear();
        if (m_withFace) {
            group.face2D->Clear();
            group.face3D->Clear();
            group.animationUnits->Clear();
        }
    }
    m_assignment.clear();
    m_lastSeen.clear();
    m_groups.clear();
}

bool CUsersDataManager::OnExecute()
{
    try {
        if (m_input->GetCount() == 0)
            return true;
        const std::size_t count = m_groups.size();
        std::vector<bool> filled(count, false);
        std::map<std::string, std::int32_t> selected;
        std::vector<std::string> away;
        if (m_resetPending.exchange(false) || !m_reserveOutput->GetValue()) {
            m_assignment.clear();
            m_lastSeen.clear();
        }
        if (!Select(filled, selected, away))
            return true;
        for (const auto& [label, index] : selected) {
            if (std::find(away.begin(), away.end(), label) != away.end())
                continue;
            auto* user = dynamic_cast<IK_User*>(m_input->GetItem(label.c_str()));
            if (user)
                WriteUser(*user, label, m_groups[static_cast<std::size_t>(index)]);
        }
        m_assignment = std::move(selected);
        for (std::size_t i = 0; i < count; ++i)
            if (!filled[i])
                WriteNoData(m_groups[i]);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

// ---- Selection -----------------------------------------------------------------------------

bool CUsersDataManager::Select(std::vector<bool>& filled, std::map<std::string, std::int32_t>& selected,
                               std::vector<std::string>& away)
{
    const std::int32_t mode = m_extractMode->GetValue();
    const std::int32_t remotion = m_remotionMode->GetValue();
    const std::size_t count = filled.size();
    const TIME now = Now();
    std::vector<Candidate> candidates;

    // The scan in the set's order; every item takes a position.
    struct Scan final : ILabelledCollectionConstVisitor<IDatatype> {
        CUsersDataManager& block;
        std::vector<bool>& filled;
        std::map<std::string, std::int32_t>& selected;
        std::vector<Candidate>& candidates;
        std::int32_t mode, remotion;
        std::size_t count;
        TIME now;
        std::int32_t position = -1;
        bool usersOnly = true;

        Scan(CUsersDataManager& b, std::vector<bool>& f, std::map<std::string, std::int32_t>& s,
             std::vector<Candidate>& c, std::int32_t m, std::int32_t r, std::size_t n, TIME t)
            : block(b), filled(f), selected(s), candidates(c), mode(m), remotion(r), count(n), now(t)
        {
        }
        bool Visit(const char* label, IDatatype* item) override
        {
            ++position;
            auto* user = dynamic_cast<IK_User*>(item);
            if (!user) {
                usersOnly = false;
                return false;
            }
            if (remotion == kOnSceneExit && user->GetStatus() == kUserOutOfSight)
                return true;
            const std::string name = label ? label : "";
            block.m_lastSeen[name] = now;
            const auto held = block.m_assignment.find(name);
            if (held != block.m_assignment.end()) {
                const std::int32_t index = held->second;
                block.m_assignment.erase(held);
                if (index >= 0 && static_cast<std::size_t>(index) < count) {
                    selected[name] = index;
                    filled[static_cast<std::size_t>(index)] = true;
                }
                return selected.size() < count;
            }
            Candidate candidate{name, mode == kByIndex ? std::to_string(position) : name, 0.0};
            if (mode == kByDistance) {
                candidate.distance = block.Distance(*user);
                if (!(candidate.distance >= 0))
                    return true;
            }
            candidates.push_back(std::move(candidate));
            return true;
        }
    } scan(*this, filled, selected, candidates, mode, remotion, count, now);
    static_cast<const ILabelledSet*>(m_input)->Accept(&scan);
    if (!scan.usersOnly)
        return false;

    // The holders that took no part: with the timeout, held while they were
    // seen less than the timeout ago.
    if (remotion == kOnTimeout) {
        const double timeout = m_remotionTimeout ? m_remotionTimeout->GetValue() * kTicksPerSecond : 0.0;
        for (const auto& [label, index] : m_assignment) {
            const auto seen = m_lastSeen.find(label);
            const bool recent = seen != m_lastSeen.end() && static_cast<double>(now - seen->second) < timeout;
            const bool vacant = index >= 0 && static_cast<std::size_t>(index) < count &&
                              !filled[static_cast<std::size_t>(index)];
            if (recent && vacant) {
                selected[label] = index;
                filled[static_cast<std::size_t>(index)] = true;
                away.push_back(label);
            } else if (seen != m_lastSeen.end()) {
                m_lastSeen.erase(seen);
            }
        }
    }
    AssignFreeGroups(candidates, filled, selected);
    return true;
}

void CUsersDataManager::AssignFreeGroups(std::vector<Candidate>& candidates, std::vector<bool>& filled,
                                         std::map<std::string, std::int32_t>& selected) const
{
    if (selected.size() >= filled.size() || candidates.empty())
        return;
    const bool byDistance = m_extractMode->GetValue() == kByDistance;
    if (byDistance)
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    else
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.textKey < b.textKey; });
    auto next = candidates.begin();
    for (std::size_t i = 0; i < filled.size() && next != candidates.end(); ++i) {
        if (filled[i])
            continue;
        selected[next->label] = static_cast<std::int32_t>(i);
        filled[i] = true;
        const double distance = next->distance;
        ++next;
        // Users at exactly the same distance get no group this time.
        if (byDistance)
            while (next != candidates.end() && next->distance == distance)
                ++next;
    }
}

double CUsersDataManager::Distance(IK_User& user) const
{
    ILabelledSet& skeleton = *user.GetSkeleton3D();
    if (skeleton.GetCount() <= 0)
        return -1;
    const char* label = m_referenceLabel->GetValue();
    IDatatype* joint = nullptr;
    if (label && skeleton.Contains(label)) {
        joint = skeleton.GetItem(label);
    } else {
        struct First final : ILabelledCollectionConstVisitor<IDatatype> {
            IDatatype* item = nullptr;
            bool Visit(const char*, IDatatype* visited) override
            {
                item = visited;
                return false;
            }
        } first;
        static_cast<const ILabelledSet&>(skeleton).Accept(&first);
        joint = first.item;
    }
    auto* point = dynamic_cast<IGeometricPoint3DDouble*>(joint);
    if (!point)
        return -1;
    const double dx = point->GetX() - m_referencePoint->GetX();
    const double dy = point->GetY() - m_referencePoint->GetY();
    const double dz = point->GetZ() - m_referencePoint->GetZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- Outputs -------------------------------------------------------------------------------

void CUsersDataManager::WriteUser(IK_User& user, const std::string& label, const Group& group)
{
    group.label->SetValue(label.c_str());
    Stamp(group.label);
    const std::int32_t status = user.GetStatus();
    group.status->SetValue(GetUserStatusName(status));
    Stamp(group.status);
    if (status > kUserOutOfSight) {
        IBlob2D& blob = *user.GetBlob();
        if (blob.GetWidth() != 0 && blob.GetHeight() != 0) {
            // A blob of another origin size than the outputs' is left out.
            try {
                group.blob->CopyFrom(&blob);
                Stamp(group.blob);
            } catch (const IException&) {
            } catch (const std::exception&) {
            }
        }
        const auto copy = [this](ILabelledSet* output, ILabelledSet* source) {
            if (source->GetCount() > 0) {
                output->CopyFrom(source);
                Stamp(output);
            }
        };
        copy(group.joints2D, user.GetSkeleton2D());
        copy(group.joints3D, user.GetSkeleton3D());
        if (m_withFace) {
            copy(group.face2D, user.GetFace2D());
            copy(group.face3D, user.GetFace3D());
            copy(group.animationUnits, user.GetAnimationUnits());
        }
    }
    group.found->SetValue(true);
    Stamp(group.found);
}

void CUsersDataManager::WriteNoData(const Group& group)
{
    group.found->SetValue(false);
    group.label->SetValue(kNoData);
    group.status->SetValue(kNoData);
    Stamp(group.status);
    Stamp(group.label);
    Stamp(group.found);
}

}  // namespace Qev
