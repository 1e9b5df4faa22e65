// The registration of the module QevBaseImaging: the block classes of catalog
// "base" that it contributes, in the order of their records
// (imaging_classes.cpp), each registered once its block is part of the module
// and bound in the table below; its string table and its bitmaps. The
// catalog's name and description, the authors, the companies and the licence
// are those that the base datatypes module registers: this module only names
// them.
#include <span>
#include <vector>

#include "catalogs/imaging/analysis/image_histogram.h"
#include "catalogs/imaging/analysis/image_probability_distribution.h"
#include "catalogs/imaging/blobs/extract_blob_from_list.h"
#include "catalogs/imaging/blobs/extract_blobs.h"
#include "catalogs/imaging/blobs/extract_blobs_ipp.h"
#include "catalogs/imaging/blobs/extract_color_blobs.h"
#include "catalogs/imaging/blobs/extract_single_blob.h"
#include "catalogs/imaging/blobs/extract_sub_blob.h"
#include "catalogs/imaging/blobs/resize_blob.h"
#include "catalogs/imaging/body/blob_sub_regions.h"
#include "catalogs/imaging/body/centroids_calc.h"
#include "catalogs/imaging/body/centroids_to_lines.h"
#include "catalogs/imaging/channels/color_to_rgb.h"
#include "catalogs/imaging/channels/compose_channels.h"
#include "catalogs/imaging/channels/extract_channel.h"
#include "catalogs/imaging/channels/get_pixel.h"
#include "catalogs/imaging/channels/set_alpha_channel.h"
#include "catalogs/imaging/composition/image_concatenate.h"
#include "catalogs/imaging/composition/image_merge.h"
#include "catalogs/imaging/composition/image_pip.h"
#include "catalogs/imaging/composition/picture_in_picture.h"
#include "catalogs/imaging/drawing/draw_blob.h"
#include "catalogs/imaging/drawing/draw_filled_shapes.h"
#include "catalogs/imaging/drawing/draw_text.h"
#include "catalogs/imaging/files/read_image.h"
#include "catalogs/imaging/files/write_image.h"
#include "catalogs/imaging/filters/canny_edge_detector.h"
#include "catalogs/imaging/filters/image_fixed_filter.h"
#include "catalogs/imaging/filters/image_median_filter.h"
#include "catalogs/imaging/filters/image_morphological_op.h"
#include "catalogs/imaging/generators/image_generator.h"
#include "catalogs/imaging/geometry/image_mirror.h"
#include "catalogs/imaging/geometry/image_rotate.h"
#include "catalogs/imaging/geometry/image_set_roi.h"
#include "catalogs/imaging/geometry/image_transpose.h"
#include "catalogs/imaging/geometry/move_image_roi.h"
#include "catalogs/imaging/geometry/resize_image.h"
#include "catalogs/imaging/image_converter.h"
#include "catalogs/imaging/imaging_classes.h"
#include "catalogs/imaging/imaging_icons.h"
#include "catalogs/imaging/imaging_messages.h"
#include "catalogs/imaging/measures/image_barycentre.h"
#include "catalogs/imaging/measures/image_bounding_rect.h"
#include "catalogs/imaging/measures/image_extremes.h"
#include "catalogs/imaging/measures/image_get_roi.h"
#include "catalogs/imaging/measures/image_moments.h"
#include "catalogs/imaging/measures/image_statistics.h"
#include "catalogs/imaging/misc/change_interlace_mode.h"
#include "catalogs/imaging/misc/gray_to_rainbow.h"
#include "catalogs/imaging/misc/hamming_distance.h"
#include "catalogs/imaging/misc/local_binary_patterns.h"
#include "catalogs/imaging/misc/matrix_to_image.h"
#include "catalogs/imaging/misc/pixelwise_comparison.h"
#include "catalogs/imaging/motion/foreground_detection.h"
#include "catalogs/imaging/motion/pfinder.h"
#include "catalogs/imaging/motion/video_gram.h"
#include "catalogs/imaging/shapes/histogram_size_blob.h"
#include "catalogs/imaging/shapes/remove_shape.h"
#include "catalogs/imaging/shapes/segment_histogram.h"
#include "catalogs/imaging/shapes/select_multiple_tracked_shapes.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/bound_block_registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::imaging;

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpImagingMessage);
    RegisterModuleIcons(Icons());
}

