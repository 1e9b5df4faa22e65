// Draw2DSkeleton in the kernel library: bones and joints drawn on images of
// the supported formats (pixel probes; the BGRA picture is kept where
// QEV_SCREENSHOT_DIR names a folder), the formats it refuses, the bone tables
// of the modes, the list edited by its commands, and the bones list file
// written, read back, and read when it is malformed, a folder or a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "catalogs/rgbd_common/bones_list.h"
#include "common/files/screenshot_path.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace draw_2d_skeleton_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_Common";
constexpr const char* kClass = "Draw2DSkeleton";
constexpr int kWidth = 200;
constexpr int kHeight = 100;
constexpr std::uint8_t kBackground = 0x40;

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

void InitImage(IDatatype* input, std::int32_t colorModel, int width = kWidth, int height = kHeight)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(width);
    info->SetHeight(height);
    IImage& image = AsImage(input);
    image.Done();
    image.Init(info.get());
    static_cast<IMemoryBuffer&>(image).Fill(kBackground);
    Renew(input);
}

void AddPoint(ILabelledSet& set, const char* label, double x, double y, const char* classID = "point_2d_double")
{
    Held<IDatatype> point(Services().CreateDatatype("base", classID));
    dynamic_cast<IPoint2D_T<double>*>(point.get())
        ? dynamic_cast<IPoint2D_T<double>&>(*point.get()).SetPoint(x, y)
        : dynamic_cast<IPoint2D_T<std::int32_t>&>(*point.get()).SetPoint(static_cast<int>(x), static_cast<int>(y));
    Held<ILabelledSet::iterator_type> added(set.AddItem(label, point.get()));
}

// The block with an image and a set of joints on its inputs.
struct Drawing {
    explicit Drawing(std::int32_t colorModel = COLOR_MODEL_BGRA)
    {
        InitImage(image, colorModel);
        // Blue lines 4 pixels wide, red markers of 10.
        EXPECT_TRUE(block.SetValue("Skeleton_Color", "rgbcolor", nullptr, [](IDatatype* d) {
            const RGB_COLOR_VALUE blue{0, 0, 1};
            dynamic_cast<IRGBColor&>(*d).SetValue(&blue);
        }));
        EXPECT_TRUE(block.SetDouble("Skeleton_Thickness", 4.0));
    }
    ~Drawing() { block.Finish(); }

    bool Start() { return block.Start(); }
    void Frame()
    {
        Renew(image);
        Renew(coordinates);
        EXPECT_TRUE(block.Execute());
    }
    ILabelledSet& Joints() { return dynamic_cast<ILabelledSet&>(*coordinates); }
    IImage& Output() { return AsImage(block.Output("Output_Image")); }
    const std::uint8_t* Pixel(int x, int y)
    {
        IImage& output = Output();
        return static_cast<const std::uint8_t*>(output.GetBuffer()) + y * output.GetStep() +
               x * output.GetChannelCount();
    }
    // The pixels of the rows, without the bytes that pad them.
    static std::string Bytes(IImage& of)
    {
        std::string bytes;
        const std::size_t row = static_cast<std::size_t>(of.GetWidth()) * of.GetChannelCount();
        for (std::int32_t y = 0; y < of.GetHeight(); ++y)
            bytes.append(static_cast<const char*>(of.GetBuffer()) + std::size_t(y) * of.GetStep(), row);
        return bytes;
    }

    DrivenBlock block{kClass, kCatalog};
    IDatatype* image = block.Feed("Input_Image", "image", "base");
    IDatatype* coordinates = block.Feed("Input_Coordinates", "geometric_labelled_set_2d_double", "base");
};

std::vector<int> Bgr(const std::uint8_t* pixel) { return {pixel[0], pixel[1], pixel[2]}; }

