// The module QevOpenCV as the kernel meets it: its exports, its one English
// signature answering every language, the class table it registers (in the
// order of its records, each row with its texts, library, bitmap, licence and
// company), its bitmaps, the licence it registers, what each of its two parts
// brings into the process, and its classes in the kernel's catalog "base".
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/opencv/opencv_classes.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace opencv_module_test {

using namespace Qev;
using namespace Qev::testing;

std::string Text(const char* text) { return text ? text : ""; }

struct Row {
    std::string id, name, category;
    std::int32_t bitmap;
    std::string licence, company;
};

// The fourteen classes of the module in their order.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"stereocorrespondence", "StereoCorrespondence", "ImageAndVideo", 116, "dedo_rerover", "sorvel"},
        {"circular_hough_transform", "CircularHoughTransform", "ImageAndVideo.Processing", 112, "dedo_rerover",
         "sorvel"},
        {"opencv_bayer_to_rgb", "OpenCVBayerToRGB", "ImageAndVideo.Converter", 106, "opencv", "sorvel"},
        {"opencv_image_blur", "ImageBlur", "ImageAndVideo.Processing", 105, "opencv", "sorvel"},
        {"opencv_image_morphologic", "ImageMorphologicOperatorOpenCV", "ImageAndVideo.Processing", 107,
         "dedo_rerover", "sorvel"},
        {"opencv_avi_writer", "AviWriter", "ImageAndVideo.Output", 102, "dedo_rerover", "sorvel"},
        {"FaceDetection", "FaceDetection", "ImageAndVideo.Processing", 111, "dedo_rerover", "sorvel"},
        {"FitEllipse", "FitEllipse", "ImageAndVideo", 115, "dedo_rerover", "tenquil"},
        {"Good_Features", "BestPointsToTrack", "ImageAndVideo.Tracking", 109, "dedo_rerover", "sorvel"},
        {"haarcascade", "HaarCascadeDetection", "ImageAndVideo.Analysis", 3074, "dedo_rerover", "sorvel"},
        {"Lukas_Kanade_Tracker", "LukasKanadeTracker", "ImageAndVideo.Tracking", 110, "dedo_rerover", "sorvel"},
        {"LKTracker", "LukasKanade", "ImageAndVideo.Tracking", 104, "dedo_rerover", "sorvel"},
        {"image_optical_flow", "OpticalFlow", "ImageAndVideo.Tracking", 113, "dedo_rerover", "sorvel"},
        {"Point2DOperations", "Point2DOperation", "DataStructures.LabelledSet", 8211, "dedo_rerover", "sorvel"},
    };
    return rows;
}

// The classes whose blocks the module has: one line added with each block.
bool IsBuilt(const std::string& id)
{
    static const std::vector<std::string> built = {
        "opencv_bayer_to_rgb",
        "opencv_image_blur",
        "opencv_image_morphologic",
        "FaceDetection",
        "haarcascade",
        "Good_Features",
        "LKTracker",
        "Lukas_Kanade_Tracker",
        "opencv_avi_writer",
        "circular_hough_transform",
        "image_optical_flow",
        "stereocorrespondence",
        "Point2DOperations",
        "FitEllipse",
    };
    return std::find(built.begin(), built.end(), id) != built.end();
}

std::vector<Row> RegisteredRows()
{
    std::vector<Row> rows;
    for (const Row& row : Rows())
        if (IsBuilt(row.id))
            rows.push_back(row);
    return rows;
}

// The descriptions quoted as the module gives them.
const struct {
    const char* id;
    const char* description;
} kDescriptions[] = {
    {"opencv_bayer_to_rgb", "Convert Bayer pattern to RGB color. "},
    {"opencv_image_blur",
     "This block smooth the input image using the blur algorithm. The size of neigthbor area pixels is given as "
     "parameter and must be odd."},
    {"opencv_image_morphologic",
     "Apply the morphological operators provided by the openCV library to the input image. \r\n-- REMARKS --\r\n"
     "This block doesn't support images using 16 bit pixel models or YV12 and I420 color models. When the number of "
     "iterations is set to zero, the operator is not applied and the output image results black. "},
    {"FaceDetection", "OpenCV face detection method based on Haar cascade classifiers."},
    {"haarcascade",
     "Run a classifiers for detecting objects of a particular type. Haar classifiers are commonly used to detect "
     "faces; however, other objects can be detected according to the trained data which is being used. The output "
     "is a list of rectangles each surrounding a zone were an object has been detected"},
    {"FitEllipse", "Computes the ellipse fitting the input points."},
    {"Good_Features",
     "Find corners with big eigenvalues in the image: i.e. points best candidates to be tracked. "},
    {"Point2DOperations", "The block extract point from a geometric labelled set and calculate some features. "},
};

