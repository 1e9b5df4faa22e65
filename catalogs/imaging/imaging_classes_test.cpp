// The class records of the imaging module against the registration table of
// the catalog, and the registrants made from them: every record registered in
// the test program with a test class, the signature built from them, and
// blocks made through it as the kernel makes them.
#include "catalogs/imaging/imaging_classes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "catalogs/imaging/imaging_icons.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IClassInfo.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"

namespace imaging_classes_test {

using namespace Qev;
using namespace Qev::imaging;

// ---- The registration table of the catalog ------------------------------------------

struct ExpectedRow {
    std::string id;
    std::string name;
    std::string library;
    std::int32_t bitmap;
    std::string company;
    int authors;
    std::string description;  // whole, or its opening when `continues`
    bool continues;
    bool reference = false;  // a literature reference may follow
};

const std::vector<ExpectedRow>& ExpectedRows()
{
    static const std::vector<ExpectedRow> rows = {
        {"BlobSubRegionsId", "BlobSubRegions", "ImageAndVideo.Processing", 8056, "sorvel", 1, "This block extracts sub-regions from a given blob.", false},
        {"extractsubblob", "ExtractSubBlob", "ImageAndVideo.Processing", 8057, "sorvel", 1, "This block extracts a sub-blob from the given blob, depending on the given ROI.", false},
        {"video_gram", "VideoGram", "ImageAndVideo.Analysis", 119, "sorvel", 1, "Compute an horizontal or vertical videogram given an image as input.", true, true},
        {"ColorToRGB", "ColorToRgb", "ImageAndVideo.Converter", 103, "sorvel", 1, "Convert the input in RGB color.", false},
        {"GetPixel", "GetPixel", "ImageAndVideo.Processing", 115, "sorvel", 1, "Extract the color components of one pixel from the input image. The pixel is selected by its (X,Y) cartesian coordinates. ", false},
        {"DrawBlob", "DrawBlob", "ImageAndVideo.Tracking.Blob;ImageAndVideo.Draw", 114, "sorvel", 1, "Draw the input blob on input background image.", true},
        {"extract blob from list", "ExtractBlobFromList", "ImageAndVideo.Tracking.Blob", 130, "sorvel", 1, "Extract a blob from the input list according to 'extraction type' value.", true},
        {"extract_blobs", "ExtractBlobs", "ImageAndVideo.Tracking.Blob", 104, "sorvel", 1, "Extract connected pixels in the image and it puts toghether in a structure called blob.", true},
        {"extract_blobs_ipp", "ImgToBlobsIPP", "ImageAndVideo.Tracking.Blob", 219, "sorvel", 1, "Extract connected pixels in the image and it puts toghether in a structure called blob.", true},
        {"extract_color_blobs", "ExtractColorBlobs", "ImageAndVideo.Tracking.Blob", 224, "sorvel", 1, "Extract a labeled set of blobs, basing on their color.", true},
        {"extract_single_blob", "ImgToSingleBlob", "ImageAndVideo.Tracking.Blob", 118, "sorvel", 1, "Extract a single blob from the input image, by assuming that every pixel over the threshold belongs to the same unique blob.", true},
        {"histogram_size_blob", "HistogramSizeBlob", "ImageAndVideo.Processing", 137, "sorvel", 1, "HistogramSizeBlob block performs a vertical/horizontal scan of the input blob and give an integer matrix as output.", true},
        {"resize_blob", "ResizeBlob", "ImageAndVideo.Tracking.Blob", 8054, "sorvel", 1, "Resize the input blob. ", false},
        {"segment_histogram", "SegmentHistogram", "ImageAndVideo.Processing", 139, "sorvel", 1, "This block search segments in the input blob.", true},
        {"GrayToRainbow", "ColorBlobs", "ImageAndVideo.Processing.ColorFormat", 237, "sorvel", 1, "Assign a different color to each blob in the input greylevel image. ", false},
        {"draw_filled_shapes", "DrawFilledShape", "ImageAndVideo.Processing", 140, "sorvel", 1, "Draw a filled shape (e.g., a Rectangle) on the input datatype.", true},
        {"draw_text", "DrawText", "ImageAndVideo.Processing", 221, "sorvel", 1, "Draw text on the input datatype. Works on all datatypes supporting the IDrawText interface (e.g., Image, CudaImage)", false},
        {"hamming_distance", "HammingDistance", "ImageAndVideo.Operation", 8053, "sorvel", 1, "Computes the hamming distance between two images", false},
        {"image_converter", "ImageConverter", "ImageAndVideo.Converter", 145, "tenquil", 3, "Convert the image from one format to another. May perform color model conversion as well as pixel format conversion. ", false},
        {"image_generator", "ImageGenerator", "ImageAndVideo.Generator", 143, "sorvel", 3, "This block generates an image using one of the following six sources:", true},
        {"local_binary_patterns", "LocalBinaryPatterns", "ImageAndVideo.BackgroundSubtraction", 8052, "sorvel", 2, "Calculate Local Binary Patterns from a multi-level input image", false},
        {"pfinder", "PFinder", "ImageAndVideo.BackgroundSubtraction", 218, "sorvel", 1, "Implements the adaptive background subtraction technique described in:", true, true},
        {"read_image", "ReadImage", "ImageAndVideo.Input", 117, "sorvel", 2, "Read an image which full pathname is received as a string input.", true},
        {"resize_image", "ResizeImage", "ImageAndVideo.Operation", 8055, "sorvel", 1, "Resize the input image with respect to a given point.", false},
        {"write_image", "WriteImage", "ImageAndVideo.Output", 141, "sorvel", 1, "Write an image to file. ", false},
        {"centroids_calc", "Centroids Calc", "ImageAndVideo.Processing", 128, "sorvel", 2, "This block calculates centroids of input silhouette or of a subpart of the input silhouette.", false},
        {"centroids_to_lines", "CentroidsToLines", "ImageAndVideo.Processing", 133, "sorvel", 1, "This block transforms a labelled set of point to a labelled set of lines.", true},
        {"Foreground_Detection", "Foreground_Detection", "ImageAndVideo.Tracking.Blob", 134, "sorvel", 1, "The block calculates foreground mask. ", false},
        {"image_baricenter", "Pixel CoM", "ImageAndVideo.Processing", 101, "sorvel", 1, "Calculate the weighted barycentre (Centre of Mass, CoM) of pixels in the region of interest of a greylevel image.", false},
        {"image_boundingrect", "BoundingRect", "ImageAndVideo.Processing", 202, "tenquil", 4, "Calculate the bounding rect of a non-black blob in the region of interest of a greylevel image.", false},
        {"image_extremes", "BlobExtremes", "ImageAndVideo.Tracking.Blob", 223, "sorvel", 1, "Find extreme pixels in the input blob and return the coordinate of one point: Top, Right, Bottom or Left.", false},
        {"image_get_roi", "GetROI", "ImageAndVideo", 206, "tenquil", 3, "This block extract the coordinate of image Region Of Interest (ROI).", true},
        {"image_histogram", "Histogram", "ImageAndVideo.Analysis", 208, "sorvel", 3, "Compute the histogram of an image. ", false},
        {"image_probability_distribution", "HistogramDistributionColorTracker", "ImageAndVideo.Tracking", 209, "sorvel", 3, "Compute the probability distribution of an image, given a color probability histogram. ", false},
        {"image_moments", "ImageMoments", "ImageAndVideo.Processing", 135, "sorvel", 1, "Compute all spatial and central moments of order 0 to 3 for the source blob. The seven Hu moment invariants are also computed. ", false},
        {"image-morphological-op", "ImageMorphologicalOperation", "ImageAndVideo.Processing", 127, "sorvel", 4, "Apply the image morphological operators (erode, dilate, open, close, gradient, top hat, black hat) on the input image.", true},
        {"image_pip", "IppPictureInPicture", "ImageAndVideo.Effects", 243, "sorvel", 4, "This block add a picture into another existing picture at specified position and size.", true},
        {"image_statistics", "GetImageStatistics", "ImageAndVideo", 213, "tenquil", 3, "Provides statistics about the image, such as mean, max, stddev, etc.", true},
        {"int_matrix_to_image", "MatrixToImage - int", "ImageAndVideo.Converter", 216, "sorvel", 3, "Converts an integer matrix to an image", false},
        {"double_matrix_to_image", "MatrixToImage - double", "ImageAndVideo.Converter", 216, "sorvel", 3, "Converts a double matrix to an image", false},
        {"picture_in_picture", "PictureInPicture", "ImageAndVideo.Effects", 142, "sorvel", 1, "THIS BLOCK IS NOT IMPLEMENETED YET", true},
        {"canny_edge_detector", "CannyEdgeDetector", "ImageAndVideo.Processing", 235, "sorvel", 1, "The detector uses a grayscale image as an input and outputs a black-and-white image, where non-zero pixels mark detected edges.", false},
        {"image_change_interlace_mode", "InterlacedFieldToImage", "ImageAndVideo.Processing", 203, "tenquil", 3, "Change the interlace mode of the input frame.", false},
        {"image_compose_channels", "MultipleGraylevelImgToRGB", "ImageAndVideo.Processing", 204, "tenquil", 3, "Compose a color image from multiple greylevel images.", false},
        {"ImageConcatenate", "ImageConcatenation", "ImageAndVideo.Processing", 123, "sorvel", 1, "Place two or more images one by the other one(s) to form a bigger image.", true},
        {"image_extract_channel", "ExtractChannel", "ImageAndVideo.Processing", 205, "tenquil", 3, "Extract a single channel from a multichannel image", false},
        {"image_fixed_filter", "ImageFilter", "ImageAndVideo.Processing", 207, "tenquil", 3, "Apply fixed filter to input image. ", false},
        {"image_median_filter", "ImageMedianFilter", "ImageAndVideo.Processing", 211, "tenquil", 3, "Implement the non-linear median filter that is used to reduce noise in an image.", true},
        {"image_merge", "ImageMerge", "ImageAndVideo.Processing", 210, "tenquil", 3, "Merge one images into another image.", true},
        {"image_mirror", "ImageMirror", "ImageAndVideo.Processing", 214, "tenquil", 3, "Mirror an image around the horizontal or vertical axis, or both.", false},
        {"image_rotate", "ImageRotate", "ImageAndVideo.Processing", 215, "sorvel", 4, "Rotate the input shape.", false},
        {"image_set_roi", "SetROI", "ImageAndVideo", 212, "sorvel", 3, "Set the Region Of Interest (ROI) of the image.", true},
        {"image_transpose", "ImageTranspose", "ImageAndVideo.Processing", 200, "sorvel", 1, "Transpose the input image using IPP functions.", false},
        {"move_image_roi", "MoveImageRoi", "ImageAndVideo.Processing", 122, "sorvel", 2, "Extract the given region from the input image.", true},
        {"pixelwise_comparison", "PixelwiseComparison", "ImageAndVideo.Processing", 244, "sorvel", 1, "Perform a pixelwise comparison of images.", true},
        {"ImageAddAlpha", "ImageSetAlpha", "ImageAndVideo.Processing", 121, "sorvel", 1, "Use the pixel values of a BW image to set alpha channel values of another image.", true},
        {"RemoveShapeInt", "RemoveShape2D-int", "ImageAndVideo.Tracking.Shape", 226, "sorvel", 1, "This block removes shapes from the input list according to parameters area and height.", true},
        {"RemoveShapeDouble", "RemoveShape2D-double", "ImageAndVideo.Tracking.Shape", 238, "sorvel", 1, "This block removes shapes from the input list according to parameters area and height.", true},
        {"select_multiple_tracked_blobs", "SelectMultipleTrackedShape_Double", "ImageAndVideo.Tracking.Shape", 239, "sorvel", 2, "Selects a subset of the tracked shapes basing on their area, size, or contraction index.", false},
        {"select_multiple_tracked_blobs_int", "SelectMultipleTrackedShape_Int", "ImageAndVideo.Tracking.Shape", 116, "sorvel", 2, "Selects a subset of the tracked shapes basing on their area, size, or contraction index.", false},
    };
    return rows;
}

// Details and notes: the classes that have them, each text whole or its
// opening (then it goes on).
struct ExpectedText {
    std::string text;
    bool continues;
    bool mayEnd = false;  // the text may end with the opening
};
const std::map<std::string, ExpectedText>& ExpectedDetails()
{
    static const std::map<std::string, ExpectedText> details = {
        {"hamming_distance",
         {"Hamming distance is computed by pairwise comparing the bits of two pixels, and counting the number of "
          "different ones.",
          false}},
        {"pfinder",
         {"The PFinder alghorithm performs a simple absolute difference plus thresholding between the input image "
          "and the current background model.",
          true}},
        {"image-morphological-op", {"-- ERRORS --", true}},
        {"image_pip",
         {"If the input images have a different format the second image is converted to the image format of the "
          "first image.",
          true}},
        {"picture_in_picture",
         {"If the input images have a different format the second image is converted to the image format of the "
          "first image.",
          true}},
    };
    return details;
}
const std::map<std::string, ExpectedText>& ExpectedNotes()
{
    static const std::map<std::string, ExpectedText> notes = {
        {"draw_text", {"There is a similar block in Qevra named Title machine.", true}},
        {"hamming_distance",
         {"For an 8-bits image, the maximum difference is 8; since the output range in this case would be 0-255 a "
          "value of 8 is a very dark grey.",
          true}},
        {"write_image", {"Replaces a previous block named JPEGWriter. ", false}},
        {"centroids_calc",
         {"The following labels are assigned to the computed centroids (some might not be computed according to the "
          "seetings of the block)",
          true}},
        {"image-morphological-op",
         {"When the number of iteration is set to zero the operator is not applied and the output image result "
          "black.",
          true}},
        {"image_pip",
         {"The block @blockref(base, picture_in_picture) might be easier to configure for most common cases.", true}},
        {"picture_in_picture", {"The block @blockref(base, image_pip) does a similar work.", true}},
        {"move_image_roi", {"The source region can be specified by means of the SetROI block.", false}},
    };
    return notes;
}

std::string Text(const char* text) { return text ? text : ""; }

void ExpectText(const std::string& actual, const ExpectedText& expected, const char* what)
{
    if (expected.continues) {
        EXPECT_EQ(actual.rfind(expected.text, 0), 0u) << what << ": " << actual;
        if (!expected.mayEnd) {
            EXPECT_GT(actual.size(), expected.text.size()) << what;
        }
    } else {
        EXPECT_EQ(actual, expected.text) << what;
    }
}

// ---- The records registered in the test program ----------------------------------------

// Made with no context: the first base refuses before the block base is built.
struct RefuseMemory {
    RefuseMemory() { throw std::bad_alloc(); }
};
class OutOfMemoryBlock : RefuseMemory, public CCatalogBlockImplBase {
public:
    explicit OutOfMemoryBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
};
struct RefuseLogic {
    RefuseLogic() { throw CLogicExceptionImpl("No block of class %s here", "picture_in_picture"); }
};
class LogicFailureBlock : RefuseLogic, public CCatalogBlockImplBase {
public:
    explicit LogicFailureBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
};

// Every record, as the module registers those of its blocks; one class that
// raises a logic failure, the others an allocation failure.
class TestRegistrants {
public:
    TestRegistrants()
    {
        for (const ClassRecord& record : ClassRecords()) {
            const bool logic = std::string(record.id) == "picture_in_picture";
            m_registrants.push_back(std::make_unique<block_class_registrant>(MakeClassRegistrant(
                record, logic ? &CreateClassInstance<LogicFailureBlock> : &CreateClassInstance<OutOfMemoryBlock>)));
        }
    }
    ~TestRegistrants()
    {
        while (!m_registrants.empty())
            m_registrants.pop_back();
    }

private:
    std::vector<std::unique_ptr<block_class_registrant>> m_registrants;
};

const TestRegistrants g_registrants;
CDllSignatureImpl g_catalog("base", kEnglish);

// ---- The records ----------------------------------------------------------------------------

TEST(ImagingClasses, SixtyRecordsInTheOrderOfTheRegistrationTableWithTheirTexts)
{
    const auto records = ClassRecords();
    ASSERT_EQ(records.size(), ExpectedRows().size());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ClassRecord& record = records[i];
        const ExpectedRow& row = ExpectedRows()[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(record.id), row.id);
        EXPECT_TRUE(ids.insert(record.id).second);
        EXPECT_EQ(Text(record.english.name), row.name);
        EXPECT_EQ(Text(record.english.library), row.library);
        EXPECT_EQ(record.english.bitmap, row.bitmap);
        EXPECT_EQ(Text(record.company), row.company);
        EXPECT_EQ(record.AuthorCount(), row.authors);
        ExpectText(Text(record.english.description), {row.description, row.continues, row.reference}, "description");
        EXPECT_EQ(FindClassRecord(row.id), &record);
    }
}

