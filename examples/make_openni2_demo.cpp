// Builds the OpenNI 2 example patch through the kernel library and saves it
// in the XML patch format: a depth sensor's depth map made a matrix, its
// centre pixel written to a text file beside the patch, the head joint of
// the first user its tracker follows recorded into a TSV file beside it, and
// the sensor's streams recorded into "openni2_demo.oni" beside it while the
// patch runs.
//
//   sensor (OpenNI20Extractor: depth in millimetres and RGB colour, both
//          320 x 240 at 30 fps, full body; recording its streams to
//          "openni2_demo.oni" from the start) .Map_1
//     -> samples (image_to_matrix: 240 x 320 millimetres)
//     -> centre (matrix_extract, integer: row 120, column 160, 1 x 1)
//     -> file (intmatrix_to_file: "openni2_demo.txt")
//   sensor.Users_1 -> users (UsersDataManager: 2 outputs)
//   users.User3DCoordinates_1 -> joints (QualisysTSVWriter:
//        "openni2_demo_head.tsv", one custom label "head")
//
// Run with QEV_OPENNI2_EXTRA_URIS=Dummy and QEV_RGBD_SIMULATED=1, the
// sensor is the OpenNI Dummy device, whose depth frames are a constant
// field, and the simulated tracker follows the synthetic person: the file
// holds the Dummy device's centre value (0: its depth frames are 2000 mm
// only along their top rows), and the TSV file the head of the synthetic
// person, 1500 mm away, once it is tracked (the frames before have no head).
// Without a device the extractor does not initialise ("error opening the
// device"); without a tracker it reports "NiTE2 is not installed!". Debian's
// Dummy driver crashes when a stream of a process starts a second time: run
// the patch once per process.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevVarlo, QevRGB-D_Common and QevRGB-D_OpenNI2.0 registered.
// Usage: qev_make_openni2_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kMillimetres = 2;
constexpr std::int32_t kRgb24 = 4;
constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;
constexpr std::int32_t kFullBody = 2;
constexpr std::int32_t kExtractInteger = 1;
constexpr std::int32_t kUserOutputs = 2;
constexpr std::int32_t kCustomLabels = 0;

void SetSize(examples::PatchBuilder& b, IPatch& p, IBlock* block, const char* id)
{
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(kWidth, kHeight);
    if (!p.SetBlockParameterValue(block, id, size.get()))
        throw std::runtime_error(std::string("Parameter refused: ") + id);
}

counted_ref<IPatch> BuildOpenNI2Demo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* sensor = b.Add(p, "RGB-D_OpenNI2.0", "OpenNI20Extractor", "sensor");
    b.SetInt(p, sensor, "Depth_Format", kMillimetres);
    SetSize(b, p, sensor, "Depth_Size");
    b.SetInt(p, sensor, "Image_Format", kRgb24);
    SetSize(b, p, sensor, "Image_Size");
    b.SetInt(p, sensor, "Skeleton_Type", kFullBody);
    b.SetBool(p, sensor, "RecordCapturedStreams", true);
    b.SetString(p, sensor, "Record_Path", "openni2_demo.oni");
    b.SetBool(p, sensor, "AutoStart_Recording", true);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* centre = b.Add(p, "base", "matrix_extract", "centre");
    b.SetInt(p, centre, "type", kExtractInteger);
    b.SetInt(p, centre, "start_row", kHeight / 2);
    b.SetInt(p, centre, "start_column", kWidth / 2);
    b.SetInt(p, centre, "size_row", 1);
    b.SetInt(p, centre, "size_column", 1);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "openni2_demo.txt");
    b.Link(p, sensor, "Map_1", samples, "input_image");
    b.Link(p, samples, "output_matrix", centre, "input_matrix");
    b.Link(p, centre, "output_matrix", file, "value");

    IBlock* users = b.Add(p, "RGB-D_Common", "UsersDataManager", "users");
    b.SetInt(p, users, "Number_Of_Outputs", kUserOutputs);
    IBlock* joints = b.Add(p, "Varlo", "QualisysTSVWriter", "joints");
    b.SetString(p, joints, "file_name", "openni2_demo_head.tsv");
    b.SetInt(p, joints, "labels_mode", kCustomLabels);
    b.SetInt(p, joints, "num_custom_labels", 1);
    b.SetString(p, joints, "custom_label_0", "head");
    b.Link(p, sensor, "Users_1", users, "InputData");
    b.Link(p, users, "User3DCoordinates_1", joints, "input_labelled_set");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildOpenNI2Demo); }
