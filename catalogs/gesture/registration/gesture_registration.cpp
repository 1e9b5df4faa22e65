// The registration of the module QevGestureProcessing, catalog "QevGP": its
// block classes, in the order of their records (registration/gesture_classes.cpp),
// each registered once its block is part of the module and bound in the table
// below; the company, the licence and the four people that its classes name;
// its catalog record in English and Italian with the catalog's bitmap; its
// string table and its bitmaps. Its datatypes and converters follow
// (gesture_datatypes_registration.cpp).
//
// The module's code over VTK and OpenCV is in its implementation part
// (QevGestureProcessing_impl.so), loaded with the first object made: the
// kernel's start loads neither.
#include <span>
#include <vector>

#include "catalogs/gesture/body_movement/blob_ellipse.h"
#include "catalogs/gesture/body_movement/body_parts_from_curvature.h"
#include "catalogs/gesture/body_movement/coarse_graining.h"
#include "catalogs/gesture/body_movement/contraction_index.h"
#include "catalogs/gesture/body_movement/convex_hull.h"
#include "catalogs/gesture/body_movement/curvature_function.h"
#include "catalogs/gesture/body_movement/ellipsoid_sphericity.h"
#include "catalogs/gesture/body_movement/extract_contours.h"
#include "catalogs/gesture/body_movement/filter_contour.h"
#include "catalogs/gesture/body_movement/motion_duration.h"
#include "catalogs/gesture/body_movement/peaks_analysis.h"
#include "catalogs/gesture/body_movement/pixel_weight_quantity_of_motion.h"
#include "catalogs/gesture/body_movement/quantity_of_motion.h"
#include "catalogs/gesture/body_movement/skeleton_manipulator_3d.h"
#include "catalogs/gesture/body_movement/symmetry_index_3d.h"
#include "catalogs/gesture/expressivity_space/blob_symmetry_index.h"
#include "catalogs/gesture/expressivity_space/gesture_segmenter.h"
#include "catalogs/gesture/expressivity_space/hit_cell_detector.h"
#include "catalogs/gesture/expressivity_space/hit_region_detector.h"
#include "catalogs/gesture/expressivity_space/impulsivity_index.h"
#include "catalogs/gesture/expressivity_space/kinetic_energy_index.h"
#include "catalogs/gesture/expressivity_space/periodicity_index.h"
#include "catalogs/gesture/expressivity_space/points_density_index.h"
#include "catalogs/gesture/expressivity_space/position_depending_potentials.h"
#include "catalogs/gesture/expressivity_space/rarity_index.h"
#include "catalogs/gesture/expressivity_space/region_depending_potentials.h"
#include "catalogs/gesture/expressivity_space/sample_entropy.h"
#include "catalogs/gesture/expressivity_space/smoothness_index.h"
#include "catalogs/gesture/expressivity_space/triangle_symmetry_index.h"
#include "catalogs/gesture/trajectory/add_point.h"
#include "catalogs/gesture/trajectory/empty_trajectory_generator.h"
#include "catalogs/gesture/trajectory/get_average_curvature.h"
#include "catalogs/gesture/trajectory/get_kinematical_features.h"
#include "catalogs/gesture/trajectory/get_point.h"
#include "catalogs/gesture/trajectory/get_trajectory_features.h"
#include "catalogs/gesture/trajectory/get_trajectory_properties.h"
#include "catalogs/gesture/trajectory/labelled_set_to_trajectory.h"
#include "catalogs/gesture/trajectory/remove_point.h"
#include "catalogs/gesture/trajectory/set_trajectory_properties.h"
#include "catalogs/gesture/trajectory/trajectory_features_1d.h"
#include "catalogs/gesture/trajectory/trajectory_features_2d.h"
#include "catalogs/gesture/trajectory/trajectory_features_3d.h"
#include "catalogs/gesture/trajectory/trajectory_from_points.h"
#include "catalogs/gesture/gesture_messages.h"
#include "catalogs/gesture/registration/gesture_classes.h"
#include "catalogs/gesture/registration/gesture_icons.h"
#include "kernel/objects/registrants.h"
#include "sdk/bound_block_registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::gesture;

// After the SDK's own start-up (priority 101), which takes the module's
// identifier. No signal-processing dispatcher needs choosing on this system.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpGestureMessage);
    RegisterModuleIcons(Icons());
}