TEST(ImagingClasses, DetailsForFiveClassesAndNotesForEight)
{
    int details = 0, notes = 0;
    for (const ClassRecord& record : ClassRecords()) {
        SCOPED_TRACE(record.id);
        const auto detail = ExpectedDetails().find(record.id);
        if (detail == ExpectedDetails().end()) {
            EXPECT_EQ(record.english.details, nullptr);
        } else {
            ++details;
            ExpectText(Text(record.english.details), detail->second, "details");
        }
        const auto note = ExpectedNotes().find(record.id);
        if (note == ExpectedNotes().end()) {
            EXPECT_EQ(record.english.notes, nullptr);
        } else {
            ++notes;
            ExpectText(Text(record.english.notes), note->second, "notes");
        }
    }
    EXPECT_EQ(details, 5);
    EXPECT_EQ(notes, 8);
    // The picture-in-picture classes share their details; the body points
    // follow the notes' first line, one label a line.
    EXPECT_STREQ(FindClassRecord("image_pip")->english.details, FindClassRecord("picture_in_picture")->english.details);
    const std::string centroids = FindClassRecord("centroids_calc")->english.notes;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start <= centroids.size(); start = end + 2) {
        end = centroids.find("\r\n", start);
        if (end == std::string::npos)
            end = centroids.size();
        lines.push_back(centroids.substr(start, end - start));
    }
    const std::vector<std::string> labels = {"head",          "COG",          "left_shoulder", "left_elbow",
                                             "left_forearm",  "left_hand",    "right_shoulder", "right_elbow",
                                             "right_forearm", "right_hand",   "left_knee",     "left_foot",
                                             "right_knee",    "right_foot"};
    ASSERT_EQ(lines.size(), labels.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), labels);
}

