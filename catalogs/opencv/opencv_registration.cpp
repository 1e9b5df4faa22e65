// The registration of the module QevOpenCV: the block classes of catalog
// "base" that it contributes, in the order of their records
// (opencv_classes.cpp), each registered once its block is part of the module
// and bound in the table below; the licence "opencv" that two of them name;
// the module's bitmaps. The catalog's name and description, the author and
// the companies are those that the base datatypes module registers.
//
// This part binds at kernel start and links no OpenCV: the blocks and OpenCV
// live in the module's implementation part, loaded with its first block.
#include <span>
#include <vector>

#include "catalogs/opencv/avi_writer.h"
#include "catalogs/opencv/bayer_to_rgb.h"
#include "catalogs/opencv/blur.h"
#include "catalogs/opencv/face_detection.h"
#include "catalogs/opencv/good_features.h"
#include "catalogs/opencv/haar_cascade.h"
#include "catalogs/opencv/lk_pyramid_tracker.h"
#include "catalogs/opencv/lk_tracker.h"
#include "catalogs/opencv/circular_hough.h"
#include "catalogs/opencv/fit_ellipse.h"
#include "catalogs/opencv/morphology.h"
#include "catalogs/opencv/opencv_classes.h"
#include "catalogs/opencv/opencv_messages.h"
#include "catalogs/opencv/optical_flow.h"
#include "catalogs/opencv/point2d_operations.h"
#include "catalogs/opencv/stereo_correspondence.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/bound_block_registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::opencv;

constexpr auto kColour = icon_colours::kTeal;

// The classes' bitmaps, and 103 (the AVI writer while it records) and 101,
// which no class names.
constexpr ModuleIcon kIcons[] = {
    {101, 48, 46, 4, kColour},   {102, 96, 48, 24, kColour}, {103, 54, 53, 24, kColour},
    {104, 96, 48, 24, kColour},  {105, 32, 32, 8, kColour},  {106, 96, 48, 24, kColour},
    {107, 96, 48, 24, kColour},  {109, 96, 48, 24, kColour}, {110, 96, 48, 24, kColour},
    {111, 48, 48, 4, kColour},   {112, 96, 48, 24, kColour}, {113, 96, 48, 24, kColour},
    {115, 30, 30, 4, kColour},   {116, 96, 48, 24, kColour}, {3074, 96, 48, 24, kColour},
    {8211, 48, 48, 4, kColour},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpOpenCVMessage);
    RegisterModuleIcons(kIcons);
}

// The blocks of the module, one line each (in any order: they register in
// the order of their records).
const std::vector<BoundBlock>& Blocks()
{
    static const std::vector<BoundBlock> blocks = {
        {"opencv_bayer_to_rgb", &CreateClassInstance<CBayer2RGB>},
        {"opencv_image_blur", &CreateClassInstance<CBlur>},
        {"opencv_image_morphologic", &CreateClassInstance<CMorph>},
        {"FaceDetection", &CreateClassInstance<CFaceDetection>},
        {"haarcascade", &CreateClassInstance<CHaarCascade>},
        {"Good_Features", &CreateClassInstance<CGoodFeatures>},
        {"LKTracker", &CreateClassInstance<CLKTracker>},
        {"Lukas_Kanade_Tracker", &CreateClassInstance<CLKIpp>},
        {"opencv_avi_writer", &CreateClassInstance<CWriteFrame>},
        {"circular_hough_transform", &CreateClassInstance<CCircularHoughTransform>},
        {"image_optical_flow", &CreateClassInstance<COpticalFlow>},
        {"stereocorrespondence", &CreateClassInstance<StereoCorrespondence>},
        {"Point2DOperations", &CreateClassInstance<CPoint2DOperations>},
        {"FitEllipse", &CreateClassInstance<CFitEllipse>},
    };
    return blocks;
}

licence_registrant g_licence = licence_registrant(kOpenCVLicence)
    .add_language(kEnglish).name("OpenCV license").description("BSD-style license").registrant();

const BoundBlockRegistrants g_blocks(std::span<const ClassRecord>(ClassRecords()), Blocks(), &MakeClassRegistrant);

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives; English alone, which answers every
// language.
CDllSignatureImpl g_catalog(base_catalog::kCatalogID, kEnglish);

}  // namespace
