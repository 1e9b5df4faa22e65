// The registration of the module QevGestureProcessing, catalog "QevGP": its
// catalog record in English and Italian with the catalog's bitmap, its
// blocks and its datatypes, one row each below. The module's converters and
// further blocks and datatypes join here as they are built.
//
// The module's code over VTK and OpenCV is in its implementation part
// (QevGestureProcessing_impl.so), loaded with the first object made: the
// kernel's start loads neither.
#include <cstdint>
#include <utility>
#include <vector>

#include "catalogs/gesture/body_movement/blob_ellipse.h"
#include "catalogs/gesture/body_movement/body_parts_from_curvature.h"
#include "catalogs/gesture/body_movement/convex_hull.h"
#include "catalogs/gesture/body_movement/curvature_function.h"
#include "catalogs/gesture/body_movement/extract_contours.h"
#include "catalogs/gesture/body_movement/filter_contour.h"
#include "catalogs/gesture/body_movement/coarse_graining.h"
#include "catalogs/gesture/body_movement/contraction_index.h"
#include "catalogs/gesture/body_movement/ellipsoid_sphericity.h"
#include "catalogs/gesture/body_movement/motion_duration.h"
#include "catalogs/gesture/body_movement/peaks_analysis.h"
#include "catalogs/gesture/body_movement/pixel_weight_quantity_of_motion.h"
#include "catalogs/gesture/body_movement/quantity_of_motion.h"
#include "catalogs/gesture/body_movement/skeleton_manipulator_3d.h"
#include "catalogs/gesture/body_movement/symmetry_index_3d.h"
#include "catalogs/gesture/datatypes/contour_datatype_factories.h"
#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/datatypes/trajectory_converter_factories.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_factories.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "catalogs/gesture/expressivity_space/blob_symmetry_index.h"
#include "catalogs/gesture/expressivity_space/hit_cell_detector.h"
#include "catalogs/gesture/expressivity_space/hit_region_detector.h"
#include "catalogs/gesture/expressivity_space/gesture_segmenter.h"
#include "catalogs/gesture/expressivity_space/impulsivity_index.h"
#include "catalogs/gesture/expressivity_space/kinetic_energy_index.h"
#include "catalogs/gesture/expressivity_space/periodicity_index.h"
#include "catalogs/gesture/expressivity_space/points_density_index.h"
#include "catalogs/gesture/expressivity_space/position_depending_potentials.h"
#include "catalogs/gesture/expressivity_space/rarity_index.h"
#include "catalogs/gesture/expressivity_space/sample_entropy.h"
#include "catalogs/gesture/expressivity_space/smoothness_index.h"
#include "catalogs/gesture/gesture_icons.h"
#include "catalogs/gesture/expressivity_space/triangle_symmetry_index.h"
#include "catalogs/gesture/gesture_messages.h"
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
#include "kernel/objects/registrants.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IShapes3D.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "QevGP";
constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr std::int32_t kCatalogBitmap = 101;
constexpr std::uint32_t kCoarseGrainingBitmap = 381;
constexpr std::uint32_t kSampleEntropyBitmap = 367;
constexpr std::uint32_t kPeriodicityBitmap = 365;
constexpr std::uint32_t kRarityBitmap = 366;
constexpr std::uint32_t kPeaksAnalysisBitmap = 334;
constexpr std::uint32_t kAddPointBitmap = 206;
constexpr std::uint32_t kGetPointBitmap = 207;
constexpr std::uint32_t kRemovePointBitmap = 210;
constexpr std::uint32_t kTrajectoryFromPointsBitmap = 205;
constexpr std::uint32_t kKinematics1DBitmap = 374;
constexpr std::uint32_t kKinematics2DBitmap = 378;
constexpr std::uint32_t kKinematics3DBitmap = 379;
constexpr std::uint32_t kEmptyTrajectoryBitmap = 197;
constexpr std::uint32_t kCurvatureBitmap = 358;
constexpr std::uint32_t kGetPropertiesBitmap = 196;
constexpr std::uint32_t kSetPropertiesBitmap = 212;
constexpr std::uint32_t kBlobEllipseBitmap = 271;
constexpr std::uint32_t kSphericityBitmap = 359;
constexpr std::uint32_t kBlobSymmetryBitmap = 369;
constexpr std::uint32_t kTriangleSymmetryBitmap = 370;
constexpr std::uint32_t kSmoothnessBitmap = 368;
constexpr std::uint32_t kContractionIndexBitmap = 321;
constexpr std::uint32_t kQuantityOfMotionBitmap = 331;
constexpr std::uint32_t kPixelWeightMotionBitmap = 332;
constexpr std::uint32_t kSkeletonManipulatorBitmap = 377;
constexpr std::uint32_t kLabelledSetToTrajectoryBitmap = 380;
constexpr std::uint32_t kHitCellBitmap = 139;
constexpr std::uint32_t kHitRegionBitmap = 169;
constexpr std::uint32_t kGestureSegmenterBitmap = 375;
constexpr std::uint32_t kExtractContoursBitmap = 274;
constexpr std::uint32_t kConvexHullBitmap = 335;
constexpr std::uint32_t kFilterContourBitmap = 371;
constexpr std::uint32_t kCurvatureFunctionBitmap = 372;
constexpr std::uint32_t kBodyPartsBitmap = 373;
constexpr std::uint32_t kSymmetry3DBitmap = 376;
constexpr std::uint32_t kPointsDensityBitmap = 382;
constexpr std::uint32_t kKineticEnergyBitmap = 364;
constexpr std::uint32_t kImpulsivityBitmap = 363;
constexpr std::uint32_t kMotionDurationBitmap = 270;
constexpr std::uint32_t kPositionPotentialsBitmap = 128;
// The company and licence that the module's own blocks, datatypes and
// converters name; the blocks it shares with other modules name those of
// the other modules ("sorvel", "dedo_rerover").
constexpr const char* kModuleCompany = "Sorvel";
constexpr const char* kModuleLicence = "DirozezUvudududovOdurire";
constexpr const char* kCompany = "sorvel";
constexpr const char* kEntropy = "ExpressivityAnalysis.Entropy";
constexpr const char* kRhythm = "ExpressivityAnalysis.Rhythm";
constexpr const char* kImpulsivity = "ExpressivityAnalysis.Impulsivity;TimeSeries.Analysis";
constexpr const char* kTrajectoryOperations = "Geometric.Operations";
constexpr const char* kTrajectoryConverters = "Geometric.Converters";
constexpr const char* kOperations = "Operations";
constexpr const char* kTrajectoryGenerators = "Geometric.Generators";
constexpr const char* kFluidity = "ExpressivityAnalysis.Fluidity";
constexpr const char* kKinematics = "ExpressivityAnalysis.Kinematics";
constexpr const char* kFluidityKinematics = "ExpressivityAnalysis.Fluidity;ExpressivityAnalysis.Kinematics";
constexpr const char* kDirectness = "ExpressivityAnalysis.Directness";
constexpr const char* kSymmetry = "ExpressivityAnalysis.Symmetry";
constexpr const char* kGeneralSpace = "ExpressivityAnalysis.GeneralSpace";

