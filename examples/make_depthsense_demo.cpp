// Builds the DepthSense example patch through the kernel library and saves it
// in the XML patch format: a DepthSense camera's depth map made a matrix and
// its centre pixel written to a text file beside the patch.
//
//   camera (DepthSenseExtractor: depth map QVGA 320 x 240 at 30 fps, colour
//          RGB 24 bit QVGA) .Map_1
//     -> samples (image_to_matrix: 240 x 320 millimetres)
//     -> centre (matrix_extract, integer: row 120, column 160, 1 x 1)
//     -> file (intmatrix_to_file: "depthsense_demo.txt")
//   tracker (IisuExtractor: skeletons of up to 4 users) .Users_1
//     -> users (UsersDataManager: 2 outputs) .Found_Output_1, .Found_Output_2
//     -> found (Matrix Composer: all items at once, 1 x 2)
//     -> users_file (doublematrix_to_file: "depthsense_demo_users.txt")
//
// Run with QEV_RGBD_SIMULATED=1, the simulated camera shows a person standing
// in the middle of the frame 2500 mm away before a wall at 3500 mm: the file
// holds 2500; the simulated iisu source tracks that one person, so the
// users file holds 1 0 (the first output found a user, the second none).
// Without a camera the extractor offers "No Device Found" and
// does not start. The kernel folder must have QevBaseDatatypes, QevBase,
// QevBaseMath, QevRGB-D_Common and QevRGB-D_DepthSense registered.
// Usage: qev_make_depthsense_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kQVGA = 4;
constexpr std::int32_t kRgb24 = 1;
constexpr std::int32_t kBlackAndWhite = 1;
constexpr std::int32_t kCentreRow = 120;
constexpr std::int32_t kCentreColumn = 160;
constexpr std::int32_t kExtractInteger = 1;
constexpr std::int32_t kUserOutputs = 2;
constexpr std::int32_t kAllItemsAtOnce = 2;

counted_ref<IPatch> BuildDepthSenseDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* camera = b.Add(p, "RGB-D_DepthSense", "DepthSenseExtractor", "camera");
    b.SetInt(p, camera, "Depth_Format", kBlackAndWhite);
    b.SetInt(p, camera, "Depth_Size", kQVGA);
    b.SetInt(p, camera, "Image_Format", kRgb24);
    b.SetInt(p, camera, "Image_Size", kQVGA);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* centre = b.Add(p, "base", "matrix_extract", "centre");
    b.SetInt(p, centre, "type", kExtractInteger);
    b.SetInt(p, centre, "start_row", kCentreRow);
    b.SetInt(p, centre, "start_column", kCentreColumn);
    b.SetInt(p, centre, "size_row", 1);
    b.SetInt(p, centre, "size_column", 1);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "depthsense_demo.txt");

    b.Link(p, camera, "Map_1", samples, "input_image");
    b.Link(p, samples, "output_matrix", centre, "input_matrix");
    b.Link(p, centre, "output_matrix", file, "value");

    IBlock* tracker = b.Add(p, "RGB-D_DepthSense", "IisuExtractor", "tracker");
    IBlock* users = b.Add(p, "RGB-D_Common", "UsersDataManager", "users");
    b.SetInt(p, users, "Number_Of_Outputs", kUserOutputs);
    IBlock* found = b.Add(p, "base", "Matrix Composer", "found");
    b.SetInt(p, found, "mode", kAllItemsAtOnce);
    b.SetInt(p, found, "Columns", kUserOutputs);
    IBlock* usersFile = b.Add(p, "base", "doublematrix_to_file", "users_file");
    b.SetString(p, usersFile, "filename", "depthsense_demo_users.txt");
    b.Link(p, tracker, "Users_1", users, "InputData");
    b.Link(p, users, "Found_Output_1", found, "input_00");
    b.Link(p, users, "Found_Output_2", found, "input_01");
    b.Link(p, found, "output", usersFile, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDepthSenseDemo); }