TEST(ImagingClasses, TheBlocksWithIrregularRecords)
{
    // Blanks inside the id, compared exactly.
    EXPECT_NE(FindClassRecord("extract blob from list"), nullptr);
    EXPECT_EQ(FindClassRecord("extract_blob_from_list"), nullptr);
    EXPECT_EQ(FindClassRecord("Extract blob from list"), nullptr);
    // Two library paths in one text.
    EXPECT_STREQ(FindClassRecord("DrawBlob")->english.library, "ImageAndVideo.Tracking.Blob;ImageAndVideo.Draw");
    // One bitmap for the two matrix converters.
    EXPECT_EQ(FindClassRecord("int_matrix_to_image")->english.bitmap, 216);
    EXPECT_EQ(FindClassRecord("double_matrix_to_image")->english.bitmap, 216);
    // The placeholder says so first.
    EXPECT_EQ(std::string(FindClassRecord("picture_in_picture")->english.description)
                  .rfind("THIS BLOCK IS NOT IMPLEMENETED YET\r\n", 0),
              0u);
    // "GetPixel" alone keeps a record in Italian: its name, bitmap and library
    // are the English ones.
    for (const ClassRecord& record : ClassRecords()) {
        if (std::string(record.id) != "GetPixel") {
            EXPECT_EQ(record.italian, nullptr) << record.id;
            continue;
        }
        ASSERT_NE(record.italian, nullptr);
        EXPECT_STREQ(record.italian->description,
                     "Estrae il colore del pixel posto nelle coordinate (X,Y) di una immagine. ");
        EXPECT_STREQ(record.italian->name, record.english.name);
        EXPECT_STREQ(record.italian->library, record.english.library);
        EXPECT_EQ(record.italian->bitmap, record.english.bitmap);
    }
}