TEST(Draw2DSkeleton, DrawsTheBonesShiftedByAQuarterOfTheMarkersAndTheJointsOnABgraImage)
{
    Drawing drawing;
    ASSERT_TRUE(drawing.Start());
    // head and neck, 100 pixels apart on row 50: the OpenNI bone head/neck.
    AddPoint(drawing.Joints(), "head", 0.25, 0.5);
    AddPoint(drawing.Joints(), "neck", 0.75, 0.5);
    AddPoint(drawing.Joints(), "alone", 0.5, 0.85);
    drawing.Frame();
    const std::vector<int> grey{kBackground, kBackground, kBackground};
    // The line from (52.5, 52.5) to (152.5, 52.5), 4 pixels wide.
    EXPECT_EQ(Bgr(drawing.Pixel(100, 52)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Bgr(drawing.Pixel(100, 53)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Bgr(drawing.Pixel(100, 46)), grey);
    EXPECT_EQ(Bgr(drawing.Pixel(100, 59)), grey);
    // Markers over the line's ends, and on the joint of no bone.
    EXPECT_EQ(Bgr(drawing.Pixel(52, 52)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Bgr(drawing.Pixel(152, 52)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Bgr(drawing.Pixel(102, 87)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Bgr(drawing.Pixel(10, 10)), grey);
    EXPECT_EQ(Bgr(drawing.Pixel(190, 90)), grey);
    // The input stays as it was.
    EXPECT_EQ(static_cast<const std::uint8_t*>(AsImage(drawing.image).GetBuffer())[52 * 4 * kWidth + 100 * 4],
              kBackground);
    if (const std::string path = tqc::testing::ScreenshotPath("draw_2d_skeleton_bgra.png"); !path.empty())
        dynamic_cast<IImageExchangeFormat&>(drawing.Output()).SaveFile(IMAGE_FORMAT_PNG, 0, path.c_str());
}

TEST(Draw2DSkeleton, ABoneWithAMissingJointOrAnItemOfAnotherClassIsNotDrawn)
{
    Drawing drawing;
    ASSERT_TRUE(drawing.Start());
    AddPoint(drawing.Joints(), "head", 0.25, 0.5);
    AddPoint(drawing.Joints(), "neck", 150, 50, "point_2d_int");
    AddPoint(drawing.Joints(), "torso", 0.75, 0.25);
    drawing.Frame();
    const std::vector<int> grey{kBackground, kBackground, kBackground};
    EXPECT_EQ(Bgr(drawing.Pixel(100, 52)), grey);
    EXPECT_EQ(Bgr(drawing.Pixel(152, 52)), grey);
    EXPECT_EQ(Bgr(drawing.Pixel(52, 52)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Bgr(drawing.Pixel(152, 27)), (std::vector<int>{0, 0, 255}));
    EXPECT_TRUE(drawing.block.messages.empty());
}

TEST(Draw2DSkeleton, WithoutJointsOrWithNothingToDrawTheOutputIsTheInput)
{
    for (const bool nothing : {false, true}) {
        SCOPED_TRACE(nothing);
        Drawing drawing;
        if (nothing) {
            ASSERT_TRUE(drawing.block.SetBool("Draw_Skeleton", false));
            ASSERT_TRUE(drawing.block.SetBool("Draw_Points", false));
            AddPoint(drawing.Joints(), "head", 0.25, 0.5);
            AddPoint(drawing.Joints(), "neck", 0.75, 0.5);
        }
        ASSERT_TRUE(drawing.Start());
        const TIME before = drawing.block.Clock().now;
        drawing.Frame();
        EXPECT_TRUE(Drawing::Bytes(drawing.Output()) == Drawing::Bytes(AsImage(drawing.image)));
        EXPECT_GT(drawing.Output().GetCreationTime(), before);
    }
}

TEST(Draw2DSkeleton, ABlackAndWhiteImageIsDrawnAtHighQuality)
{
    Drawing drawing(COLOR_MODEL_BW);
    ASSERT_TRUE(drawing.block.SetInt("Draw_Quality", 2));
    ASSERT_TRUE(drawing.Start());
    AddPoint(drawing.Joints(), "head", 0.25, 0.5);
    AddPoint(drawing.Joints(), "neck", 0.75, 0.5);
    drawing.Frame();
    // Blue in grey: 0.114 x 255 + 0.5, truncated.
    EXPECT_EQ(drawing.Pixel(100, 52)[0], 29);
    EXPECT_EQ(drawing.Pixel(100, 40)[0], kBackground);
}

TEST(Draw2DSkeleton, EveryColourOrderPutsTheColoursInTheirBytes)
{
    struct Case {
        std::int32_t model;
        int blueAt;
    } cases[] = {{COLOR_MODEL_BGR, 0}, {COLOR_MODEL_RGB, 2}, {COLOR_MODEL_RGBA, 2}, {COLOR_MODEL_BGRA, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Drawing drawing(c.model);
        ASSERT_TRUE(drawing.Start());
        AddPoint(drawing.Joints(), "head", 0.25, 0.5);
        AddPoint(drawing.Joints(), "neck", 0.75, 0.5);
        drawing.Frame();
        EXPECT_EQ(drawing.Pixel(100, 52)[c.blueAt], 255);
        EXPECT_EQ(drawing.Pixel(100, 52)[2 - c.blueAt], 0);
    }
}

TEST(Draw2DSkeleton, AnImageOfAnotherFormatIsRefusedAtInit)
{
    for (const std::int32_t model : {COLOR_MODEL_YUV, COLOR_MODEL_HSV}) {
        SCOPED_TRACE(model);
        Drawing drawing(model);
        EXPECT_FALSE(drawing.Start());
        EXPECT_EQ(drawing.block.messages.front(),
                  "3: Input image format unsupported\nSupported formats are:\nbw\nrgb\nbgr\nbgra\nrgba\n");
    }
}

// ---- The bone list -------------------------------------------------------------------------

IDatatypeLayout* LayoutOf(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IBlockLayoutOperations&>(*block.Operations().GetLayout()).GetParameterLayout(id);
}

std::vector<std::string> Items(DrivenBlock& block)
{
    auto& layout = dynamic_cast<IComboDatatypeLayout&>(*LayoutOf(block, "Bones_List"));
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < layout.GetItemCount(); ++i)
        items.push_back(layout.GetItem(i));
    return items;
}

TEST(Draw2DSkeleton, EachModeTakesItsBoneTable)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(block.GetInt("BonesNumber"), 16);
    std::vector<std::string> items = Items(block);
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items.front(), "head/neck");
    EXPECT_EQ(items.back(), "right_knee/right_foot");
    struct Row {
        std::int32_t mode;
        std::size_t bones;
        const char* first;
        const char* last;
    } rows[] = {{1, 21, "head/shoulder_center", "right_ankle/right_foot"},
                {2, 24, "head/neck", "right_ankle/right_foot"},
                {0, 16, "head/neck", "right_knee/right_foot"},
                {3, 0, "none", "none"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(block.SetInt("Skeleton_Mode", row.mode));
        items = Items(block);
        EXPECT_EQ(block.GetInt("BonesNumber"), static_cast<std::int32_t>(row.bones));
        EXPECT_EQ(items.size(), std::max<std::size_t>(row.bones, 1));
        EXPECT_EQ(items.front(), row.first);
        EXPECT_EQ(items.back(), row.last);
        EXPECT_EQ(block.GetInt("Bones_List"), 0);
    }
}

TEST(Draw2DSkeleton, TheThirdBoneIsSelectedAndDeleted)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Bones_List", 2));
    EXPECT_EQ(Items(block)[2], "neck/right_shoulder");
    ASSERT_TRUE(block.FireTrigger("DeleteBone"));
    const std::vector<std::string> items = Items(block);
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[1], "neck/left_shoulder");
    EXPECT_EQ(items[2], "left_shoulder/left_elbow");
    EXPECT_EQ(block.GetInt("BonesNumber"), 15);
    EXPECT_EQ(block.GetInt("Skeleton_Mode"), 3);
    EXPECT_EQ(block.GetInt("Bones_List"), 0);
    EXPECT_FALSE(block.SetInt("Bones_List", 15));
    EXPECT_TRUE(block.SetInt("Bones_List", 14));
}

TEST(Draw2DSkeleton, AddBoneTakesANewCoupleOnceAndClearsTheNames)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Mode", 3));
    block.messages.clear();
    ASSERT_TRUE(block.SetString("NewNameLeft", "head"));
    ASSERT_TRUE(block.SetString("NewNameRight", "neck"));
    ASSERT_TRUE(block.FireTrigger("AddBone"));
    EXPECT_EQ(Items(block), std::vector<std::string>{"head/neck"});
    EXPECT_EQ(block.GetInt("BonesNumber"), 1);
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "");
    EXPECT_EQ(ParameterText(block.Block(), "NewNameRight"), "");
    // The same couple the other way round, then a couple with one name.
    ASSERT_TRUE(block.SetString("NewNameLeft", "neck"));
    ASSERT_TRUE(block.SetString("NewNameRight", "head"));
    ASSERT_TRUE(block.FireTrigger("AddBone"));
    ASSERT_TRUE(block.SetString("NewNameLeft", "torso"));
    ASSERT_TRUE(block.FireTrigger("AddBone"));
    EXPECT_EQ(Items(block), std::vector<std::string>{"head/neck"});
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "");
    EXPECT_EQ(block.messages, (std::vector<std::string>{"0: Bone head/neck added to the set\n",
                                                        "2: Warning: the labels couple neck/head already exists\n"}));
}

