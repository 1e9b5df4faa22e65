// The label presets against the labellings as the trackers publish them:
// every label, the centre joint, every parent and every joint's descendants,
// written out here joint by joint; labels compare exactly, and the custom
// preset names nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"

namespace skeleton_label_presets_test {

using namespace Qev::gesture;

using Labels = std::set<std::string>;

struct TreeRow {
    const char* joint;
    const char* parent;
    Labels descendants;
};

struct PresetCase {
    const char* name;
    SkeletonLabelPreset preset;
    std::vector<std::string> labels;
    const char* centre;
    std::vector<TreeRow> tree;
};

const PresetCase kPresets[] = {
    {"OpenNI",
     OpenNiLabels,
     {"torso", "neck", "head", "left_shoulder", "left_elbow", "left_hand", "right_shoulder", "right_elbow",
      "right_hand", "left_hip", "left_knee", "left_foot", "right_hip", "right_knee", "right_foot"},
     "torso",
     {
         {"left_hip", "torso", {"left_knee", "left_foot"}},
         {"right_hip", "torso", {"right_knee", "right_foot"}},
         {"neck",
          "torso",
          {"head", "left_shoulder", "right_shoulder", "left_elbow", "right_elbow", "left_hand", "right_hand"}},
         {"head", "neck", {}},
         {"left_shoulder", "neck", {"left_elbow", "left_hand"}},
         {"right_shoulder", "neck", {"right_elbow", "right_hand"}},
         {"left_elbow", "left_shoulder", {"left_hand"}},
         {"right_elbow", "right_shoulder", {"right_hand"}},
         {"left_hand", "left_elbow", {}},
         {"right_hand", "right_elbow", {}},
         {"left_knee", "left_hip", {"left_foot"}},
         {"right_knee", "right_hip", {"right_foot"}},
         {"left_foot", "left_knee", {}},
         {"right_foot", "right_knee", {}},
     }},
    {"Microsoft SDK",
     MicrosoftSdkLabels,
     {"shoulder_center", "head", "spine", "hip_center", "left_shoulder", "left_elbow", "left_wrist", "left_hand",
      "right_shoulder", "right_elbow", "right_wrist", "right_hand", "left_hip", "left_knee", "left_ankle",
      "left_foot", "right_hip", "right_knee", "right_ankle", "right_foot"},
     "shoulder_center",
     {
         {"head", "shoulder_center", {}},
         {"spine", "shoulder_center", {}},
         {"left_shoulder", "shoulder_center", {"left_elbow", "left_wrist", "left_hand"}},
         {"right_shoulder", "shoulder_center", {"right_elbow", "right_wrist", "right_hand"}},
         {"hip_center",
          "shoulder_center",
          {"left_hip", "left_knee", "left_ankle", "left_foot", "right_hip", "right_knee", "right_ankle",
           "right_foot"}},
         {"left_elbow", "left_shoulder", {"left_wrist", "left_hand"}},
         {"right_elbow", "right_shoulder", {"right_wrist", "right_hand"}},
         {"left_wrist", "left_elbow", {"left_hand"}},
         {"right_wrist", "right_elbow", {"right_hand"}},
         {"left_hand", "left_wrist", {}},
         {"right_hand", "right_wrist", {}},
         {"left_hip", "hip_center", {"left_knee", "left_ankle", "left_foot"}},
         {"right_hip", "hip_center", {"right_knee", "right_ankle", "right_foot"}},
         {"left_knee", "left_hip", {"left_ankle", "left_foot"}},
         {"right_knee", "right_hip", {"right_ankle", "right_foot"}},
         {"left_ankle", "left_knee", {"left_foot"}},
         {"right_ankle", "right_knee", {"right_foot"}},
         {"left_foot", "left_ankle", {}},
         {"right_foot", "right_ankle", {}},
     }},
};

Labels AsLabels(const std::vector<const char*>& labels) { return Labels(labels.begin(), labels.end()); }

TEST(SkeletonLabelPresets, EveryLabelCentreParentAndDescendantAsTheTrackersName)
{
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> labels;
        for (const SkeletonJoint& joint : PresetJoints(c.preset))
            labels.push_back(joint.label);
        EXPECT_EQ(labels, c.labels);
        ASSERT_NE(CentreJoint(c.preset), nullptr);
        EXPECT_STREQ(CentreJoint(c.preset), c.centre);
        EXPECT_EQ(ParentJoint(c.preset, c.centre), nullptr);
        // Every joint but the centre is a row of the tree, and the centre is
        // above every other joint.
        EXPECT_EQ(c.tree.size() + 1, c.labels.size());
        Labels all(c.labels.begin(), c.labels.end());
        all.erase(c.centre);
        EXPECT_EQ(AsLabels(DescendantJoints(c.preset, c.centre)), all);
        for (const TreeRow& row : c.tree) {
            SCOPED_TRACE(row.joint);
            ASSERT_NE(FindPresetJoint(c.preset, row.joint), nullptr);
            ASSERT_NE(ParentJoint(c.preset, row.joint), nullptr);
            EXPECT_STREQ(ParentJoint(c.preset, row.joint), row.parent);
            EXPECT_EQ(AsLabels(DescendantJoints(c.preset, row.joint)), row.descendants);
            EXPECT_TRUE(IsDescendantJoint(c.preset, row.joint, c.centre));
            EXPECT_FALSE(IsDescendantJoint(c.preset, row.joint, row.joint));
        }
    }
}

TEST(SkeletonLabelPresets, TheFinerOpenNiLabellingAddsNineJoints)
{
    const std::vector<const char*> fine = OpenNiFineLabels();
    ASSERT_EQ(fine.size(), 24u);
    Labels expected(kPresets[0].labels.begin(), kPresets[0].labels.end());
    for (const char* extra : {"waist", "left_collar", "right_collar", "left_wrist", "right_wrist", "left_fingertip",
                              "right_fingertip", "left_ankle", "right_ankle"})
        expected.insert(extra);
    EXPECT_EQ(AsLabels(fine), expected);
}

struct LookupCase {
    const char* name;
    std::int32_t preset;
    const char* label;
};

TEST(SkeletonLabelPresets, ALabelIsAJointOnlyAsWrittenAndTheCustomPresetHasNone)
{
    const LookupCase absent[] = {
        {"capitalised centre", OpenNiLabels, "Torso"},
        {"capitalised centre", MicrosoftSdkLabels, "Shoulder_center"},
        {"with a blank", OpenNiLabels, "torso "},
        {"the other preset's centre", OpenNiLabels, "shoulder_center"},
        {"the other preset's centre", MicrosoftSdkLabels, "torso"},
        {"the finer labelling's", OpenNiLabels, "waist"},
        {"custom", CustomLabels, "torso"},
        {"custom", CustomLabels, "shoulder_center"},
        {"unknown preset", 3, "torso"},
    };
    for (const LookupCase& c : absent) {
        SCOPED_TRACE(std::string(c.name) + " " + c.label);
        EXPECT_EQ(FindPresetJoint(c.preset, c.label), nullptr);
        EXPECT_EQ(ParentJoint(c.preset, c.label), nullptr);
        EXPECT_TRUE(DescendantJoints(c.preset, c.label).empty());
    }
    EXPECT_TRUE(PresetJoints(CustomLabels).empty());
    EXPECT_EQ(CentreJoint(CustomLabels), nullptr);
    EXPECT_EQ(kSkeletonLabelPresetCount, 3);
    EXPECT_EQ(int(CustomLabels), 2);
}

}  // namespace skeleton_label_presets_test