// A picture that a block shows for one of its settings, in its own colour.
constexpr ModuleIcon StateIcon(std::uint32_t id) { return {id, 96, 48, 24, gesture::IconColour(id)}; }

// The module's bitmaps: the catalog's, 48 by 48, and its blocks' (16 by 16,
// or 96 by 48 for the trajectory blocks).
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 48, 48, 24, icon_colours::kViolet},
                                 {kCoarseGrainingBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSampleEntropyBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPeriodicityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kRarityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPeaksAnalysisBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kAddPointBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kGetPointBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kRemovePointBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kTrajectoryFromPointsBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kKinematics1DBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kKinematics2DBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kKinematics3DBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kEmptyTrajectoryBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kCurvatureBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kGetPropertiesBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kSetPropertiesBitmap, 96, 48, 24, icon_colours::kViolet},
                                 StateIcon(gesture::kVelocityBitmap),
                                 StateIcon(gesture::kAccelerationBitmap),
                                 StateIcon(gesture::kDirectionBitmap),
                                 StateIcon(gesture::kDirectnessBitmap),
                                 StateIcon(gesture::kLengthBitmap),
                                 {kBlobEllipseBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSphericityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kBlobSymmetryBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kTriangleSymmetryBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSmoothnessBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kContractionIndexBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kContractionIndexBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kQuantityOfMotionBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPixelWeightMotionBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSkeletonManipulatorBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kLabelledSetToTrajectoryBitmap, 96, 48, 24, icon_colours::kViolet},
                                 {kHitCellBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kHitRegionBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kGestureSegmenterBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kExtractContoursBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kConvexHullBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kFilterContourBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kCurvatureFunctionBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kBodyPartsBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSymmetry3DBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPointsDensityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kKineticEnergyBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kImpulsivityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kMotionDurationBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPositionPotentialsBitmap, 16, 16, 24, icon_colours::kViolet}};

// After the SDK's own start-up (priority 101), which takes the module's
// identifier. No signal-processing dispatcher needs choosing on this system.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&gesture::LookUpGestureMessage);
    RegisterModuleIcons(kIcons);
}

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Gesture Processing")
        .description("This catalog includes blocks for gesture analysis and processing").bitmap(kCatalogBitmap)
        .registrant()
    .add_language(kItalian).name("Gesture Processing")
        .description("Questo catalogo include blocchi per l'analisi e l'elaborazione del gesto")
        .bitmap(kCatalogBitmap).registrant();

struct Texts {
    const char* name;
    const char* description;
    const char* notes;
    const char* category;
    std::uint32_t bitmap;
};