// The records hold every row of the table, in its order, whichever blocks the
// module has yet.
TEST(OpenCVClasses, TheRecordsAreTheFourteenRowsInOrder)
{
    const auto records = opencv::ClassRecords();
    ASSERT_EQ(records.size(), Rows().size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Row& row = Rows()[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(records[i].id), row.id);
        EXPECT_EQ(Text(records[i].english.name), row.name);
        EXPECT_EQ(Text(records[i].english.library), row.category);
        EXPECT_EQ(records[i].english.bitmap, row.bitmap);
        EXPECT_EQ(Text(records[i].licence), row.licence);
        EXPECT_EQ(Text(records[i].company), row.company);
        EXPECT_EQ(opencv::FindClassRecord(row.id), &records[i]);
    }
    for (const auto& d : kDescriptions)
        EXPECT_EQ(Text(opencv::FindClassRecord(d.id)->english.description), d.description) << d.id;
    // The three classes with a notes text.
    for (const char* id : {"stereocorrespondence", "circular_hough_transform", "opencv_image_morphologic"})
        EXPECT_NE(Text(opencv::FindClassRecord(id)->english.notes), "") << id;
    EXPECT_EQ(opencv::FindClassRecord("opencv_image_blur")->english.notes, nullptr);
    EXPECT_EQ(opencv::FindClassRecord("opencv_image_blurs"), nullptr);
}

void ExpectTheEnglishSignature(void* module, IDllSignature* signature)
{
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(Text(signature->GetCatalogID()), "base");
    EXPECT_EQ(signature->GetLanguageID(), 1033);
    auto* blocks = signature->GetBlockClassInfos();
    const std::vector<Row> rows = RegisteredRows();
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
        EXPECT_EQ(Text(info->GetID()), row.id);
        EXPECT_EQ(Text(info->GetName()), row.name);
        EXPECT_EQ(Text(info->GetDescription()), Text(opencv::FindClassRecord(row.id)->english.description));
        EXPECT_EQ(Text(info->GetLibrary()), row.category);
        EXPECT_EQ(info->GetBitmap(), row.bitmap);
        EXPECT_EQ(Text(info->GetLicence()), row.licence);
        EXPECT_EQ(Text(info->GetCompany()), row.company);
        ASSERT_EQ(info->GetAuthors()->count, 1);
        EXPECT_EQ(Text(info->GetAuthors()->items[0]), "aldor");
        EXPECT_NE(ModuleBitmapFormat(module, static_cast<std::uint32_t>(row.bitmap)).width, 0);
    }
    for (const auto& d : kDescriptions) {
        if (IsBuilt(d.id)) {
            EXPECT_EQ(Text(blocks->GetByID(d.id)->GetDescription()), d.description) << d.id;
        }
    }
    // Its own licence; the author, the companies and the other licence are
    // those of catalog "base", which the base datatypes module registers.
    ASSERT_EQ(signature->GetLicenceInfos()->GetCount(), 1);
    IObjectClassInfo* licence = signature->GetLicenceInfos()->GetAt(0);
    EXPECT_EQ(Text(licence->GetID()), "opencv");
    EXPECT_EQ(Text(licence->GetName()), "OpenCV license");
    EXPECT_EQ(Text(licence->GetDescription()), "BSD-style license");
    EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
}