TEST(ImagingClasses, EveryBitmapOfARecordIsOneOfTheModule)
{
    std::map<std::uint32_t, const ModuleIcon*> icons;
    for (const ModuleIcon& icon : Icons())
        icons[icon.resourceID] = &icon;
    std::set<std::int32_t> named;
    for (const ClassRecord& record : ClassRecords()) {
        ASSERT_EQ(icons.count(static_cast<std::uint32_t>(record.english.bitmap)), 1u) << record.id;
        named.insert(record.english.bitmap);
    }
    EXPECT_EQ(named.size(), 59u);
    // The bitmaps of no record: the pictures of the blocks that change theirs.
    std::set<std::uint32_t> unnamed;
    for (const auto& [id, icon] : icons)
        if (!named.count(static_cast<std::int32_t>(id)))
            unnamed.insert(id);
    EXPECT_EQ(unnamed, (std::set<std::uint32_t>{105, 106, 107, 108, 109, 120, 124, 220}));
}

// ---- The registrants, through the signature -------------------------------------------------

// Every class info of the signature against the table, in registration order.
void ExpectEnglishRegistrations(IDllSignature& signature)
{
    auto* blocks = signature.GetBlockClassInfos();
    ASSERT_EQ(blocks->GetCount(), 60);
    for (std::int32_t i = 0; i < 60; ++i) {
        const ExpectedRow& row = ExpectedRows()[static_cast<std::size_t>(i)];
        ILibraryObjectClassInfo* info = blocks->GetAt(i);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(info->GetID()), row.id);
        EXPECT_EQ(Text(info->GetName()), row.name);
        ExpectText(Text(info->GetDescription()), {row.description, row.continues, row.reference}, "description");
        EXPECT_EQ(Text(info->GetDescription()), Text(FindClassRecord(row.id)->english.description));
        EXPECT_EQ(Text(info->GetDetails()), Text(FindClassRecord(row.id)->english.details));
        EXPECT_EQ(Text(info->GetNotes()), Text(FindClassRecord(row.id)->english.notes));
        EXPECT_EQ(Text(info->GetLibrary()), row.library);
        EXPECT_EQ(info->GetBitmap(), row.bitmap);
        EXPECT_EQ(Text(info->GetCompany()), row.company);
        EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
        const STRING_ARRAY* authors = info->GetAuthors();
        ASSERT_NE(authors, nullptr);
        ASSERT_EQ(authors->count, row.authors);
        const char* const people[] = {"aldor", "bivane", "cemira", "dorsel"};
        for (int a = 0; a < row.authors; ++a)
            EXPECT_STREQ(authors->items[a], people[a]);
        EXPECT_TRUE(info->GetCategories() == nullptr || info->GetCategories()->count == 0);
    }
}