// A block in English, of the company (and licence) given.
template <class Block>
block_class_registrant Row(const char* id, const Texts& texts, const char* company = kCompany,
                           const char* licence = nullptr)
{
    block_class_registrant registrant(id);
    auto& english = registrant.add_language(kEnglish);
    english.name(texts.name).description(texts.description).library(texts.category).bitmap(texts.bitmap);
    if (texts.notes)
        english.notes(texts.notes);
    registrant.companies().add(company);
    if (licence)
        registrant.licences().add(licence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// A block of the module's own company and licence.
template <class Block>
block_class_registrant OwnRow(const char* id, const Texts& texts)
{
    return Row<Block>(id, texts, kModuleCompany, kModuleLicence);
}

// The same with its name, description and category in Italian too.
template <class Block>
block_class_registrant OwnRow(const char* id, const Texts& texts, const Texts& italian)
{
    block_class_registrant registrant = OwnRow<Block>(id, texts);
    registrant.add_language(kItalian).name(italian.name).description(italian.description)
        .library(italian.category).bitmap(italian.bitmap);
    return registrant;
}

constexpr const char* kSampleEntropyNotes =
    "J. S. Richman, J. R. Moorman, \"Physiological time-series analysis using approximate entropy and sample "
    "entropy\", American Journal of Physiology - Heart and Circulatory Physiology 278 (2000), pp. H2039-H2049.";

constexpr const char* kPeriodicityNotes =
    "W. A. Sethares, T. W. Staley, \"Periodicity transforms\", IEEE Transactions on Signal Processing 47 (1999), "
    "pp. 2953-2964.";

constexpr const char* kCurvatureNotes =
    "For the details of the algorithm see the encyclopedia article on the curvature of plane curves.";

constexpr const char* kBodyPartsNotes =
    "The method cuts the curvature function of the silhouette's contour at its sign changes and takes the "
    "extremum of each lobe as a salient point (head, hands, shoulders, armpits, neck).";

constexpr const char* kSmoothnessNotes =
    "N. Hogan, D. Sternad, \"Sensitivity of smoothness measures to movement duration, amplitude, and arrests\", "
    "Journal of Motor Behavior 41 (2009), pp. 529-534.";

block_class_registrant g_classes[] = {
    Row<CoarseGraining>("coarsegraining", {"CoarseGraining", "Perform a coarse graining on a Time Series.", nullptr,
                                           kEntropy, kCoarseGrainingBitmap}),
    Row<SampleEntropy>("sampleentropy", {"SampleEntropy", "Compute the Sample Entropy of the input time series.",
                                         kSampleEntropyNotes, kEntropy, kSampleEntropyBitmap}),
    Row<PeriodicityIndex>("PeriodicityIndex", {"Periodicity", "Compute the Periodicity Index of the input timeseries.",
                                               kPeriodicityNotes, kRhythm, kPeriodicityBitmap}),
    Row<CRarityIndex>("rarityindex",
                      {"Rarity", "Compute the rarity index of input data.", nullptr, kEntropy, kRarityBitmap}),
    OwnRow<CPeaksAnalysisImpl>("PeaksAnalysis",
                               {"PeaksAnalysis",
                                "Compute the number of peaks of a gesture and the number of peaks preceding the main "
                                "one.",
                                nullptr, kImpulsivity, kPeaksAnalysisBitmap}),
    OwnRow<CAddPointImpl>("AddPoint", {"TrajectoryAddPoint", "Append the input point to the input trajectory.",
                                       nullptr, kTrajectoryOperations, kAddPointBitmap}),
    OwnRow<CGetPointImpl>("GetPoint",
                          {"TrajectoryGetPoint",
                           "Retrieve the required point from the input trajectory. Note that the point is not "
                           "removed from the trajectory.",
                           nullptr, kTrajectoryOperations, kGetPointBitmap}),
    OwnRow<CRemovePointImpl>("RemovePoint",
                             {"TrajectoryRemovePoint",
                              "Retrieve the oldest point from the input trajectory and removes it.", nullptr,
                              kTrajectoryOperations, kRemovePointBitmap}),
    OwnRow<CTrajectoryGeneratorFromPointsImpl>(
        "TrajectoryFromPoints",
        {"PointstoTrajectory",
         "Generate a trajectory conisting of the temporal sequence of the points provided as input.", nullptr,
         kTrajectoryConverters, kTrajectoryFromPointsBitmap}),
    OwnRow<CGeomLabeledSetTrajectoryGeneratorFromPointsImpl>(
        "GeometricTrajectoryFromPoints",
        {"LabelledSetToTrajectory",
         "Generate a trajectory conisting of the temporal sequence of the points provided as input.", nullptr,
         kTrajectoryConverters, kLabelledSetToTrajectoryBitmap},
        {"Geom Traiettoria per punti",
         "Questo blocco genera una traiettoria costituita dalla sequenza temporale dei punti forniti come input.",
         nullptr, "Analisi del gesto.Analisi delle traiettorie.Generatori", kTrajectoryFromPointsBitmap}),
    OwnRow<CTrajectoryFeatures_2D>("TrajectoryFeatures-2D",
                                   {"Kinematics2D", "Calculate different features of a 2D timeseries.", nullptr,
                                    kKinematics, kKinematics2DBitmap}),
    OwnRow<CTrajectoryFeatures_3D>("TrajectoryFeatures-3D",
                                   {"Kinematics3D", "Calculate different features of a 3D timeseries.", nullptr,
                                    kFluidityKinematics, kKinematics3DBitmap}),
    OwnRow<CTrajectoryFeatures>("1DemptyTrajectoryFeatures",
                                {"Kinematics1D", "Calculate features of a one dimensional timeseries.", nullptr,
                                 kOperations, kKinematics1DBitmap}),
    OwnRow<CEmptyTrajectoryGeneratorImpl>("EmptyTrajectoryGenerator",
                                          {"TrajectoryGenerator", "Generate an empty trajectory.", nullptr,
                                           kTrajectoryGenerators, kEmptyTrajectoryBitmap}),
    OwnRow<CGetAverageCurvatureImpl>("GetAverageCurvatue",
                                     {"Curvature3D", "Compute the the average curvature of the input trajectory.",
                                      nullptr, kFluidity, kCurvatureBitmap}),
    OwnRow<CGetKinematicalFeaturesImpl>(
        "GetKinematicalFeatures",
        {"TrajectoryKinematics", "Compute kinematical features (e.g., velocity, acceleration) on the input trajectory.",
         nullptr, kKinematics, gesture::kVelocityBitmap}),
    OwnRow<CGetTrajectoryFeaturesImpl>(
        "GetTrajectoryFeatures",
        {"TrajectoryBasicFeatures",
         "Retrive and return features (e.g., length, directness index) of the input trajectory.", nullptr,
         kDirectness, gesture::kLengthBitmap}),
    OwnRow<CGetTrajectoryPropertiesImpl>(
        "GetTrajectoryProperties",
        {"TrajectoryGetProperties",
         "Retrive and return the properties (e.g., label, sampling rate, number of points) of the input trajectory.",
         nullptr, kTrajectoryOperations, kGetPropertiesBitmap}),
    OwnRow<CSetTrajectoryPropertiesImpl>(
        "SetTrajectoryProperties",
        {"TrajectorySetProperties", "Modifie the properties (label, sampling rate, etc.) of the input trajectory.",
         nullptr, kTrajectoryOperations, kSetPropertiesBitmap}),
    OwnRow<CBlobEllipseImpl>(
        "BlobEllipse",
        {"BlobEllipse",
         "Generate an elliptical approximation of a blob. From such ellipse it is possible to obtain an estimate of "
         "parameters such as blob orientation and contraction/expansion. ",
         nullptr, "ImageAndVideo.Tracking.Blob", kBlobEllipseBitmap},
        {"Approssimazione ellittica di un blob",
         "Questo blocco genera un'approssimazione ellittica di un blob. Da tale approssimazione ellittica \u00e8 "
         "possible estrarre informazioni quali, ad esempio, l'orientazione e la contrazione/espansione del blob.",
         nullptr, "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", kBlobEllipseBitmap}),
    OwnRow<CEllipsoidSphericityImpl>(
        "EllipsoidSphericity",
        {"EllipsoidSphericity3D",
         "Compute an approximation of the sphericity of the input ellipsoid. It uses Thomsen's formula for computing "
         "an approximation of the surface area of the input ellipsoid.",
         nullptr, "ExpressivityAnalysis.ContractionExpansion", kSphericityBitmap}),
    Row<CSymmetryIndex>("symmetryindex", {"SymmetryBlob2D", "Compute the symmetry index of a given blob.", nullptr,
                                          kSymmetry, kBlobSymmetryBitmap}),
    Row<CTriangleSymmetryIndex>(
        "trianglesymmetryindex",
        {"SymmetryTriangle3D",
         "Compute the symmetry index of a given triangle. You have to provide the triangle vertices as input (upper "
         "vertex, left vertex, right vertex). The output varies between 0 (perfect symmetry) and 1 (total "
         "asymmetry).",
         nullptr, kSymmetry, kTriangleSymmetryBitmap}),
    Row<CSmoothnessIndex>("smoothnessindex", {"Smoothness", "Compute the smoothness index of an input TimeSeries.",
                                              kSmoothnessNotes, kFluidity, kSmoothnessBitmap}),
    OwnRow<CContractionIndexImpl>(
        "ContractionIndex",
        {"Contraction2D", "Compute the Contraction Index (CI) of a blob.", nullptr,
         "ExpressivityAnalysis.ContractionExpansion", kContractionIndexBitmap},
        {"Indice di Contrazione", "Questo blocco calcola l'Indice di Contrazione (CI) di un blob.", nullptr,
         "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", kContractionIndexBitmap}),
    OwnRow<CQuantityOfMotion>(
        "quantity_of_motion",
        {"InternalMotion",
         "Calculate internal Quantity of Motion (QoM, or Motion Index MI). The measuring reguards internal "
         "modifications of the silhouette. The algortihm needs both image and blob input.ERROR AND WARNING "
         "MESSAGE.\n- During initialization phase:\n- Matrix and image must be the same dimension: if the dimension "
         "of the matrix of weight and the dimension of the image are different.\n- Block Internal QOM : The mask or "
         "the anchor size are invalid: if the dimensions of median filter are not odd.\n- During execution "
         "phase:\n- Ipp library info: ippiv81.lib 5.2 5.2.108.410- Ipp Error description : Invalid mask size.",
         nullptr, "ExpressivityAnalysis.Activity", kQuantityOfMotionBitmap}),
    OwnRow<CPixelWeightQOM>(
        "pixel_weight_quantity_of_motion",
        {"WeightedMotion",
         "Calculate Quantity of Motion (QoM, or Motion Index MI). The block can weight pixels according to parameter "
         "weight.\n--- ERROR AND WARNING ---\n- During Initilalization phase.\n- Matrix and image must be the same "
         "dimension: if the dimension of the matrix of weight jand the dimension of the image are different.\n- "
         "Block Internal QOM : The mask or the anchor size are invalid: if the dimensions of median filter are not "
         "odd.\n- During execution phase:\n- Ipp library info: ippiv81.lib 5.2 5.2.108.410- Ipp Error description "
         ": Invalid mask size.",
         nullptr, "ExpressivityAnalysis.Activity", kPixelWeightMotionBitmap}),
    OwnRow<C3DSkeletonManipulator>("SkeletonManipulator3D",
                                   {"SkeletonManipulator-3D", "This block manipulates a 3D skeleton ", nullptr,
                                    "Geometric.Operations.3D", kSkeletonManipulatorBitmap}),
    OwnRow<CHitCellDetectorImpl>("HitCellDetector",
                                 {"HitCellDetector",
                                  "computes the cells occupied (hit) by the current input points given a model in "
                                  "which a 2D space is divided in cells.",
                                  nullptr, kGeneralSpace, kHitCellBitmap}),
    OwnRow<CHitRegionDetectorImpl>(
        "HitRegionDetector",
        {"HitRegionDetector",
         "Given a model in which a 2D space is divided in cells, this block computes which regions (groups of cells) "
         "are occupied (hit) by the silhouette of a blob provided as input. Regions are defined through a mask "
         "provided as parameter. Cells correspond to pixels in the image from which the blob silhouette is "
         "extracted.",
         nullptr, kGeneralSpace, kHitRegionBitmap}),
    OwnRow<CGestureSegmenter>("GestureSegmenter",
                              {"GestureSegmenter", "Segement a sequence of movements in different gestures.", nullptr,
                               "ExpressivityAnalysis.StreamToDiscreteMovements", kGestureSegmenterBitmap}),
    OwnRow<CExtractContoursImpl>(
        "ExtractContours",
        {"Contours",
         "Extract the contours of the blobs detected in the input image. Return the (x,y) coordinates of all the "
         "points in the extracted contours.",
         nullptr, "ImageAndVideo.Tracking.Blob", kExtractContoursBitmap},
        {"Estrazione del contorno",
         "Questo blocco estrae i contorni esterno dei blob individuati nell'immagine in input. Il blocco "
         "restituisce le coordinate (x,y) di ogni punto nei contorno estratti.",
         nullptr, "Analisi del gesto.Analisi del movimento.Contorni", kExtractContoursBitmap}),
    OwnRow<CConvexHullImpl>("ConvexHull", {"ConvexHull", "Compute the convex hull of the input contour. ", nullptr,
                                           "ImageAndVideo.Tracking.Blob", kConvexHullBitmap}),
    OwnRow<CFilterContour>("filter_contour", {"FilterContour", "filters input contour using Gaussian filter.",
                                              nullptr, "DataStructures.List", kFilterContourBitmap}),
    OwnRow<CCurvature>("contourstolist",
                       {"CurvatureFunction", "evaluates the curvature function (kappa function) of a given 2Dcontour.",
                        kCurvatureNotes, "DataStructures.List", kCurvatureFunctionBitmap}),
    OwnRow<CBodyPartsFromCurvature>(
        "body_parts_from_curvature",
        {"BodyPartsFromCurvature",
         "This block implements a method for detecting human body parts from a 2D image silhouette using curvature "
         "analysis. ",
         kBodyPartsNotes, "DataStructures.List", kBodyPartsBitmap}),
    OwnRow<C3DSymmetryIndex>("SymmetryIndex-3D", {"SymmetrySkeleton3D", "Calculate the symmetry of a 3D labelled set.",
                                                  nullptr, kSymmetry, kSymmetry3DBitmap}),
    Row<CPointsDensityIndex>("PointsDensity3D",
                             {"PointsDensity3D",
                              "Compute the Density Index of a given labelled set of geometric 3D points.", nullptr,
                              "ExpressivityAnalysis.ContractionExpansion;Geometric.Operations.3D",
                              kPointsDensityBitmap}),
    Row<CKineticEnergyIndex>("KineticEnergyIndex",
                             {"KineticEnergy",
                              "Compute Kinetic Energy Index of a given labelled set of geometric 3D points.", nullptr,
                              "ExpressivityAnalysis.Activity", kKineticEnergyBitmap}),
    Row<CImpulsivity>("Impulsivity", {"Impulsivity", "Detect impulses in the motion feature provided as input.",
                                      nullptr, "ExpressivityAnalysis.Impulsivity", kImpulsivityBitmap}),
    OwnRow<CMotionDurationImpl>(
        "MotionDuration",
        {"SteadyStateLength",
         "computes the time duration of pause and motion phases starting from a segmentation signal provided as "
         "input.",
         nullptr, "Math.Scalar", kMotionDurationBitmap},
        {"Durata del movimento",
         "Questo blocco calcola la durata temporale delle fasi di pausa e di movimento a partire da un segnale di "
         "segmentazione fornito in input.",
         nullptr, "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", kMotionDurationBitmap}),
    OwnRow<CPositionDependingPotentialsBlock>(
        "PositionDependingPotentials",
        {"PositionDependingPotentials",
         "Given a model in which a 2D space is divided in cells, this block computes a 2D potential function "
         "depending on the indexes (h, k) of the cells received as input. The kind of potential function can be "
         "provided as parameter. ",
         nullptr, kGeneralSpace, kPositionPotentialsBitmap},
        {"Potenziali dipendenti dalla posizione",
         "Dato un spazio bidimensionale suddiviso in celle, questo blocco calcola una funzione potenziale "
         "bidimensionale dipendente dagli indici (h, k) delle celle ricevute in input. Il tipo di funzione "
         "potenziale può essere scelto come parametro.",
         nullptr, "Analisi del gesto.Analisi dello spazio", kPositionPotentialsBitmap}),
};

// ---- Datatypes --------------------------------------------------------------------------

constexpr const char* kBase = "base";
// What every datatype of the module names (the module registers both
// records with its other metadata).
constexpr const char* kDatatypeCompany = kModuleCompany;
constexpr const char* kDatatypeLicence = kModuleLicence;

using interface_pair = datatype_class_registrant::interface_pair;

struct DatatypeTexts {
    const char* name;
    const char* italianName;
    const char* description;
    const char* italianDescription;
};

// A datatype in English and Italian with its interfaces, in their order.
datatype_class_registrant DatatypeRow(const char* id, const DatatypeTexts& texts,
                                      const std::vector<interface_pair>& interfaces,
                                      datatype_class_registrant::factory_function factory,
                                      datatype_class_registrant::init_info_factory_function initInfoFactory)
{
    datatype_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(texts.name).description(texts.description);
    registrant.add_language(kItalian).name(texts.italianName).description(texts.italianDescription);
    for (const interface_pair& pair : interfaces)
        registrant.add_interface(pair);
    registrant.companies().add(kDatatypeCompany);
    registrant.licences().add(kDatatypeLicence);
    registrant.factory(std::move(factory));
    return std::move(registrant.init_info_factory(std::move(initInfoFactory)));
}

constexpr const char* kTrajectories2D =
    "This datatype stores 2D trajectories and provides information about them (e.g., kinematical features, "
    "expressive features).";
constexpr const char* kTrajectories2DItalian =
    "Questo datatype memorizza traiettorie 2D e fornisce informazioni sulle stesse (ad esempio, misure cinematiche, "
    "carattistiche espressive).";
constexpr const char* kTrajectories3D =
    "This datatype stores 3D trajectories and provides information about them (e.g., kinematical features, "
    "expressive features).";
constexpr const char* kTrajectories3DItalian =
    "Questo datatype memorizza traiettorie 3D e fornisce informazioni sulle stesse (ad esempio, misure cinematiche, "
    "carattistiche espressive).";

constexpr const char* kContours = "This datatype stores 2D contours and provides information about them.";
constexpr const char* kGeometricContoursItalian =
    "Questo datatype memorizza contorni 2D e fornisce informazioni sugli stessi.";
constexpr const char* kGraphicContoursItalian = "Questo datatype memorizza contorni 2D e fornisce informazioni su di essi.";

namespace gp = trajectory_interface_ids;
namespace gc = contour_interface_ids;

const std::vector<interface_pair> kGeometricContourInterfaces = {
    {kBase, geometric_interface_ids::kTransformations2D}, {gc::kCatalog, gc::kContourBase},
    {gc::kCatalog, gc::kContour2DBase},                   {gc::kCatalog, gc::kGeometricContour2DBase},
    {gc::kCatalog, gc::kContourAttributes}};
const std::vector<interface_pair> kGraphicContourInterfaces = {
    {kBase, geometric_interface_ids::kTransformations2D}, {kBase, geometric_interface_ids::kDrawing},
    {gc::kCatalog, gc::kContourBase},                     {gc::kCatalog, gc::kContour2DBase},
    {gc::kCatalog, gc::kGraphicContour2DBase},            {gc::kCatalog, gc::kContourAttributes}};
const std::vector<interface_pair> kGraphicTrajectory2DInterfaces = {
    {kBase, geometric_interface_ids::kTransformations2D}, {kBase, geometric_interface_ids::kDrawing},
    {gp::kCatalog, gp::kTrajectoryBase},                  {gp::kCatalog, gp::kTrajectory2DBase},
    {gp::kCatalog, gp::kGraphicTrajectory2DBase},         {gp::kCatalog, gp::kTrajectoryAttributes},
    {gp::kCatalog, gp::kTrajectoryFeatures}};
namespace g3 = geometric_3d_interface_ids;

const std::vector<interface_pair> kTrajectory2DInterfaces = {
    {kBase, geometric_interface_ids::kTransformations2D}, {gp::kCatalog, gp::kTrajectoryBase},
    {gp::kCatalog, gp::kTrajectory2DBase},                {gp::kCatalog, gp::kGeometricTrajectory2DBase},
    {gp::kCatalog, gp::kTrajectoryAttributes},            {gp::kCatalog, gp::kTrajectoryFeatures}};

// The 3D interfaces with the coordinate type's three in their places.
std::vector<interface_pair> Trajectory3DInterfaces(const char* geometric, const char* translate, const char* rescale)
{
    return {{kBase, shapes_3d_interface_ids::kTransformations3D}, {gp::kCatalog, gp::kTrajectoryBase},
            {gp::kCatalog, gp::kTrajectory3DBase},                {gp::kCatalog, gp::kGeometricTrajectory3DBase},
            {gp::kCatalog, gp::kTrajectoryAttributes},            {gp::kCatalog, gp::kTrajectoryFeatures},
            {kBase, geometric},                                   {kBase, g3::kConversion2D},
            {kBase, g3::kRotate},                                 {kBase, g3::kRemapAxis},
            {kBase, g3::kScale},                                  {kBase, translate},
            {kBase, rescale}};
}

datatype_class_registrant g_datatypes[] = {
    DatatypeRow("IntGeometricContour",
                {"Integer 2D Geometric Contour", "Contorno 2D geometrico intero", kContours, kGeometricContoursItalian},
                kGeometricContourInterfaces, &ImplementedBy<&CreateIntGeometricContour>,
                &ImplementedBy<&CreateIntGeometricContourInitInfo>),
    DatatypeRow("DoubleGeometricContour",
                {"Double 2D Geometric Contour", "Contorno 2D geometrico reale", kContours, kGeometricContoursItalian},
                kGeometricContourInterfaces, &ImplementedBy<&CreateDoubleGeometricContour>,
                &ImplementedBy<&CreateDoubleGeometricContourInitInfo>),
    DatatypeRow("IntGeometricTrajectory2D",
                {"Integer 2D Geometric Trajectory", "Traiettoria 2D geometrica intera", kTrajectories2D,
                 kTrajectories2DItalian},
                kTrajectory2DInterfaces, &ImplementedBy<&CreateIntGeometricTrajectory2D>,
                &ImplementedBy<&CreateIntGeometricTrajectory2DInitInfo>),
    DatatypeRow("DoubleGeometricTrajectory2D",
                {"Double 2D Geometric Trajectory", "Traiettoria 2D geometrica reale", kTrajectories2D,
                 kTrajectories2DItalian},
                kTrajectory2DInterfaces, &ImplementedBy<&CreateDoubleGeometricTrajectory2D>,
                &ImplementedBy<&CreateDoubleGeometricTrajectory2DInitInfo>),
    DatatypeRow("IntGeometricTrajectory3D",
                {"Integer 3D Geometric Trajectory", "Traiettoria 3D geometrica intera", kTrajectories3D,
                 kTrajectories3DItalian},
                Trajectory3DInterfaces(g3::kGeometric3DInt, g3::kTranslateInt, g3::kRescaleInRangeInt),
                &ImplementedBy<&CreateIntGeometricTrajectory3D>,
                &ImplementedBy<&CreateIntGeometricTrajectory3DInitInfo>),
    DatatypeRow("DoubleGeometricTrajectory3D",
                {"Double 3D Geometric Trajectory", "Traiettoria 3D geometrica reale", kTrajectories3D,
                 kTrajectories3DItalian},
                Trajectory3DInterfaces(g3::kGeometric3DDouble, g3::kTranslateDouble, g3::kRescaleInRangeDouble),
                &ImplementedBy<&CreateDoubleGeometricTrajectory3D>,
                &ImplementedBy<&CreateDoubleGeometricTrajectory3DInitInfo>),
    DatatypeRow("IntGraphicContour",
                {"Integer 2D Graphic Contour", "Contorno 2D grafico intero", kContours, kGraphicContoursItalian},
                kGraphicContourInterfaces, &ImplementedBy<&CreateIntGraphicContour>,
                &ImplementedBy<&CreateIntGraphicContourInitInfo>),
    DatatypeRow("DoubleGraphicContour",
                {"Double 2D Graphic Contour", "Contorno 2D grafico reale", kContours, kGraphicContoursItalian},
                kGraphicContourInterfaces, &ImplementedBy<&CreateDoubleGraphicContour>,
                &ImplementedBy<&CreateDoubleGraphicContourInitInfo>),
    DatatypeRow("IntGraphicTrajectory2D",
                {"Integer 2D Graphic Trajectory", "Traiettoria 2D grafica intera", kTrajectories2D,
                 kTrajectories2DItalian},
                kGraphicTrajectory2DInterfaces, &ImplementedBy<&CreateIntGraphicTrajectory2D>,
                &ImplementedBy<&CreateIntGraphicTrajectory2DInitInfo>),
    DatatypeRow("DoubleGraphicTrajectory2D",
                {"Double 2D Graphic Trajectory", "Traiettoria 2D grafica reale", kTrajectories2D,
                 kTrajectories2DItalian},
                kGraphicTrajectory2DInterfaces, &ImplementedBy<&CreateDoubleGraphicTrajectory2D>,
                &ImplementedBy<&CreateDoubleGraphicTrajectory2DInitInfo>),
};

}  // namespace

namespace {

// ---- Converters -------------------------------------------------------------------------

struct ConverterTexts {
    const char* name;
    const char* description;
    const char* italianName;
    const char* italianDescription;
};

constexpr ConverterTexts kGeometricToGraphic = {
    "Geometric To Graphic Trajectory Converter",
    "This converter converts a geometric trajectory to a graphic trajectory, i.e., a trajectory that can be "
    "displayed.By default, the output graphic trajectory will be black and will have a thickness of one pixel.",
    "Convertitore di traiettorie da geometriche a grafiche",
    "Questo convertitore opera la conversione automatica da una traiettoria geometrica ad una traiettoria grafica, "
    "ovvero una traiettoria che pu\u00f2 essere disegnata. Per impostazione predefinita la traiettoria grafica in "
    "uscita sar\u00e0 nera e avr\u00e0 lo spessore di un pixel."};
constexpr ConverterTexts kGraphicToGeometric = {
    "Graphic To Geometric Trajectory Converter",
    "This converter converts a graphic trajectory to a geometric trajectory i.e., it removes graphic information "
    "such as color and thickness.",
    "Convertitore di traiettorie da grafiche a geometriche",
    "Questo convertitore opera la conversione automatica da una traiettoria grafica ad una traiettoria geometrica, "
    "ovvero rimuove informazioni grafiche quali colore e spessore."};
constexpr ConverterTexts kToTemporalData = {
    "Trajectory To Dynamic Temporal Data Converter",
    "This converter converts a trajectory to a time series having as many channels as the number of componenets of "
    "the trajectory points and as many samples as the number of points of the trajectory.",
    "Convertitore di traiettorie in serie temporali dinamiche",
    "Questo convertitore opera la conversione automatica da una traiettoria ad una serie temporale, avente tanti "
    "canali quante sono le componenti dei punti della traiettoria e tanti campioni quanti sono i punti di cui la "
    "traiettoria \u00e8 composta."};
constexpr ConverterTexts kToLabelledSet = {
    "Trajectory To Labelled Set Converter",
    "This converter converts a trajectory to a labelled set having as many points as the number of points of the "
    "trajectory. Labels are composed by the word 'Point' and a progrssive number.",
    "Convertitore di traiettorie in insiemi con etichetta",
    "Questo convertitore opera la conversione automatica da una traiettoria ad un insieme con etichetta avente tanti "
    "punti quanti sono i punti di cui la traiettoria \u00e8 composta. Le etichette sono formate dalla parola 'Point' "
    "seguita da un numero progressivo."};

// A converter from a trajectory of the module, in English and Italian.
datatype_converter_class_registrant ConverterRow(const char* id, const ConverterTexts& texts, const char* source,
                                                 const char* destinationCatalog, const char* destination,
                                                 IObject* (*factory)(const OBJECT_CREATIONCTX*))
{
    datatype_converter_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(texts.name).description(texts.description);
    registrant.add_language(kItalian).name(texts.italianName).description(texts.italianDescription);
    registrant.companies().add(kModuleCompany);
    registrant.licences().add(kModuleLicence);
    registrant.source(kCatalogID, source).destination(destinationCatalog, destination);
    return std::move(registrant.factory(factory));
}

datatype_converter_class_registrant g_converters[] = {
    ConverterRow("IntGeometricToGraphicTrajectory2DConverter", kGeometricToGraphic, "IntGeometricTrajectory2D",
                 kCatalogID, "IntGraphicTrajectory2D",
                 &ImplementedBy<&CreateIntGeometricToGraphicTrajectory2DConverter>),
    ConverterRow("DoubleGeometricToGraphicTrajectory2DConverter", kGeometricToGraphic, "DoubleGeometricTrajectory2D",
                 kCatalogID, "DoubleGraphicTrajectory2D",
                 &ImplementedBy<&CreateDoubleGeometricToGraphicTrajectory2DConverter>),
    ConverterRow("IntGraphicToGeometricTrajectory2DConverter", kGraphicToGeometric, "IntGraphicTrajectory2D",
                 kCatalogID, "IntGeometricTrajectory2D",
                 &ImplementedBy<&CreateIntGraphicToGeometricTrajectory2DConverter>),
    ConverterRow("DoubleGraphicToGeometricTrajectory2DConverter", kGraphicToGeometric, "DoubleGraphicTrajectory2D",
                 kCatalogID, "DoubleGeometricTrajectory2D",
                 &ImplementedBy<&CreateDoubleGraphicToGeometricTrajectory2DConverter>),
    ConverterRow("DoubleGeomTraj2DToDynTempDataConverter", kToTemporalData, "DoubleGeometricTrajectory2D", kBase,
                 "dynamic_temporal_data", &ImplementedBy<&CreateDoubleGeomTraj2DToDynTempDataConverter>),
    ConverterRow("DoubleGraphicTraj2DToDynTempDataConverter", kToTemporalData, "DoubleGraphicTrajectory2D", kBase,
                 "dynamic_temporal_data", &ImplementedBy<&CreateDoubleGraphicTraj2DToDynTempDataConverter>),
    ConverterRow("DoubleGeomTraj3DToDynTempDataConverter", kToTemporalData, "DoubleGeometricTrajectory3D", kBase,
                 "dynamic_temporal_data", &ImplementedBy<&CreateDoubleGeomTraj3DToDynTempDataConverter>),
    ConverterRow("IntGeomTraj2DToLabelledSetConverter", kToLabelledSet, "IntGeometricTrajectory2D", kBase,
                 "geometric_labelled_set_2d_int", &ImplementedBy<&CreateIntGeomTraj2DToLabelledSetConverter>),
    ConverterRow("DoubleGeomTraj2DToLabelledSetConverter", kToLabelledSet, "DoubleGeometricTrajectory2D", kBase,
                 "geometric_labelled_set_2d_double", &ImplementedBy<&CreateDoubleGeomTraj2DToLabelledSetConverter>),
    ConverterRow("IntGraphicTraj2DToLabelledSetConverter", kToLabelledSet, "IntGraphicTrajectory2D", kBase,
                 "graphic_labeled_set_2d_int", &ImplementedBy<&CreateIntGraphicTraj2DToLabelledSetConverter>),
    ConverterRow("DoubleGraphicTraj2DToLabelledSetConverter", kToLabelledSet, "DoubleGraphicTrajectory2D", kBase,
                 "graphic_labeled_set_2d_double", &ImplementedBy<&CreateDoubleGraphicTraj2DToLabelledSetConverter>),
    ConverterRow("IntGeometricTraj3DToLabelledSetConverter", kToLabelledSet, "IntGeometricTrajectory3D", kBase,
                 "base_geometric_labelled_set_3d_int",
                 &ImplementedBy<&CreateIntGeometricTraj3DToLabelledSetConverter>),
    ConverterRow("DoubleGeometricTraj3DToLabelledSetConverter", kToLabelledSet, "DoubleGeometricTrajectory3D", kBase,
                 "base_geometric_labelled_set_3d_double",
                 &ImplementedBy<&CreateDoubleGeometricTraj3DToLabelledSetConverter>),
};

}  // namespace