TEST(Draw2DSkeleton, ANewNameWithASpaceOrASlashIsRefused)
{
    DrivenBlock block(kClass, kCatalog);
    block.messages.clear();
    ASSERT_TRUE(block.SetString("NewNameLeft", "left hand/x"));
    ASSERT_TRUE(block.SetString("NewNameRight", "a/b"));
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "");
    EXPECT_EQ(ParameterText(block.Block(), "NewNameRight"), "");
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: The name must not contain spaces\n",
                                                        "3: The name must not contain / Characters\n",
                                                        "3: The name must not contain / characters\n"}));
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Draw2DSkeleton, TheBonesFileIsWrittenAndReadBack)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "bones.txt";
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Mode", 3));
    for (const auto& [left, right] : {std::pair{"head", "neck"}, std::pair{"neck", "torso"}}) {
        ASSERT_TRUE(block.SetString("NewNameLeft", left));
        ASSERT_TRUE(block.SetString("NewNameRight", right));
        ASSERT_TRUE(block.FireTrigger("AddBone"));
    }
    ASSERT_TRUE(block.SetString("FileName", path));
    block.messages.clear();
    ASSERT_TRUE(block.FireTrigger("SaveToFile"));
    EXPECT_EQ(FileText(path), "2\nhead/neck\nneck/torso\n");
    EXPECT_EQ(block.messages, std::vector<std::string>{"0: Data saved to: " + path + " \n "});

    DrivenBlock other(kClass, kCatalog);
    ASSERT_TRUE(other.SetString("FileName", path));
    ASSERT_TRUE(other.FireTrigger("LoadFromFile"));
    EXPECT_EQ(Items(other), (std::vector<std::string>{"head/neck", "neck/torso"}));
    EXPECT_EQ(other.GetInt("BonesNumber"), 2);
    EXPECT_EQ(other.GetInt("Skeleton_Mode"), 3);
}

struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::string> bones;
    std::int32_t bonesNumber;
    std::vector<std::string> messages;
};
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

const FileCase kFileCases[] = {
    {"ACountBeyondItsLinesStopsAtTheEnd", "1000000\nhead/neck\nneck/torso\n", {"head/neck", "neck/torso"}, 2,
     {"3: The bones file ends after 2 of the 1000000 bones its first line counts\n"}},
    {"ARepeatedBoneInEitherOrder", "3\nhead/neck\nneck/head\nneck/torso\n", {"head/neck", "neck/torso"}, 2,
     {"3: Duplicate found \n"}},
    {"CrLfBreaksAndALastLineWithoutABreak", " +2\r\nhead/neck\r\nneck/torso", {"head/neck", "neck/torso"}, 2, {}},
    {"TheFirstAndTheLastSlashAndWhatIsLeftOutSaid", "2\nspine/neck/x\na/b/c/d\n", {"spine/x", "a/d"}, 2,
     {"2: Line 2 of the bones file holds more than one \"/\": \"spine/neck/x\" is read as the bone spine/x (labels "
      "hold no \"/\")\n",
      "2: Line 3 of the bones file holds more than one \"/\": \"a/b/c/d\" is read as the bone a/d (labels hold no "
      "\"/\")\n"}},
    {"ALineThatIsNoBone", "3\nhead/neck\nnoslash\n/neck\n", {"head/neck"}, 1,
     {"3: Line 3 of the bones file is no bone (first/second in UTF-8 text): \"noslash\"\n",
      "3: Line 4 of the bones file is no bone (first/second in UTF-8 text): \"/neck\"\n"}},
    {"ALineThatIsNotUtf8", "2\nhe\xE9" "ad/neck\nneck/torso\n", {"neck/torso"}, 1,
     {"3: Line 2 of the bones file is no bone (first/second in UTF-8 text): \"(not UTF-8 text)\"\n"}},
    {"ALongLineIsCut", "1\nhead/" + std::string(300, 'n') + "\n", {"head/" + std::string(194, 'n')}, 1, {}},
    {"ACountOfZeroLeavesTheList", "0\nhead/neck\n", {"a/b"}, 1, {}},
    {"NoNumberLeavesTheList", "bones\nhead/neck\n", {"a/b"}, 1, {}},
    {"AnEmptyFileLeavesTheList", "", {"a/b"}, 1, {}},
};

