#include "catalogs/imaging/imaging_classes.h"

#include <algorithm>

#include "sdk/base_catalog_records.h"

namespace Qev::imaging {

namespace {

namespace ids = base_catalog;

// The library paths.
constexpr const char* kProcessing = "ImageAndVideo.Processing";
constexpr const char* kBlob = "ImageAndVideo.Tracking.Blob";
constexpr const char* kShape = "ImageAndVideo.Tracking.Shape";
constexpr const char* kConverter = "ImageAndVideo.Converter";
constexpr const char* kAnalysis = "ImageAndVideo.Analysis";
constexpr const char* kBackground = "ImageAndVideo.BackgroundSubtraction";
constexpr const char* kEffects = "ImageAndVideo.Effects";
constexpr const char* kOperation = "ImageAndVideo.Operation";
constexpr const char* kImageAndVideo = "ImageAndVideo";

// The people of the classes, by how many a class names.
constexpr std::array<const char*, kMaxAuthors> kOne = {ids::kImagingAuthor};
constexpr std::array<const char*, kMaxAuthors> kTwo = {ids::kImagingAuthor, ids::kImagingSecondAuthor};
constexpr std::array<const char*, kMaxAuthors> kThree = {ids::kImagingAuthor, ids::kImagingSecondAuthor,
                                                         ids::kImagingThirdAuthor};
constexpr std::array<const char*, kMaxAuthors> kFour = {ids::kImagingAuthor, ids::kImagingSecondAuthor,
                                                        ids::kImagingThirdAuthor, ids::kImagingFourthAuthor};

constexpr const char* kSorvel = ids::kCompany;
constexpr const char* kTenquil = ids::kSecondCompany;

// ---- Texts of several rows or too long for the table --------------------------------

constexpr const char* kExtractBlobsDescription =
    "Extract connected pixels in the image and it puts toghether in a structure called blob. It's possible associate "
    "togheter pixels not connected that are distant less or equal then parameter 'distance'. ";
constexpr const char* kExtractBlobsIppDescription =
    "Extract connected pixels in the image and it puts toghether in a structure called blob. The pixels are "
    "labelled by marker labelling with 8-connectivity or 4-connectivity; the input image must be black and white. ";
constexpr const char* kDrawBlobDescription =
    "Draw the input blob on input background image. If the input image is BGR or RGB the blob can be coloured by "
    "parameter Red Green Blue. If the input image is BW the blob appears in gray color.\r\nNOTE: since 5.0.1.4 this "
    "block can be replaced by the generic Draw block. ";
constexpr const char* kExtractBlobFromListDescription =
    "Extract a blob from the input list according to 'extraction type' value. It's possible extract the blob by area "
    "value, by height or width value, by its contraction index or calculating the distance between its baricenter "
    "and a given point. ";
constexpr const char* kExtractColorBlobsDescription =
    "Extract a labeled set of blobs, basing on their color. The user specifies the labels of the extracted blob and, "
    "for each label, the color. The color matching is not required to be precise.";
constexpr const char* kExtractSingleBlobDescription =
    "Extract a single blob from the input image, by assuming that every pixel over the threshold belongs to the same "
    "unique blob. This block is designed to be used when it is reasonable to assume that the input image only "
    "contains a single blob and does not contain noise. In practice it can be used when tracking a single target in "
    "a controlled environment. For more complex environment refer to block @block(base,extract_blobs). ";
constexpr const char* kHistogramSizeBlobDescription =
    "HistogramSizeBlob block performs a vertical/horizontal scan of the input blob and give an integer matrix as "
    "output. Each column of the matrix stands for a column (vertical scan) or a row (horizontal scan) of the image "
    "and holds the extent of the blob along that line, from its first to its last pixel.";
constexpr const char* kSegmentHistogramDescription =
    "This block search segments in the input blob. Along each column (vertical scan) or row (horizontal scan) it "
    "measures the black segments enclosed in the blob, or the white segments enclosed in the background, and writes "
    "their summed length into an integer matrix with one column per line of the image.";
constexpr const char* kDrawFilledShapesDescription =
    "Draw a filled shape (e.g., a Rectangle) on the input datatype. Works on all datatypes supporting the "
    "IDrawFilledShape interface (e.g., IMage, CudaImage)";
constexpr const char* kDrawTextNotes =
    "There is a similar block in Qevra named Title machine. The differences with that block are:\n * this block does "
    "not support rotated text\n * this block works on several image datatypes\n * this block is OS independent\n";
constexpr const char* kHammingDetails =
    "Hamming distance is computed by pairwise comparing the bits of two pixels, and counting the number of different "
    "ones.";
constexpr const char* kHammingNotes =
    "For an 8-bits image, the maximum difference is 8; since the output range in this case would be 0-255 a value of "
    "8 is a very dark grey. This means that you should probably amplify the output or threshold it in order to "
    "visualize the result.";
constexpr const char* kImageGeneratorDescription =
    "This block generates an image using one of the following six sources:\r\nConstant\r\nColor bars\r\nRandom values "
    "with uniform distribution\r\nRandom values with Gaussian distribution\r\nJaehne\r\nRamp\r\n";
constexpr const char* kPFinderDescription =
    "Implements the adaptive background subtraction technique described in:\r\nC. R. Wren, A. Azarbayejani, T. "
    "Darrell, A. P. Pentland, \"Pfinder: real-time tracking of the human body\", IEEE Transactions on Pattern "
    "Analysis and Machine Intelligence, vol. 19, no. 7, pp. 780-785, July 1997.";
constexpr const char* kPFinderDetails =
    "The PFinder alghorithm performs a simple absolute difference plus thresholding between the input image and the "
    "current background model. However, the background model is update according to the formula:\r\nb(t) = p(t) * "
    "alpha + b(t-1) * (1-alpha)\r\nwhere:\r\rnb is a pixel in the background model\r\np is a pixel in the input "
    "image\r\nalpha is a user specified constant\r\n\r\nBy default, only pixels classified as background are updated; "
    "however, the Update mode parameterlet the user choose a different behavior.";
constexpr const char* kReadImageDescription =
    "Read an image which full pathname is received as a string input. Replaces the ReadImagesFromFolder block.\nNote: "
    "a breaking change occurred between 5.0.1.2 and 5.0.1.3, as the block does not process folder entries as it did "
    "before. However, such features have moved to block GetIndexedPath, thus, the combination of GetIndexedPath and "
    "ReadImage provide the same fetures as the previous ReadImagesFromFolder block.\nNote: the block is currently "
    "limited to jpeg images.";
constexpr const char* kCentroidsToLinesDescription =
    "This block transforms a labelled set of point to a labelled set of lines. In central mode every point is joined "
    "to the centre of gravity; in hierarchical mode fixed pairs of body points are joined into a skeleton.";
constexpr const char* kCentroidsCalcNotes =
    "The following labels are assigned to the computed centroids (some might not be computed according to the "
    "seetings of the block)\r\nhead\r\nCOG\r\nleft_shoulder\r\nleft_elbow\r\nleft_forearm\r\nleft_hand\r\n"
    "right_shoulder\r\nright_elbow\r\nright_forearm\r\nright_hand\r\nleft_knee\r\nleft_foot\r\nright_knee\r\n"
    "right_foot";
constexpr const char* kGetRoiDescription =
    "This block extract the coordinate of image Region Of Interest (ROI). The image ROI is a rectangular area which "
    "may be either some part of the image or the whole image. Most imaging blocks operations will only affect the ROI "
    "instead of the whole image.";
constexpr const char* kMorphologyDescription =
    "Apply the image morphological operators (erode, dilate, open, close, gradient, top hat, black hat) on the input "
    "image. Generally, the erosion and dilation smooth the boundaries of objects withoutsignificantly changing their "
    "area. All operations use a pyramidal 3x3 mask.\r\n";
constexpr const char* kMorphologyDetails =
    "-- ERRORS --\r\n'Unsupported image format for Morphological operation: only Black and White color model and 8 "
    "bit or floating point pixel models are supported.'\r\n'The number of iteraction must be positive or equal to "
    "zero.' The 'iteraction' parameter must be positive or equal to zero.\r\n";
constexpr const char* kMorphologyNotes =
    "When the number of iteration is set to zero the operator is not applied and the output image result black.\r\n"
    "This Ipp implementation is faster than OpenCV implementation but all operation using the erode morphologic show "
    "a band of black pixels on image borders.\r\n";
// The picture-in-picture blocks: the description of the first, which the
// second (not implemented) repeats, and their details.
#define QEV_PIP_DESCRIPTION                                                                                       \
    "This block add a picture into another existing picture at specified position and size. The first input image " \
    "is used as canvas and the second input image is placed into the specified area position and size.\r\nThe "    \
    "second input image is placed into a user provided rectangular area of the the first image.\r\n"
constexpr const char* kPipDescription = QEV_PIP_DESCRIPTION;
constexpr const char* kPictureInPictureDescription = "THIS BLOCK IS NOT IMPLEMENETED YET\r\n" QEV_PIP_DESCRIPTION;
#undef QEV_PIP_DESCRIPTION
constexpr const char* kPipDetails =
    "If the input images have a different format the second image is converted to the image format of the first "
    "image. If is possible use the same format for the input images because the conversion require time and "
    "memory.\nError messages:\n'Coordinates type mismatch.' The 'Coordinates type' parameter contain an invalid "
    "identifier, select a correct value from the drop down list.";
constexpr const char* kPipNotes =
    "The block @blockref(base, picture_in_picture) might be easier to configure for most common cases. This block "
    "add support for all types of composition supported by the Intel IPP libraries";
constexpr const char* kPictureInPictureNotes =
    "The block @blockref(base, image_pip) does a similar work. However, it is mainly based on Intel IPP libraries, "
    "and provides to the user all features available in the underlying library. This makes that block more "
    "flexible, but more complex to tune. For most cases we reccomend the use of this simpler block.\r\n";
constexpr const char* kStatisticsDescription =
    "Provides statistics about the image, such as mean, max, stddev, etc.\nThe processing of each statistics can be "
    "activated indipendently from the other one, in order toreduce CPU overhead. Note that all outputs are always "
    "kept, even if the computation is disabled.This is done to let user enable/disable such computations even at "
    "run-time";
constexpr const char* kConcatenateDescription =
    "Place two or more images one by the other one(s) to form a bigger image. \r\n-- REMARKS --\r\nThe images must "
    "have the same format (color model, pixel model, alpha channel). If the image concatenation is done horizontally "
    "the height of all input images must be the same. If the image concatenation is done vertically the width of "
    "all input images must be the same. ";
constexpr const char* kMedianDescription =
    "Implement the non-linear median filter that is used to reduce noise in an image.\n ---REMARKS--- \nThe median "
    "filter considers each pixel in the image mask and looks at its nearby neighbors to decide whether or not it "
    "isrepresentative of its surroundings. It replaces it with the median of those values. The median is calculated "
    "by first sortingall the pixel values from the surrounding neighborhood into numerical order and then replacing "
    "the pixel being considered withthe middle pixel value. (If the neighborhood under consideration contains an "
    "even number of pixels, the average of the two middle pixel values is used.) \n--- ERROR AND WARNING MESSAGE "
    "---\n- DURING INITIALIZATION PHASE --The mask or the anchor are invalid: if the anchor size is less then 0 or if "
    "the dimension is not even\n-Pixel Modelnot supported.: if the pixel model is epmFloat- DURING EXECUTION PHASE "
    "-\n-ippStsNullPtrErr: Indicates an error condition if pSrc or pDst pointer is NULL\n-ippStsSizeErr: Indicates an "
    "error condition if dstRoiSize has a field with zero or negative value.\n-ippStsStepErr: Indicates an error "
    "condition if srcStep or dstStep has a zero or negative value.\n-ippStsMaskSizeErr: Indicates an error condition "
    "if maskSize has a field with zero, negative, or even value.\n-ippStsAnchorErr: Indicates an error condition if "
    "anchor is outside the mask size.\n";
constexpr const char* kMergeDescription =
    "Merge one images into another image. The order of the merge operation is selected through the 'Input 1 on Input "
    "2' parameter, see the parameter description for more details.\n-- REMARKS --\nThe merge operation is done only "
    "in the intersection of images ROI. When the ROI of the merged image is smaller than the ROI of destination image "
    "the result is a 'Picture in Picture' effect without scaling.\n-- ERRORS --\n'The two input images must have the "
    "same properties (color model, pixel model, alpha channel and size).'";
constexpr const char* kSetRoiDescription =
    "Set the Region Of Interest (ROI) of the image. Subsequent operations will only affect the ROI instead of the "
    "whole image. \r\n-- ERRORS --\r\n'Coordinates type mismatch.' The 'Coordinates type' parameter contain an "
    "invalid identifier, select a correct value from the drop down list.\r\n";
constexpr const char* kMoveRoiDescription =
    "Extract the given region from the input image. The extracted image is inserted into the output image in the "
    "position provided by the user.";
constexpr const char* kPixelwiseComparisonDescription =
    "Perform a pixelwise comparison of images. The result is an image where the pixels are white whereas the "
    "comparison between the correspond source pixels is satisfied, black otherwise.";
constexpr const char* kSetAlphaDescription =
    "Use the pixel values of a BW image to set alpha channel values of another image. \r\nREMARKS\r\nThe presence of "
    "alpha channel is not required, but the input image color space  must support the presence of alpha channel "
    "(RGB,BGR,YUV,HSV). The block is able to set the alpha channel only if the color space of input image can "
    "support the presence of this channel.\r\nERRORS\r\n'The color space of the 'image' input doesn't support the "
    "alpha channel. Only RGB,BGR,YUV and HSV color space support the presence of alpha channel.' :\r\n'Input image "
    "and input alpha channel have different size' :\r\n'The alpha channel image must use BW color space' :\r\n";
constexpr const char* kRemoveShapeIntDescription =
    "This block removes shapes from the input list according to parameters area and height.\n Integer version of the "
    "block. It works with int shapes.";
constexpr const char* kRemoveShapeDoubleDescription =
    "This block removes shapes from the input list according to parameters area and height.\n Double version of the "
    "block. It works with double shapes.";
constexpr const char* kSelectTrackedDescription =
    "Selects a subset of the tracked shapes basing on their area, size, or contraction index.";

const ClassTexts kGetPixelItalian = {
    "GetPixel", "Estrae il colore del pixel posto nelle coordinate (X,Y) di una immagine. ", kProcessing, 115};

// ---- The classes, in registration order -----------------------------------------------

const ClassRecord kRecords[kClassCount] = {
    {"BlobSubRegionsId",
     {"BlobSubRegions", "This block extracts sub-regions from a given blob.", kProcessing, 8056},
     kSorvel, kOne},
    {"extractsubblob",
     {"ExtractSubBlob", "This block extracts a sub-blob from the given blob, depending on the given ROI.",
      kProcessing, 8057},
     kSorvel, kOne},
    {"video_gram",
     {"VideoGram", "Compute an horizontal or vertical videogram given an image as input.", kAnalysis, 119},
     kSorvel, kOne},
    {"ColorToRGB", {"ColorToRgb", "Convert the input in RGB color.", kConverter, 103}, kSorvel, kOne},
    {"GetPixel",
     {"GetPixel",
      "Extract the color components of one pixel from the input image. The pixel is selected by its (X,Y) cartesian "
      "coordinates. ",
      kProcessing, 115},
     kSorvel, kOne, &kGetPixelItalian},
    {"DrawBlob", {"DrawBlob", kDrawBlobDescription, "ImageAndVideo.Tracking.Blob;ImageAndVideo.Draw", 114}, kSorvel,
     kOne},
    {"extract blob from list", {"ExtractBlobFromList", kExtractBlobFromListDescription, kBlob, 130}, kSorvel, kOne},
    {"extract_blobs", {"ExtractBlobs", kExtractBlobsDescription, kBlob, 104}, kSorvel, kOne},
    {"extract_blobs_ipp", {"ImgToBlobsIPP", kExtractBlobsIppDescription, kBlob, 219}, kSorvel, kOne},
    {"extract_color_blobs", {"ExtractColorBlobs", kExtractColorBlobsDescription, kBlob, 224}, kSorvel, kOne},
    {"extract_single_blob", {"ImgToSingleBlob", kExtractSingleBlobDescription, kBlob, 118}, kSorvel, kOne},
    {"histogram_size_blob", {"HistogramSizeBlob", kHistogramSizeBlobDescription, kProcessing, 137}, kSorvel, kOne},
    {"resize_blob", {"ResizeBlob", "Resize the input blob. ", kBlob, 8054}, kSorvel, kOne},
    {"segment_histogram", {"SegmentHistogram", kSegmentHistogramDescription, kProcessing, 139}, kSorvel, kOne},
    {"GrayToRainbow",
     {"ColorBlobs", "Assign a different color to each blob in the input greylevel image. ",
      "ImageAndVideo.Processing.ColorFormat", 237},
     kSorvel, kOne},
    {"draw_filled_shapes", {"DrawFilledShape", kDrawFilledShapesDescription, kProcessing, 140}, kSorvel, kOne},
    {"draw_text",
     {"DrawText",
      "Draw text on the input datatype. Works on all datatypes supporting the IDrawText interface (e.g., Image, "
      "CudaImage)",
      kProcessing, 221, nullptr, kDrawTextNotes},
     kSorvel, kOne},
    {"hamming_distance",
     {"HammingDistance", "Computes the hamming distance between two images", kOperation, 8053, kHammingDetails,
      kHammingNotes},
     kSorvel, kOne},
    {"image_converter",
     {"ImageConverter",
      "Convert the image from one format to another. May perform color model conversion as well as pixel format "
      "conversion. ",
      kConverter, 145},
     kTenquil, kThree},
    {"image_generator", {"ImageGenerator", kImageGeneratorDescription, "ImageAndVideo.Generator", 143}, kSorvel,
     kThree},
    {"local_binary_patterns",
     {"LocalBinaryPatterns", "Calculate Local Binary Patterns from a multi-level input image", kBackground, 8052},
     kSorvel, kTwo},
    {"pfinder", {"PFinder", kPFinderDescription, kBackground, 218, kPFinderDetails}, kSorvel, kOne},
    {"read_image", {"ReadImage", kReadImageDescription, "ImageAndVideo.Input", 117}, kSorvel, kTwo},
    {"resize_image", {"ResizeImage", "Resize the input image with respect to a given point.", kOperation, 8055},
     kSorvel, kOne},
    {"write_image",
     {"WriteImage", "Write an image to file. ", "ImageAndVideo.Output", 141, nullptr,
      "Replaces a previous block named JPEGWriter. "},
     kSorvel, kOne},
    {"centroids_calc",
     {"Centroids Calc",
      "This block calculates centroids of input silhouette or of a subpart of the input silhouette.", kProcessing,
      128, nullptr, kCentroidsCalcNotes},
     kSorvel, kTwo},
    {"centroids_to_lines", {"CentroidsToLines", kCentroidsToLinesDescription, kProcessing, 133}, kSorvel, kOne},
    {"Foreground_Detection", {"Foreground_Detection", "The block calculates foreground mask. ", kBlob, 134}, kSorvel,
     kOne},
    {"image_baricenter",
     {"Pixel CoM",
      "Calculate the weighted barycentre (Centre of Mass, CoM) of pixels in the region of interest of a greylevel "
      "image.",
      kProcessing, 101},
     kSorvel, kOne},
    {"image_boundingrect",
     {"BoundingRect",
      "Calculate the bounding rect of a non-black blob in the region of interest of a greylevel image.", kProcessing,
      202},
     kTenquil, kFour},
    {"image_extremes",
     {"BlobExtremes",
      "Find extreme pixels in the input blob and return the coordinate of one point: Top, Right, Bottom or Left.",
      kBlob, 223},
     kSorvel, kOne},
    {"image_get_roi", {"GetROI", kGetRoiDescription, kImageAndVideo, 206}, kTenquil, kThree},
    {"image_histogram", {"Histogram", "Compute the histogram of an image. ", kAnalysis, 208}, kSorvel, kThree},
    {"image_probability_distribution",
     {"HistogramDistributionColorTracker",
      "Compute the probability distribution of an image, given a color probability histogram. ",
      "ImageAndVideo.Tracking", 209},
     kSorvel, kThree},
    {"image_moments",
     {"ImageMoments",
      "Compute all spatial and central moments of order 0 to 3 for the source blob. The seven Hu moment invariants are "
      "also computed. ",
      kProcessing, 135},
     kSorvel, kOne},
    {"image-morphological-op",
     {"ImageMorphologicalOperation", kMorphologyDescription, kProcessing, 127, kMorphologyDetails, kMorphologyNotes},
     kSorvel, kFour},
    {"image_pip", {"IppPictureInPicture", kPipDescription, kEffects, 243, kPipDetails, kPipNotes}, kSorvel, kFour},
    {"image_statistics", {"GetImageStatistics", kStatisticsDescription, kImageAndVideo, 213}, kTenquil, kThree},
    {"int_matrix_to_image", {"MatrixToImage - int", "Converts an integer matrix to an image", kConverter, 216},
     kSorvel, kThree},
    {"double_matrix_to_image", {"MatrixToImage - double", "Converts a double matrix to an image", kConverter, 216},
     kSorvel, kThree},
    {"picture_in_picture",
     {"PictureInPicture", kPictureInPictureDescription, kEffects, 142, kPipDetails, kPictureInPictureNotes}, kSorvel,
     kOne},
    {"canny_edge_detector",
     {"CannyEdgeDetector",
      "The detector uses a grayscale image as an input and outputs a black-and-white image, where non-zero pixels "
      "mark detected edges.",
      kProcessing, 235},
     kSorvel, kOne},
    {"image_change_interlace_mode",
     {"InterlacedFieldToImage", "Change the interlace mode of the input frame.", kProcessing, 203}, kTenquil, kThree},
    {"image_compose_channels",
     {"MultipleGraylevelImgToRGB", "Compose a color image from multiple greylevel images.", kProcessing, 204},
     kTenquil, kThree},
    {"ImageConcatenate", {"ImageConcatenation", kConcatenateDescription, kProcessing, 123}, kSorvel, kOne},
    {"image_extract_channel",
     {"ExtractChannel", "Extract a single channel from a multichannel image", kProcessing, 205}, kTenquil, kThree},
    {"image_fixed_filter", {"ImageFilter", "Apply fixed filter to input image. ", kProcessing, 207}, kTenquil,
     kThree},
    {"image_median_filter", {"ImageMedianFilter", kMedianDescription, kProcessing, 211}, kTenquil, kThree},
    {"image_merge", {"ImageMerge", kMergeDescription, kProcessing, 210}, kTenquil, kThree},
    {"image_mirror",
     {"ImageMirror", "Mirror an image around the horizontal or vertical axis, or both.", kProcessing, 214}, kTenquil,
     kThree},
    {"image_rotate", {"ImageRotate", "Rotate the input shape.", kProcessing, 215}, kSorvel, kFour},
    {"image_set_roi", {"SetROI", kSetRoiDescription, kImageAndVideo, 212}, kSorvel, kThree},
    {"image_transpose", {"ImageTranspose", "Transpose the input image using IPP functions.", kProcessing, 200},
     kSorvel, kOne},
    {"move_image_roi",
     {"MoveImageRoi", kMoveRoiDescription, kProcessing, 122, nullptr,
      "The source region can be specified by means of the SetROI block."},
     kSorvel, kTwo},
    {"pixelwise_comparison", {"PixelwiseComparison", kPixelwiseComparisonDescription, kProcessing, 244}, kSorvel,
     kOne},
    {"ImageAddAlpha", {"ImageSetAlpha", kSetAlphaDescription, kProcessing, 121}, kSorvel, kOne},
    {"RemoveShapeInt", {"RemoveShape2D-int", kRemoveShapeIntDescription, kShape, 226}, kSorvel, kOne},
    {"RemoveShapeDouble", {"RemoveShape2D-double", kRemoveShapeDoubleDescription, kShape, 238}, kSorvel, kOne},
    {"select_multiple_tracked_blobs",
     {"SelectMultipleTrackedShape_Double", kSelectTrackedDescription, kShape, 239}, kSorvel, kTwo},
    {"select_multiple_tracked_blobs_int", {"SelectMultipleTrackedShape_Int", kSelectTrackedDescription, kShape, 116},
     kSorvel, kTwo},
};

}  // namespace

int ClassRecord::AuthorCount() const
{
    return static_cast<int>(std::count_if(authors.begin(), authors.end(), [](const char* id) { return id != nullptr; }));
}

std::span<const ClassRecord, kClassCount> ClassRecords() { return kRecords; }

const ClassRecord* FindClassRecord(std::string_view id)
{
    for (const ClassRecord& record : kRecords)
        if (id == record.id)
            return &record;
    return nullptr;
}

block_class_registrant MakeClassRegistrant(const ClassRecord& record, block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(record.id);
    FillBlockClassTexts(registrant.add_language(kEnglish), record.english);
    for (int i = 0; i < record.AuthorCount(); ++i)
        registrant.authors().add(record.authors[static_cast<std::size_t>(i)]);
    registrant.licences().add(base_catalog::kLicence);
    registrant.companies().add(record.company);
    return std::move(registrant.factory(std::move(factory)));
}

}  // namespace Qev::imaging
