#include "catalogs/opencv/opencv_classes.h"

#include <algorithm>
#include <array>

#include "sdk/base_catalog_records.h"

namespace Qev::opencv {

namespace {

namespace ids = base_catalog;

constexpr const char* kImageAndVideo = "ImageAndVideo";
constexpr const char* kProcessing = "ImageAndVideo.Processing";
constexpr const char* kConverter = "ImageAndVideo.Converter";
constexpr const char* kOutput = "ImageAndVideo.Output";
constexpr const char* kTracking = "ImageAndVideo.Tracking";
constexpr const char* kAnalysis = "ImageAndVideo.Analysis";
constexpr const char* kLabelledSet = "DataStructures.LabelledSet";

constexpr const char* kBaseLicence = ids::kLicence;
constexpr const char* kSorvel = ids::kCompany;
constexpr const char* kTenquil = ids::kSecondCompany;

// ---- Texts too long for the table -------------------------------------------------

constexpr const char* kStereoDescription =
    "it uses the OpenCV function cvFindStereoCorrespondenceGC to match two stereo left/right images to compute the "
    "corresponding depth map. Further improvements could be obtained by using the OpenCV class StereoVar and/or the "
    "faster algorithm cvFindStereoCorrespondenceBM. See: https://docs.opencv.org/4.6.0/dd/d53/tutorial_py_depthmap.html";
constexpr const char* kStereoNotes =
    "V. Kolmogorov, R. Zabih, \"Computing Visual Correspondence with Occlusions using Graph Cuts\", Proceedings of "
    "the Eighth IEEE International Conference on Computer Vision (2001), pp. 508-515.";

constexpr const char* kHoughDescription =
    "Find circles of a given radius in a grayscale image using the Hough transform. Implement OpenCV HoughCircles "
    "function. ";
constexpr const char* kHoughNotes =
    "H. K. Yuen, J. Princen, J. Illingworth, J. Kittler, \"Comparative study of Hough transform methods for circle "
    "finding\", Image and Vision Computing 8 (1990), pp. 71-77.";

constexpr const char* kMorphologyDescription =
    "Apply the morphological operators provided by the openCV library to the input image. \r\n-- REMARKS --\r\nThis "
    "block doesn't support images using 16 bit pixel models or YV12 and I420 color models. When the number of "
    "iterations is set to zero, the operator is not applied and the output image results black. ";
constexpr const char* kMorphologyNotes =
    "J. Serra, \"Image Analysis and Mathematical Morphology\", Academic Press (1982).";

constexpr const char* kAviWriterDescription =
    "Write the incoming images to an AVI file. You can explicitely specify the codec to be used or you'll be promped "
    "for one if none is specified. ";

constexpr const char* kGoodFeaturesDescription =
    "Find corners with big eigenvalues in the image: i.e. points best candidates to be tracked. ";

constexpr const char* kHaarDescription =
    "Run a classifiers for detecting objects of a particular type. Haar classifiers are commonly used to detect "
    "faces; however, other objects can be detected according to the trained data which is being used. The output is "
    "a list of rectangles each surrounding a zone were an object has been detected";

constexpr const char* kPyramidTrackerDescription =
    "Implement the iterative version of the Lucas-Kanade algorithms. It computes with sub-pixel accuracy new "
    "coordinates of the 'Points to track' feature points of two images at time t and t+dt . The initial coordinates "
    "are the points of the input set, in fractions of the image's size; they are also the first guess of the new "
    "positions. The search starts on the highest level of the pyramid, the smallest image, in a square window "
    "centred on the guess, and goes down level by level to the full-size image, each level starting from the "
    "position that the level above found. On each level the search for one point ends after 'Iteration Number' "
    "steps, or sooner when a step moves the point by less than 'Threshold' pixels.";

constexpr const char* kTrackerDescription =
    "Implement sparse iterative version of Lucas-Kanade optical flow in pyramids. Calculate coordinates of the "
    "feature points on the current video frame given their coordinates on the previous frame. The function finds "
    "the coordinates with sub-pixel accuracy. \n- ERROR AND WARNING MESSAGE -\n- DURING INITIALIZATION PHASE "
    "--CLKTracker::Init -- Error while loading input image\n-CLKTracker::Init -- Error while loading input blob.\n"
    "-CLKTracker::Init -- Error while loading input list.\n- DURING EXECUTION PHASE -\n-CLKTracker::Execute -- An "
    "error occurred while loading the input image.\n-CLKTracker::Execute -- An error occurred while loading the "
    "input blob.\n-CLKTracker::Execute -- An error occurred while getting the input ipl image. : if the "
    "transformation of QevImage in Ipl Image fail";

constexpr const char* kPointSetDescription =
    "The block extract point from a geometric labelled set and calculate some features. ";

// ---- The classes, in registration order ---------------------------------------------

constexpr std::array<ClassRecord, kClassCount> kRecords = {{
    {"stereocorrespondence",
     {"StereoCorrespondence", kStereoDescription, kImageAndVideo, 116, nullptr, kStereoNotes},
     kBaseLicence,
     kSorvel},
    {"circular_hough_transform",
     {"CircularHoughTransform", kHoughDescription, kProcessing, 112, nullptr, kHoughNotes},
     kBaseLicence,
     kSorvel},
    {"opencv_bayer_to_rgb", {"OpenCVBayerToRGB", "Convert Bayer pattern to RGB color. ", kConverter, 106},
     kOpenCVLicence, kSorvel},
    {"opencv_image_blur",
     {"ImageBlur",
      "This block smooth the input image using the blur algorithm. The size of neigthbor area pixels is given as "
      "parameter and must be odd.",
      kProcessing, 105},
     kOpenCVLicence,
     kSorvel},
    {"opencv_image_morphologic",
     {"ImageMorphologicOperatorOpenCV", kMorphologyDescription, kProcessing, 107, nullptr, kMorphologyNotes},
     kBaseLicence,
     kSorvel},
    {"opencv_avi_writer", {"AviWriter", kAviWriterDescription, kOutput, 102}, kBaseLicence, kSorvel},
    {"FaceDetection",
     {"FaceDetection", "OpenCV face detection method based on Haar cascade classifiers.", kProcessing, 111},
     kBaseLicence,
     kSorvel},
    {"FitEllipse", {"FitEllipse", "Computes the ellipse fitting the input points.", kImageAndVideo, 115},
     kBaseLicence, kTenquil},
    {"Good_Features", {"BestPointsToTrack", kGoodFeaturesDescription, kTracking, 109}, kBaseLicence, kSorvel},
    {"haarcascade", {"HaarCascadeDetection", kHaarDescription, kAnalysis, 3074}, kBaseLicence, kSorvel},
    {"Lukas_Kanade_Tracker", {"LukasKanadeTracker", kPyramidTrackerDescription, kTracking, 110}, kBaseLicence,
     kSorvel},
    {"LKTracker", {"LukasKanade", kTrackerDescription, kTracking, 104}, kBaseLicence, kSorvel},
    {"image_optical_flow", {"OpticalFlow", "Computes the optical flow of the given video stream.", kTracking, 113},
     kBaseLicence, kSorvel},
    {"Point2DOperations", {"Point2DOperation", kPointSetDescription, kLabelledSet, 8211}, kBaseLicence, kSorvel},
}};

}  // namespace

std::span<const ClassRecord, kClassCount> ClassRecords() { return kRecords; }

const ClassRecord* FindClassRecord(std::string_view id)
{
    const auto found =
        std::find_if(kRecords.begin(), kRecords.end(), [id](const ClassRecord& record) { return id == record.id; });
    return found == kRecords.end() ? nullptr : &*found;
}

block_class_registrant MakeClassRegistrant(const ClassRecord& record, block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(record.id);
    FillBlockClassTexts(registrant.add_language(kEnglish), record.english);
    registrant.authors().add(ids::kImagingAuthor);
    registrant.licences().add(record.licence);
    registrant.companies().add(record.company);
    return std::move(registrant.factory(std::move(factory)));
}

}  // namespace Qev::opencv