class Draw2DSkeletonFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(Draw2DSkeletonFile, IsReadToItsEnd)
{
    const FileCase& c = GetParam();
    const tqc::testing::TestFolder folder;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Mode", 3));
    ASSERT_TRUE(block.SetString("NewNameLeft", "a"));
    ASSERT_TRUE(block.SetString("NewNameRight", "b"));
    ASSERT_TRUE(block.FireTrigger("AddBone"));
    ASSERT_TRUE(block.SetString("FileName", folder.Write("bones.txt", c.text)));
    block.messages.clear();
    ASSERT_TRUE(block.FireTrigger("LoadFromFile"));
    EXPECT_EQ(Items(block), c.bones);
    EXPECT_EQ(block.GetInt("BonesNumber"), c.bonesNumber);
    EXPECT_EQ(block.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Files, Draw2DSkeletonFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(Draw2DSkeleton, AFileThatCannotBeReadLeavesTheBonesDrawnAndCountsNone)
{
    const tqc::testing::TestFolder folder;
    const std::string fifo = folder / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder.Path(), fifo, folder / "missing.txt"}) {
        SCOPED_TRACE(path);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetString("FileName", path));
        block.messages.clear();
        ASSERT_TRUE(block.FireTrigger("LoadFromFile"));
        // Named with what the system says of it.
        const std::string reason = tqc::FileReadRefusal(path);
        EXPECT_EQ(block.messages, std::vector<std::string>{"3: Failed to open destination file: " +
                                                           tqc::FileNamedForUser(path) + ": " + reason + "\n"});
        EXPECT_EQ(block.GetInt("BonesNumber"), 0);
        EXPECT_EQ(Items(block).size(), 16u);
        // A save over a folder or a FIFO is refused and leaves it.
        DrivenBlock saving(kClass, kCatalog);
        ASSERT_TRUE(saving.SetString("FileName", path));
        saving.messages.clear();
        ASSERT_TRUE(saving.FireTrigger("SaveToFile"));
        if (path != folder / "missing.txt") {
            EXPECT_EQ(saving.messages, std::vector<std::string>{"3: Failed to open destination file: " +
                                                                tqc::FileNamedForUser(path) + ": " + reason + "\n"});
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            EXPECT_FALSE(S_ISREG(status.st_mode));
        }
    }
}

