// The example gallery opened in the editor's document and patch view, as
// QevraGUI opens a file: every block and link reads its saved layout without
// a warning on the message console, the blocks stand apart, and each link
// runs from left to right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/editor/views/testing_views.h"
#include "qev/ISubpatchPinBlocks.h"

namespace qev::editor {
namespace {

using namespace testing;

bool Overlap(const CTQRectReal& a, const CTQRectReal& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class GalleryInEditor : public PatchViewKernelTest, public ::testing::WithParamInterface<const char*> {
 protected:
    static void SetUpTestSuite()
    {
        PatchViewKernelTest::SetUpTestSuite();
        for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_BASE_MATH_MODULE,
                                   QEV_BASE_STRINGS_MODULE, QEV_SYNCHRONISATION_MODULE,
                                   QEV_PCM_MODULE, QEV_FILTERING_MODULE, QEV_GESTURE_MODULE,
                                   QEV_MACHINE_LEARNING_MODULE, QEV_SYSTEM_MODULE, QEV_BASE_AUDIO_MODULE,
                                   QEV_BASE_IMAGING_MODULE, QEV_AUDIO_ANALYSIS_MODULE, QEV_AUDITORY_MODULE,
                                   QEV_CONVOLUTION_MODULE, QEV_AUDIO_TORVIC_TOOLS_MODULE, QEV_OPENCV_MODULE,
                                   QEV_RGBD_COMMON_MODULE, QEV_GRAPHS_MODULE, QEV_FREEFRAME_MODULE, QEV_3D_MODULE,
                                   QEV_VARLO_MODULE, QEV_MEDIA_MANAGEMENT_MODULE, QEV_MEDIA_FORMAT_MODULE,
                                   QEV_SYSTEM_DIRECTX_MODULE})
            s_folder->Register(module);
    }

    // The patch file opened in a patch view: no warning on the console, every
    // block and link with its view, the blocks apart and each link running from
    // left to right; then each subpatch, saved on its own, the same way.
    static void ExpectOpensLaidOut(Opened& opened, const std::string& text)
    {
        EXPECT_EQ(text.find("Error loading property"), std::string::npos) << text;
        EXPECT_EQ(text.find("hanging"), std::string::npos) << text;

        Qev::IPatch* patch = opened.document.GetPatch();
        std::vector<CBlockView*> blocks;
        for (CTQDrawObject* object : opened.canvas.GetObjects())
            if (auto* block = dynamic_cast<CBlockView*>(object))
                blocks.push_back(block);
        ASSERT_EQ(static_cast<std::int32_t>(blocks.size()), patch->GetBlocks()->GetCount());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(Overlap(blocks[i]->GetBodyRect(), blocks[j]->GetBodyRect()))
                    << blocks[i]->GetLabel() << " and " << blocks[j]->GetLabel();

        const std::vector<CLinkView*> links = opened.Links();
        EXPECT_EQ(static_cast<std::int32_t>(links.size()), patch->GetLinks()->GetCount());
        for (CLinkView* link : links) {
            auto* from = dynamic_cast<CBlockView*>(link->GetSourcePin()->GetOwner());
            auto* to = dynamic_cast<CBlockView*>(link->GetTargetPin()->GetOwner());
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            EXPECT_LT(from->GetBodyRect().right, to->GetBodyRect().left) << from->GetLabel() << " -> " << to->GetLabel();
        }
    }
};

TEST_P(GalleryInEditor, ItOpensLaidOutWithoutAWarning)
{
    Opened opened(*this, std::string(QEV_EXAMPLES) + "/" + GetParam());
    ASSERT_TRUE(opened.opened) << view.text;
    ExpectOpensLaidOut(opened, view.text);

    Qev::IPatch* patch = opened.document.GetPatch();
    for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i) {
        auto* subpatch = dynamic_cast<Qev::ISubpatchBlockOperations*>(patch->GetBlocks()->GetAt(i));
        if (subpatch == nullptr || !subpatch->HasPatch())
            continue;
        const std::string label = patch->GetBlockLabel(patch->GetBlocks()->GetAt(i));
        SCOPED_TRACE(label);
        const std::string inner = s_folder->folder / (label + ".qevx");
        subpatch->GetPatch()->SavePatch(inner.c_str(), "base", "qevx");
        view.text.clear();
        Opened alone(*this, inner);
        ASSERT_TRUE(alone.opened) << view.text;
        ExpectOpensLaidOut(alone, view.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, GalleryInEditor,
                         ::testing::Values("demo.qevx", "base_demo.qevx", "math_demo.qevx", "math_signal_demo.qevx",
                                           "points_distance_demo.qevx", "midi_demo.qevx", "image_blocks_demo.qevx",
                                           "image_histogram_demo.qevx", "audio_demo.qevx", "pcm_demo.qevx", "display_demo.qevx",
                                           "image_demo.qevx", "strings_demo.qevx", "recurrence_plot_demo.qevx",
                                           "cpr_demo.qevx", "background_subtraction_demo.qevx", "motion_history_demo.qevx",
                                           "entropy_demo.qevx", "svm_demo.qevx", "svm_predict_demo.qevx",
                                           "kohonen_demo.qevx", "formula_demo.qevx", "base_audio_demo.qevx",
                                           "system_timer_demo.qevx", "classifier_tools_demo.qevx",
                                           "standardize_demo.qevx", "imaging_demo.qevx", "video_reader_demo.qevx",
                                           "kalman_demo.qevx", "gesture_kinematics_demo.qevx", "aiff_demo.qevx",
                                           "channels_demo.qevx", "net_demo.qevx", "kde_background_demo.qevx",
                                           "measure_demo.qevx", "media_reader_demo.qevx", "blob_shape_demo.qevx",
                                           "histogram_blocks_demo.qevx", "rainbow_demo.qevx",
                                           "drawing_demo.qevx", "geometry_demo.qevx",
                                           "composition_demo.qevx", "filters_demo.qevx",
                                           "smoothness_demo.qevx", "silhouette_demo.qevx", "udp_demo.qevx",
                                           "hit_regions_demo.qevx", "region_potentials_demo.qevx",
                                           "contour_demo.qevx",
                                           "video_server_demo.qevx", "motion_duration_demo.qevx",
                                           "window_displays_demo.qevx", "graphs_demo.qevx", "gesture_demo.qevx",
                                           "audio_analysis_demo.qevx", "auditory_demo.qevx",
                                           "convolution_demo.qevx", "sinusoidal_demo.qevx", "opencv_demo.qevx",
                                           "rgbd_common_demo.qevx", "skeleton_manipulator_demo.qevx",
                                           "freeframe_demo.qevx", "3d_demo.qevx", "mocap_demo.qevx",
                                           "media_file_reader_demo.qevx", "media_writer_demo.qevx",
                                           "wmv_reader_demo.qevx", "video_capture_demo.qevx",
                                           "stream_receiver_demo.qevx"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '_');
                             return name;
                         });

}  // namespace
}  // namespace qev::editor