TEST(ImagingRegistrants, TheEnglishSignatureAnswersItalianTooGetPixelIncluded)
{
    IDllSignature* italian = GetDllSignatureWithFallback(kItalian);
    ASSERT_NE(italian, nullptr);
    EXPECT_EQ(italian->GetLanguageID(), kEnglish);
    EXPECT_STREQ(italian->GetCatalogID(), "base");
    ExpectEnglishRegistrations(*italian);
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("GetPixel")->GetDescription(),
                 "Extract the color components of one pixel from the input image. The pixel is selected by its (X,Y) "
                 "cartesian coordinates. ");
    EXPECT_EQ(GetDllSignatureWithFallback(kEnglish), italian);
    // Nothing but block classes.
    EXPECT_EQ(italian->GetAuthorInfos()->GetCount(), 0);
    EXPECT_EQ(italian->GetCompanyInfos()->GetCount(), 0);
    EXPECT_EQ(italian->GetLicenceInfos()->GetCount(), 0);
    EXPECT_EQ(italian->GetCategoryClassInfos()->GetCount(), 0);
    EXPECT_EQ(italian->GetDatatypeClassInfos()->GetCount(), 0);
}

TEST(ImagingRegistrants, ClassIdsAreLookedUpExactly)
{
    auto* blocks = GetDllSignatureWithFallback(kEnglish)->GetBlockClassInfos();
    ASSERT_NE(blocks->GetByID("extract blob from list"), nullptr);
    EXPECT_STREQ(blocks->GetByID("extract blob from list")->GetName(), "ExtractBlobFromList");
    EXPECT_FALSE(blocks->Contains("extract_blob_from_list"));
    EXPECT_FALSE(blocks->Contains("drawblob"));
    EXPECT_STREQ(blocks->GetByID("DrawBlob")->GetLibrary(), "ImageAndVideo.Tracking.Blob;ImageAndVideo.Draw");
}

TEST(ImagingRegistrants, AFailedConstructionReachesTheCallerAsAnExceptionOfTheFamily)
{
    IDllSignature* signature = GetDllSignatureWithFallback(kEnglish);
    OBJECT_CREATIONCTX context{};
    context.language = kEnglish;
    // An allocation failure comes as the standard exception's message.
    try {
        signature->CreateBlock("extract_blobs", &context);
        FAIL() << "no exception";
    } catch (const CStdExceptionImpl& e) {
        EXPECT_STREQ(e.GetDescription(), std::bad_alloc().what());
    }
    // An exception of the family passes unchanged.
    try {
        signature->CreateBlock("picture_in_picture", &context);
        FAIL() << "no exception";
    } catch (const CStdExceptionImpl&) {
        FAIL() << "rethrown as a standard exception";
    } catch (const ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "No block of class picture_in_picture here");
    }
    // No class of that id: no block.
    EXPECT_EQ(signature->CreateBlock("extract_blob_from_list", &context), nullptr);
}

}  // namespace imaging_classes_test