TEST(Draw2DSkeleton, ASavedPatchRebuildsItsBoneList)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* edited = patch.Add(kCatalog, kClass, "edited");
    patch.Add(kCatalog, kClass, "fresh");
    ASSERT_TRUE(SetInt(edited, "Bones_List", 0));
    ASSERT_TRUE(SetParameter(edited, "DeleteBone", "trigger", [](IDatatype*) {}));
    bool edited2 = false;
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "skeleton.qevx", [&](std::string text) {
        // The fresh block's stored count no longer matches its items.
        const std::size_t block = text.find("fresh");
        const std::size_t parameter = text.find("id=\"BonesNumber\"", block);
        const std::size_t at = text.find("<Value>16</Value>", parameter);
        edited2 = block != std::string::npos && at != std::string::npos;
        if (edited2)
            text.replace(at, 17, "<Value>12</Value>");
        return text;
    });
    ASSERT_TRUE(edited2);
    IBlock* editedAgain = Labelled(*loaded.get(), "edited");
    IBlock* freshAgain = Labelled(*loaded.get(), "fresh");
    ASSERT_TRUE(editedAgain && freshAgain);
    EXPECT_EQ(ParameterInt(editedAgain, "BonesNumber"), 15);
    EXPECT_EQ(ParameterInt(editedAgain, "Skeleton_Mode"), 3);
    // The rebuilt list: deleting the first bone again leaves 14.
    ASSERT_TRUE(SetParameter(editedAgain, "DeleteBone", "trigger", [](IDatatype*) {}));
    EXPECT_EQ(ParameterInt(editedAgain, "BonesNumber"), 14);
    // Any stored item can be selected.
    EXPECT_TRUE(SetInt(editedAgain, "Bones_List", 13));
    // Without a matching count the list is empty: nothing to delete.
    ASSERT_TRUE(SetParameter(freshAgain, "DeleteBone", "trigger", [](IDatatype*) {}));
    EXPECT_EQ(ParameterInt(freshAgain, "BonesNumber"), 12);
}

// A file whose count claims bones it does not give (a line that is no bone,
// a repeated one): the count is what was kept, so the saved patch gives the
// same list back.
TEST(Draw2DSkeleton, ALoadedFileWithRefusedLinesIsSavedAndReloadedWithItsBones)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "loaded");
    ASSERT_TRUE(SetString(block, "FileName", folder.Write("bones.txt", "3\nhead/neck\nnoslash\nneck/head\n")));
    ASSERT_TRUE(SetParameter(block, "LoadFromFile", "trigger", [](IDatatype*) {}));
    EXPECT_EQ(ParameterInt(block, "BonesNumber"), 1);
    const Held<IPatch> loaded =
        SavedAndLoaded(patch.Patch(), folder / "skeleton.qevx", [](std::string text) { return text; });
    IBlock* again = Labelled(*loaded.get(), "loaded");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ParameterInt(again, "BonesNumber"), 1);
    // The one bone is there: deleting it leaves none.
    ASSERT_TRUE(SetInt(again, "Bones_List", 0));
    ASSERT_TRUE(SetParameter(again, "DeleteBone", "trigger", [](IDatatype*) {}));
    EXPECT_EQ(ParameterInt(again, "BonesNumber"), 0);
}

TEST(Draw2DSkeleton, TheFileNameFilterAndTheEnabledSwitches)
{
    DrivenBlock block(kClass, kCatalog);
    EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetBool("Draw_Skeleton", false));
    ASSERT_TRUE(block.SetBool("Draw_Points", false));
    EXPECT_EQ(events.events, (std::vector<std::string>{"Skeleton_Color-", "Skeleton_Alpha-", "Skeleton_Thickness-",
                                                       "Points_Color-", "Points_Alpha-", "Points_Dimension-"}));
    auto& layout = dynamic_cast<IFilenameDatatypeLayout&>(*LayoutOf(block, "FileName"));
    EXPECT_STREQ(layout.GetFilter(), "Text files (*.txt)|*.txt||");
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->GetItem("BonesNumber")->IsEnabled());
    EXPECT_FALSE(block.SetDouble("Skeleton_Alpha", 1.5));
    EXPECT_FALSE(block.SetDouble("Points_Dimension", -1));
}

}  // namespace draw_2d_skeleton_test
