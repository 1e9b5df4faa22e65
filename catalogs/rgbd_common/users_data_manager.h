#pragma once
// UsersDataManager ("RGB-D_Common", "UsersDataManager"): the users an RGB-D
// extractor delivers, split into a fixed number of output groups, each
// holding one user while it stays in the input.
//
// Input:  InputData (kernel labeled_set of ("RGB-D_Common", "K_User"); activates)
// Output groups n = 1 .. Number_Of_Outputs, in this order:
//   User_Label_n (string), User_Status_n (string), User2DCoordinates_n (base
//   geometric_labelled_set_2d_double), User3DCoordinates_n (base
//   base_geometric_labelled_set_3d_double), User_Blob_n (base blob2d), with
//   Output_Face also Face_2D_Coords_n, Face_3D_Coords_n and
//   Face_Animation_Units_n (kernel labeled_set of doubles), and Found_Output_n
//   (bool: the group got a user in this execution).
// Parameters:
//   Reset (trigger): the next execution assigns every group anew.
//   Number_Of_Outputs (1, 1 .. 256, design time), Output_Face (false, design
//     time): the groups; a change declares or removes outputs.
//   Extract_Mode (0 by user label, 1 by the position in the input compared as
//     text, 2 by the distance of the user's reference joint from
//     Reference_Point, nearest first; users without 3D joints are not taken):
//     which user a free group takes first; a change starts anew.
//   Reserve_Output (true): a group stays with its user; false assigns every
//     execution anew.
//   Remotion_mode (0 the user leaves the input, 1 also when its status is 0,
//     which is then never selected, 2 on timeout): what ends a hold.
//   Remotion_Timeout (1.0 s on the block's clock, above 0; enabled with
//     Remotion_mode 2): a group whose user left the input stays held, its
//     outputs as they were, while the user was last seen less than this long
//     ago; then it is freed.
//   Reference_Point (0, 0, 0), Reference_Label ("torso", else the skeleton's
//     first joint): the distance of Extract_Mode 2.
//
// A group without a user shows "No Data" in its label and status and false
// in its found output; its other outputs keep what they held. A user of
// status 0 writes only its label, status and found outputs. An input item
// that is no K_User ends the execution there, with no output written. A
// stored mode outside its combo takes item 0, with a warning; a stored
// patch without Remotion_Timeout gets it with its default.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CUsersDataManager final : public CCatalogBlock {
public:
    explicit CUsersDataManager(const OBJECT_CREATIONCTX* context);

    enum EExtractMode : std::int32_t { kByUserID = 0, kByIndex = 1, kByDistance = 2 };
    enum ERemotionMode : std::int32_t { kOnUserLost = 0, kOnSceneExit = 1, kOnTimeout = 2 };

    static constexpr std::int32_t kDefaultOutputs = 1;
    static constexpr std::int32_t kMaximumOutputs = 256;
    static constexpr double kDefaultTimeout = 1.0;
    static constexpr const char* kDefaultReferenceLabel = "torso";
    static constexpr const char* kNoData = "No Data";

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The outputs of one group, held from Init to Done.
    struct Group {
        IString* label = nullptr;
        IString* status = nullptr;
        ILabelledSet* joints2D = nullptr;
        ILabelledSet* joints3D = nullptr;
        IBlob2D* blob = nullptr;
        IBool* found = nullptr;
        ILabelledSet* face2D = nullptr;
        ILabelledSet* face3D = nullptr;
        ILabelledSet* animationUnits = nullptr;
    };
    // A user that may take a free group: its label and its key in the
    // selection order.
    struct Candidate {
        std::string label;
        std::string textKey;
        double distance = 0;
    };

    void TakeParameters();
    // Declares the outputs of group n (1-based) in their order.
    void AddOutputGroup(std::int32_t n);
    void RemoveOutputGroup(std::int32_t n, bool withFace);
    // A stored combo value outside [0, 3) becomes 0, with a warning.
    void CheckStoredMode(IInt* mode, const char* id);

    // The selection of one execution; false when an item is no user.
    bool Select(std::vector<bool>& filled, std::map<std::string, std::int32_t>& selected,
                std::vector<std::string>& away);
    void AssignFreeGroups(std::vector<Candidate>& candidates, std::vector<bool>& filled,
                          std::map<std::string, std::int32_t>& selected) const;
    // The distance of the user's reference joint from Reference_Point; -1
    // without 3D joints.
    double Distance(IK_User& user) const;
    void WriteUser(IK_User& user, const std::string& label, const Group& group);
    void WriteNoData(const Group& group);

    // Parameters.
    ITrigger* m_reset = nullptr;
    IInt* m_numberOfOutputs = nullptr;
    IBool* m_outputFace = nullptr;
    IInt* m_extractMode = nullptr;
    IBool* m_reserveOutput = nullptr;
    IInt* m_remotionMode = nullptr;
    IDouble* m_remotionTimeout = nullptr;
    IGeometricPoint3DDouble* m_referencePoint = nullptr;
    IString* m_referenceLabel = nullptr;

    std::int32_t m_groupCount = kDefaultOutputs;
    ILabelledSet* m_input = nullptr;
    std::vector<Group> m_groups;
    // Which user holds which group (0-based), and when each label last took
    // part in an execution.
    std::map<std::string, std::int32_t> m_assignment;
    std::map<std::string, TIME> m_lastSeen;
    // Set by Reset and Extract_Mode on any thread, taken by Execute.
    std::atomic<bool> m_resetPending{false};
    bool m_withFace = false;
};

}  // namespace Qev