// The blocks of the module, one line each (in any order: they register in
// the order of their records), as {"class id", &CreateClassInstance<Class>}.
const std::vector<BoundBlock>& Blocks()
{
    static const std::vector<BoundBlock> blocks = {
        {"extract blob from list", &CreateClassInstance<CExtractBlobFromList>},
        {"extract_blobs", &CreateClassInstance<CExtractBlobsImpl>},
        {"extract_blobs_ipp", &CreateClassInstance<CExtractBlobsIPPImpl>},
        {"extract_color_blobs", &CreateClassInstance<CExtractColorBlobs>},
        {"extract_single_blob", &CreateClassInstance<CExtractSingleBlob>},
        {"extractsubblob", &CreateClassInstance<CExtractSubBlob>},
        {"resize_blob", &CreateClassInstance<CResizeBlob>},
        {"image_converter", &CreateClassInstance<CImageConvert>},
        {"read_image", &CreateClassInstance<CReadImage>},
        {"write_image", &CreateClassInstance<CWriteImage>},
        {"image_generator", &CreateClassInstance<CImageGenerator>},
        {"BlobSubRegionsId", &CreateClassInstance<CBlobSubRegions>},
        {"centroids_calc", &CreateClassInstance<CCentroidsCalc>},
        {"centroids_to_lines", &CreateClassInstance<CCentroidsToLines>},
        {"ColorToRGB", &CreateClassInstance<ColorToRGB>},
        {"GetPixel", &CreateClassInstance<CGetPixel>},
        {"image_compose_channels", &CreateClassInstance<CImageComposeChannelsImpl>},
        {"image_extract_channel", &CreateClassInstance<CImageExtractChannelImpl>},
        {"ImageAddAlpha", &CreateClassInstance<CImageSetAlphaChannel>},
        {"image_baricenter", &CreateClassInstance<CImageBaricenter>},
        {"image_boundingrect", &CreateClassInstance<CImageBoundingRect>},
        {"image_extremes", &CreateClassInstance<CImageExtremes>},
        {"image_get_roi", &CreateClassInstance<CImageGetROI>},
        {"image_moments", &CreateClassInstance<CImageMoments>},
        {"image_statistics", &CreateClassInstance<CImageStatisticsImpl>},
        {"image_histogram", &CreateClassInstance<CImageHistogram>},
        {"image_probability_distribution", &CreateClassInstance<CImageHistogramDistribution>},
        {"pixelwise_comparison", &CreateClassInstance<CPixelwiseComparisonImpl>},
        {"local_binary_patterns", &CreateClassInstance<CLocalBinaryPatterns>},
        {"hamming_distance", &CreateClassInstance<CHammingDistance>},
        {"int_matrix_to_image", &CreateClassInstance<CIntMatrixToImage>},
        {"double_matrix_to_image", &CreateClassInstance<CDoubleMatrixToImage>},
        {"GrayToRainbow", &CreateClassInstance<CGrayToRainbow>},
        {"image_change_interlace_mode", &CreateClassInstance<CImageChangeInterlaceModeImpl>},
        {"draw_filled_shapes", &CreateClassInstance<CDrawFilledShapes>},
        {"draw_text", &CreateClassInstance<CDrawText>},
        {"DrawBlob", &CreateClassInstance<CDrawBlob>},
        {"resize_image", &CreateClassInstance<CResizeImage>},
        {"image_mirror", &CreateClassInstance<CImageMirror>},
        {"image_rotate", &CreateClassInstance<CImageRotate>},
        {"image_set_roi", &CreateClassInstance<CImageSetROI>},
        {"image_transpose", &CreateClassInstance<CImageTranspose>},
        {"move_image_roi", &CreateClassInstance<CMoveBoundingRect>},
        {"image_pip", &CreateClassInstance<CImagePIP>},
        {"picture_in_picture", &CreateClassInstance<CPictureInPicture>},
        {"image_merge", &CreateClassInstance<CImageMerge>},
        {"ImageConcatenate", &CreateClassInstance<CImageConcatenate>},
        {"image_fixed_filter", &CreateClassInstance<CImageFixedFilter>},
        {"image_median_filter", &CreateClassInstance<CImageMedianFilter>},
        {"image-morphological-op", &CreateClassInstance<CImageMorphologicalOp>},
        {"canny_edge_detector", &CreateClassInstance<CCannyEdgeDetector>},
        {"histogram_size_blob", &CreateClassInstance<CHistogramSizeBlob>},
        {"segment_histogram", &CreateClassInstance<CFindHoles>},
        {"RemoveShapeInt", &CreateClassInstance<CRemoveShape2DImpl<std::int32_t>>},
        {"RemoveShapeDouble", &CreateClassInstance<CRemoveShape2DImpl<double>>},
        {"select_multiple_tracked_blobs", &CreateClassInstance<CSelectMultipleTrackedShapes<double>>},
        {"select_multiple_tracked_blobs_int", &CreateClassInstance<CSelectMultipleTrackedShapes<std::int32_t>>},
        {"video_gram", &CreateClassInstance<CVideoGram>},
        {"pfinder", &CreateClassInstance<CPFinderImpl>},
        {"Foreground_Detection", &CreateClassInstance<CForegroundDetection>},
    };
    return blocks;
}

// The registrants of the blocks, made in the order of the records.
const BoundBlockRegistrants g_blocks(std::span<const ClassRecord>(ClassRecords()), Blocks(), &MakeClassRegistrant);

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives; English alone, which answers every
// language.
CDllSignatureImpl g_catalog(base_catalog::kCatalogID, kEnglish);

}  // namespace