TEST(OpenCVModule, ItsExportsIdentifyIt)
{
    InOwnProcess(QEV_OPENCV_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "OpenCV_501ba075-e35f-4ad6-b74f-294fa0d5c2ef");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<void (*)()>(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(OpenCVModule, AskedInItalianFirstItAnswersWithItsEnglishSignature)
{
    InOwnProcess(QEV_OPENCV_MODULE, [](void* module) {
        IDllSignature* italian = ModuleSignature(module, 1040);
        ExpectTheEnglishSignature(module, italian);
        EXPECT_EQ(ModuleSignature(module, 1033), italian);
    });
}

TEST(OpenCVModule, AskedInEnglishFirstItAnswersItalianWithTheSameSignature)
{
    InOwnProcess(QEV_OPENCV_MODULE, [](void* module) {
        IDllSignature* english = ModuleSignature(module, 1033);
        ExpectTheEnglishSignature(module, english);
        EXPECT_EQ(ModuleSignature(module, 1040), english);
    });
}

TEST(OpenCVModule, ItsBitmapsHaveTheirSizesAndDepths)
{
    InOwnProcess(QEV_OPENCV_MODULE, [](void* module) {
        const struct {
            std::uint32_t id;
            std::int32_t width, height;
            std::uint16_t bits;
        } bitmaps[] = {
            {101, 48, 46, 4},  {102, 96, 48, 24}, {103, 54, 53, 24}, {104, 96, 48, 24},  {105, 32, 32, 8},
            {106, 96, 48, 24}, {107, 96, 48, 24}, {109, 96, 48, 24}, {110, 96, 48, 24},  {111, 48, 48, 4},
            {112, 96, 48, 24}, {113, 96, 48, 24}, {115, 30, 30, 4},  {116, 96, 48, 24}, {3074, 96, 48, 24},
            {8211, 48, 48, 4},
        };
        for (const auto& b : bitmaps) {
            SCOPED_TRACE(b.id);
            const BitmapFormat format = ModuleBitmapFormat(module, b.id);
            EXPECT_EQ(format.width, b.width);
            EXPECT_EQ(format.height, b.height);
            EXPECT_EQ(format.bits, b.bits);
        }
    });
}

// The registration part describes the module without OpenCV; the
// implementation part beside it, which its first block loads, brings it.
TEST(OpenCVModule, ItsRegistrationLoadsWithoutOpenCVWhichTheImplementationPartBrings)
{
    InOwnProcess(QEV_OPENCV_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(MappedFiles().find("libopencv"), std::string::npos);
        const std::string implementation = ImplementationPartFileName(QEV_OPENCV_MODULE);
        ASSERT_TRUE(std::filesystem::exists(implementation)) << implementation;
        void* part = ::dlopen(implementation.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(part, nullptr) << ::dlerror();
        EXPECT_NE(MappedFiles().find("libopencv_imgproc"), std::string::npos);
    });
}

// Loaded a second time into its process, by its path or by another name of
// the same file, the module is the one already there: the loader hands back
// the same module, its start is not run again and it answers with the
// signature it gave, so that no second record of the module is ever made.
TEST(OpenCVModule, LoadedASecondTimeInItsProcessItIsTheModuleAlreadyThere)
{
    const tqc::testing::TestFolder folder;
    const std::filesystem::path link = std::filesystem::path(folder.Path()) / "QevOpenCV_again.so";
    std::filesystem::create_symlink(QEV_OPENCV_MODULE, link);
    InOwnProcess(QEV_OPENCV_MODULE, [&link](void* module) {
        IDllSignature* first = ModuleSignature(module, 1033);
        ASSERT_NE(first, nullptr);
        for (const std::string& path : {std::string(QEV_OPENCV_MODULE), link.string()}) {
            SCOPED_TRACE(path);
            void* again = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_EQ(again, module) << ::dlerror();
            EXPECT_EQ(ModuleSignature(again, 1033), first);
            EXPECT_EQ(first->GetBlockClassInfos()->GetCount(), static_cast<std::int32_t>(RegisteredRows().size()));
            ::dlclose(again);
        }
    });
}

TEST(OpenCVModule, InTheKernelCatalogBaseItsClassesAreMadeWithTheirLicenceAndCompany)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Base");
    for (const Row& row : RegisteredRows()) {
        SCOPED_TRACE(row.id);
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(row.id.c_str());
        ASSERT_NE(blockClass, nullptr);
        EXPECT_NE(blockClass->GetBitmap(), nullptr);
        ASSERT_NE(blockClass->GetLicence(), nullptr);
        EXPECT_EQ(Text(blockClass->GetLicence()->GetID()), row.licence);
        ASSERT_NE(blockClass->GetCompany(), nullptr);
        EXPECT_EQ(Text(blockClass->GetCompany()->GetID()), row.company);
        Held<IBlock> block(Services().CreateBlock("base", row.id.c_str()));
        EXPECT_NE(block.get(), nullptr);
    }
    for (const Row& row : Rows()) {
        if (!IsBuilt(row.id)) {
            EXPECT_FALSE(base->GetBlockClasses()->Contains(row.id.c_str())) << row.id;
        }
    }
}

}  // namespace opencv_module_test