// The blocks of the module, one line each in the order of the records, as
// {"class id", &CreateClassInstance<Class>}. A record whose block is not
// part of the module yet has its place marked.
const std::vector<BoundBlock>& Blocks()
{
    static const std::vector<BoundBlock> blocks = {
        {"SkeletonManipulator3D", &CreateClassInstance<C3DSkeletonManipulator>},
        {"SymmetryIndex-3D", &CreateClassInstance<C3DSymmetryIndex>},
        {"body_parts_from_curvature", &CreateClassInstance<CBodyPartsFromCurvature>},
        {"coarsegraining", &CreateClassInstance<CoarseGraining>},
        {"contourstolist", &CreateClassInstance<CCurvature>},
        {"filter_contour", &CreateClassInstance<CFilterContour>},
        {"GestureSegmenter", &CreateClassInstance<CGestureSegmenter>},
        {"Impulsivity", &CreateClassInstance<CImpulsivity>},
        {"KineticEnergyIndex", &CreateClassInstance<CKineticEnergyIndex>},
        {"PeriodicityIndex", &CreateClassInstance<PeriodicityIndex>},
        {"PointsDensity3D", &CreateClassInstance<CPointsDensityIndex>},
        {"rarityindex", &CreateClassInstance<CRarityIndex>},
        {"sampleentropy", &CreateClassInstance<SampleEntropy>},
        {"smoothnessindex", &CreateClassInstance<CSmoothnessIndex>},
        {"symmetryindex", &CreateClassInstance<CSymmetryIndex>},
        {"trianglesymmetryindex", &CreateClassInstance<CTriangleSymmetryIndex>},
        {"HitCellDetector", &CreateClassInstance<CHitCellDetectorImpl>},
        {"HitRegionDetector", &CreateClassInstance<CHitRegionDetectorImpl>},
        {"PositionDependingPotentials", &CreateClassInstance<CPositionDependingPotentialsBlock>},
        {"RegionDependingPotentials", &CreateClassInstance<CRegionDependingPotentialsImpl>},
        {"AddPoint", &CreateClassInstance<CAddPointImpl>},
        {"EmptyTrajectoryGenerator", &CreateClassInstance<CEmptyTrajectoryGeneratorImpl>},
        {"GeometricTrajectoryFromPoints", &CreateClassInstance<CGeomLabeledSetTrajectoryGeneratorFromPointsImpl>},
        {"GetAverageCurvatue", &CreateClassInstance<CGetAverageCurvatureImpl>},
        {"GetKinematicalFeatures", &CreateClassInstance<CGetKinematicalFeaturesImpl>},
        {"GetPoint", &CreateClassInstance<CGetPointImpl>},
        {"GetTrajectoryFeatures", &CreateClassInstance<CGetTrajectoryFeaturesImpl>},
        {"GetTrajectoryProperties", &CreateClassInstance<CGetTrajectoryPropertiesImpl>},
        {"RemovePoint", &CreateClassInstance<CRemovePointImpl>},
        {"SetTrajectoryProperties", &CreateClassInstance<CSetTrajectoryPropertiesImpl>},
        {"TrajectoryFeatures-2D", &CreateClassInstance<CTrajectoryFeatures_2D>},
        {"TrajectoryFeatures-3D", &CreateClassInstance<CTrajectoryFeatures_3D>},
        {"1DemptyTrajectoryFeatures", &CreateClassInstance<CTrajectoryFeatures>},
        {"TrajectoryFromPoints", &CreateClassInstance<CTrajectoryGeneratorFromPointsImpl>},
        {"BlobEllipse", &CreateClassInstance<CBlobEllipseImpl>},
        {"ContractionIndex", &CreateClassInstance<CContractionIndexImpl>},
        {"ConvexHull", &CreateClassInstance<CConvexHullImpl>},
        {"EllipsoidSphericity", &CreateClassInstance<CEllipsoidSphericityImpl>},
        {"ExtractContours", &CreateClassInstance<CExtractContoursImpl>},
        {"MotionDuration", &CreateClassInstance<CMotionDurationImpl>},
        {"pixel_weight_quantity_of_motion", &CreateClassInstance<CPixelWeightQOM>},
        {"quantity_of_motion", &CreateClassInstance<CQuantityOfMotion>},
        {"PeaksAnalysis", &CreateClassInstance<CPeaksAnalysisImpl>},
    };
    return blocks;
}

// The registrants of the blocks, made in the order of the records.
const BoundBlockRegistrants g_blocks(std::span<const ClassRecord>(ClassRecords()), Blocks(), &MakeClassRegistrant);

// ---- The company, the licence and the people --------------------------------------------

company_registrant g_company = company_registrant(kModuleCompany)
    .add_language(kEnglish).name("Sorvel Lab")
        .description("Sorvel Laboratory for Expressive Movement Computing\n"
                     "<a href=\"https://www.sorvel-lab.example\">https://www.sorvel-lab.example</a>\n"
                     "<a href=\"news://news.sorvel-lab.example\">news://news.sorvel-lab.example</a>\n"
                     "<a href=\"mailto:info@sorvel-lab.example\">info@sorvel-lab.example</a>")
        .registrant();

licence_registrant g_licence =
    licence_registrant(kModuleLicence).add_language(kEnglish).name("Software Licence").description("").registrant();

author_registrant g_trajectoriesAuthor = author_registrant(kTrajectoriesAuthor)
    .add_language(kEnglish).name("Enrico Valdani")
        .description("Trajectory blocks and kinematics\n"
                     "<a href=\"mailto:enrico.valdani@sorvel-lab.example\">enrico.valdani@sorvel-lab.example</a>")
        .registrant();
author_registrant g_bodyAuthor = author_registrant(kBodyAuthor)
    .add_language(kEnglish).name("Marta Ceriani")
        .description("Body and movement analysis\n"
                     "<a href=\"mailto:marta.ceriani@sorvel-lab.example\">marta.ceriani@sorvel-lab.example</a>")
        .registrant();
author_registrant g_spaceAuthor = author_registrant(kSpaceAuthor)
    .add_language(kEnglish).name("Livia Bertone")
        .description("Expressivity and space analysis\n"
                     "<a href=\"mailto:livia.bertone@sorvel-lab.example\">livia.bertone@sorvel-lab.example</a>")
        .registrant();
author_registrant g_datatypesAuthor = author_registrant(kDatatypesAuthor)
    .add_language(kEnglish).name("Tommaso Lurani")
        .description("<a href=\"mailto:tommaso.lurani@sorvel-lab.example\">tommaso.lurani@sorvel-lab.example</a>")
        .registrant();

// ---- The catalog ------------------------------------------------------------------------

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Gesture Processing")
        .description("This catalog includes blocks for gesture analysis and processing").bitmap(kCatalogBitmap)
        .registrant()
    .add_language(kItalian).name("Gesture Processing")
        .description("Questo catalogo include blocchi per l'analisi e l'elaborazione del gesto")
        .bitmap(kCatalogBitmap).registrant();

}  // namespace
