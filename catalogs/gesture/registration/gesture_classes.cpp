#include "catalogs/gesture/registration/gesture_classes.h"

#include "catalogs/gesture/registration/gesture_icons.h"

namespace Qev::gesture {

namespace {

// ---- Library paths ----------------------------------------------------------------------

constexpr const char* kSkeleton3D = "Geometric.Operations.3D";
constexpr const char* kSymmetry = "ExpressivityAnalysis.Symmetry";
constexpr const char* kList = "DataStructures.List";
constexpr const char* kEntropy = "ExpressivityAnalysis.Entropy";
constexpr const char* kActivity = "ExpressivityAnalysis.Activity";
constexpr const char* kContraction = "ExpressivityAnalysis.ContractionExpansion";
constexpr const char* kFluidity = "ExpressivityAnalysis.Fluidity";
constexpr const char* kKinematics = "ExpressivityAnalysis.Kinematics";
constexpr const char* kGeneralSpace = "ExpressivityAnalysis.GeneralSpace";
constexpr const char* kTrajectoryOperations = "Geometric.Operations";
constexpr const char* kTrajectoryGenerators = "Geometric.Generators";
constexpr const char* kTrajectoryConverters = "Geometric.Converters";
constexpr const char* kBlob = "ImageAndVideo.Tracking.Blob";

constexpr const char* kSpaceItalian = "Analisi del gesto.Analisi dello spazio";
constexpr const char* kOperationsItalian = "Analisi del gesto.Analisi delle traiettorie.Operazioni";
constexpr const char* kGeneratorsItalian = "Analisi del gesto.Analisi delle traiettorie.Generatori";
constexpr const char* kAnalysisItalian = "Analisi del gesto.Analisi delle traiettorie.Analisi";
constexpr const char* kMovementItalian = "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento";

// ---- People -----------------------------------------------------------------------------

using Authors = std::array<const char*, kMaxAuthors>;
constexpr Authors kTrajectories = {kTrajectoriesAuthor};
constexpr Authors kBody = {kBodyAuthor};
constexpr Authors kSpace = {kSpaceAuthor};
constexpr Authors kTimeSeries = {kTimeSeriesAuthor};
constexpr Authors kPeaks = {kBodyAuthor, kDatatypesAuthor};

// ---- Texts of several rows or too long for the table ------------------------------------

constexpr const char* kFromPointsDescription =
    "Generate a trajectory conisting of the temporal sequence of the points provided as input.";
constexpr const char* kFromPointsItalianDescription =
    "Questo blocco genera una traiettoria costituita dalla sequenza temporale dei punti forniti come input.";

constexpr const char* kWeightedMotionDescription =
    "Calculate Quantity of Motion (QoM, or Motion Index MI). The block can weight pixels according to parameter "
    "weight.\n--- ERROR AND WARNING ---\n- During Initilalization phase.\n- Matrix and image must be the same "
    "dimension: if the dimension of the matrix of weight jand the dimension of the image are different.\n- Block "
    "Internal QOM : The mask or the anchor size are invalid: if the dimensions of median filter are not odd.\n- "
    "During execution phase:\n- Ipp library info: ippiv81.lib 5.2 5.2.108.410- Ipp Error description : Invalid mask "
    "size.";
constexpr const char* kInternalMotionDescription =
    "Calculate internal Quantity of Motion (QoM, or Motion Index MI). The measuring reguards internal modifications "
    "of the silhouette. The algortihm needs both image and blob input.ERROR AND WARNING MESSAGE.\n- During "
    "initialization phase:\n- Matrix and image must be the same dimension: if the dimension of the matrix of weight "
    "and the dimension of the image are different.\n- Block Internal QOM : The mask or the anchor size are invalid: "
    "if the dimensions of median filter are not odd.\n- During execution phase:\n- Ipp library info: ippiv81.lib 5.2 "
    "5.2.108.410- Ipp Error description : Invalid mask size.";

// The notes: where the method of a block is described or used.
constexpr const char* kBodyPartsNotes =
    "The algorithm is explained in the article: Sorvel Lab Technical Report SL-TR-2008-03, \"Salient points of a "
    "silhouette from the sign changes of its contour's curvature\".";
constexpr const char* kCurvatureNotes =
    "For the definition of the curvature function follow the link: https://en.wikipedia.org/wiki/Curvature";
constexpr const char* kImpulsivityNotes =
    "The details of the algortihm can be found in: Sorvel Lab Technical Report SL-TR-2010-02, \"Impulses in motion "
    "features: a threshold on energy peaks of short duration\".";
constexpr const char* kPeriodicityNotes =
    "Details of the algorithm can be found in: W. A. Sethares, T. W. Staley, \"Periodicity transforms\", IEEE "
    "Transactions on Signal Processing 47 (1999), pp. 2953-2964.";
constexpr const char* kSampleEntropyNotes =
    "It is used in: J. S. Richman, J. R. Moorman, \"Physiological time-series analysis using approximate entropy and "
    "sample entropy\", American Journal of Physiology - Heart and Circulatory Physiology 278 (2000), "
    "pp. H2039-H2049.";
constexpr const char* kSmoothnessNotes =
    "The details of the algorithm can be found in: N. Hogan, D. Sternad, \"Sensitivity of smoothness measures to "
    "movement duration, amplitude, and arrests\", Journal of Motor Behavior 41 (2009), pp. 529-534.";
constexpr const char* kSpaceNotes =
    "It is used in: Sorvel Lab Technical Report SL-TR-2009-05, \"Maps of cells and regions for the analysis of "
    "movement in space\".";
constexpr const char* kContractionNotes =
    "Details of the algorithm can be found in: Sorvel Lab Technical Report SL-TR-2007-01, \"Contraction of a "
    "silhouette measured against its bounding rectangle\".";
constexpr const char* kInternalMotionNotes =
    "Details of the algorithm are presented in: Sorvel Lab Technical Report SL-TR-2007-04, \"Motion inside a "
    "silhouette from the differences of successive frames\".";

// ---- Italian records --------------------------------------------------------------------

constexpr BlockClassTexts kPositionPotentialsItalian = {
    "Potenziali dipendenti dalla posizione",
    "Dato un spazio bidimensionale suddiviso in celle, questo blocco calcola una funzione potenziale bidimensionale "
    "dipendente dagli indici (h, k) delle celle ricevute in input. Il tipo di funzione potenziale pu\u00f2 essere "
    "scelto come parametro.",
    kSpaceItalian, 128};
constexpr BlockClassTexts kRegionPotentialsItalian = {
    "Potenziali dipendenti da regioni",
    "Dato un spazio bidimensionale suddiviso in celle, questo blocco calcola una funzione potenziale bidimensionale "
    "dipendente dalle regioni definite in tale spazio e, in particolare, dalle regioni che sono occupate da punti o "
    "cui le celle ricevute in input appartengono. Il tipo di funzione potenziale pu\u00f2 essere scelto come "
    "parametro.",
    kSpaceItalian, 138};
constexpr BlockClassTexts kAddPointItalian = {
    "Aggiungi punto", "Questo blocco aggiunge il punto in input alla traiettoria in input.", kOperationsItalian, 206};
constexpr BlockClassTexts kEmptyTrajectoryItalian = {"Traiettoria vuota", "Questo blocco genera una traiettoria vuota.",
                                                     kGeneratorsItalian, 197};
constexpr BlockClassTexts kLabelledSetToTrajectoryItalian = {"Geom Traiettoria per punti",
                                                             kFromPointsItalianDescription, kGeneratorsItalian, 205};
constexpr BlockClassTexts kCurvatureItalian = {
    "Curvature3D", "Questo blocco calcola la curvatura media della traiettoria ricevuta in ingresso.", kAnalysisItalian,
    358};
constexpr BlockClassTexts kKinematicalFeaturesItalian = {
    "Estrai caratterstiche cinematiche",
    "Questo blocco calcola descrittori cinematici (ad esempio velocit\u00e0, accelerazione) sulla traiettoria in "
    "input.",
    kAnalysisItalian, kVelocityBitmap};
constexpr BlockClassTexts kGetPointItalian = {
    "Estrai punto",
    "Questo blocco restituisce il punto richiesto prelevandolo dalla traiettoria in input. Si noti che il punto non "
    "viene rimosso dalla traiettoria.",
    kOperationsItalian, 207};
constexpr BlockClassTexts kTrajectoryFeaturesItalian = {
    "Calcola le caratteristiche delle traiettorie",
    "Questo blocco restiutuisce le caratteristiche (ad esempio lunghezza, indice di dirittezza) della traiettoria "
    "fornita in input.",
    kAnalysisItalian, kLengthBitmap};
constexpr BlockClassTexts kGetPropertiesItalian = {
    "Visualizza le propriet\u00e0 delle traiettorie",
    "Questo blocco restiutuisce le propriet\u00e0 (ad esempio etichetta, frequenza di campionamento, numero di punti) "
    "della traiettoria fornita in input.",
    kOperationsItalian, 196};
constexpr BlockClassTexts kRemovePointItalian = {
    "Rimuovi punto",
    "Questo blocco restituisce il punto pi\u00f9 vecchio rimuovendolo dalla traiettoria in input. ",
    kOperationsItalian, 210};
constexpr BlockClassTexts kSetPropertiesItalian = {
    "Imposta propriet\u00e0",
    "Questo blocco modifica le propriet\u00e0 (etichetta, frequenza di campionamento, etc.) della traiettoria in "
    "input.",
    kOperationsItalian, 212};
constexpr BlockClassTexts kFromPointsItalian = {"Traiettoria per punti", kFromPointsItalianDescription,
                                                kGeneratorsItalian, 205};
constexpr BlockClassTexts kBlobEllipseItalian = {
    "Approssimazione ellittica di un blob",
    "Questo blocco genera un'approssimazione ellittica di un blob. Da tale approssimazione ellittica \u00e8 possible "
    "estrarre informazioni quali, ad esempio, l'orientazione e la contrazione/espansione del blob.",
    kMovementItalian, 271};
constexpr BlockClassTexts kContractionItalian = {
    "Indice di Contrazione", "Questo blocco calcola l'Indice di Contrazione (CI) di un blob.", kMovementItalian, 321};
constexpr BlockClassTexts kExtractContoursItalian = {
    "Estrazione del contorno",
    "Questo blocco estrae i contorni esterno dei blob individuati nell'immagine in input. Il blocco restituisce le "
    "coordinate (x,y) di ogni punto nei contorno estratti.",
    "Analisi del gesto.Analisi del movimento.Contorni", 274};
constexpr BlockClassTexts kMotionDurationItalian = {
    "Durata del movimento",
    "Questo blocco calcola la durata temporale delle fasi di pausa e di movimento a partire da un segnale di "
    "segmentazione fornito in input.",
    kMovementItalian, 270};
constexpr BlockClassTexts kPeaksItalian = {
    "Analisi dei picchi",
    "Questo blocco calcola il numero di picchi di un gesto e il numero di picchi che precedono quello principale.",
    "Analisi del gesto.Analisi di serie temporali", 334};

constexpr Maker kOwn = Maker::kModule;
constexpr Maker kShared = Maker::kShared;

// ---- The table --------------------------------------------------------------------------

constexpr ClassRecord kRecords[] = {
    // Body and movement: skeletons and contours.
    {"SkeletonManipulator3D",
     {"SkeletonManipulator-3D", "This block manipulates a 3D skeleton ", kSkeleton3D, 377},
     nullptr, kOwn, kBody},
    {"SymmetryIndex-3D",
     {"SymmetrySkeleton3D", "Calculate the symmetry of a 3D labelled set.", kSymmetry, 376},
     nullptr, kOwn, kBody},
    {"body_parts_from_curvature",
     {"BodyPartsFromCurvature",
      "This block implements a method for detecting human body parts from a 2D image silhouette using curvature "
      "analysis. ",
      kList, 373, nullptr, kBodyPartsNotes},
     nullptr, kOwn, kBody},
    {"coarsegraining",
     {"CoarseGraining", "Perform a coarse graining on a Time Series.", kEntropy, 381},
     nullptr, kShared, kTimeSeries},
    {"contourstolist",
     {"CurvatureFunction", "evaluates the curvature function (kappa function) of a given 2Dcontour.", kList, 372,
      nullptr, kCurvatureNotes},
     nullptr, kOwn, kBody},
    {"filter_contour",
     {"FilterContour", "filters input contour using Gaussian filter.", kList, 371},
     nullptr, kOwn, kBody},
    // Expressivity and space.
    {"GestureSegmenter",
     {"GestureSegmenter", "Segement a sequence of movements in different gestures.",
      "ExpressivityAnalysis.StreamToDiscreteMovements", 375},
     nullptr, kOwn, kSpace},
    {"Impulsivity",
     {"Impulsivity", "Detect impulses in the motion feature provided as input.", "ExpressivityAnalysis.Impulsivity",
      363, nullptr, kImpulsivityNotes},
     nullptr, kShared, kSpace},
    {"KineticEnergyIndex",
     {"KineticEnergy", "Compute Kinetic Energy Index of a given labelled set of geometric 3D points.", kActivity, 364},
     nullptr, kShared, kSpace},
    {"PeriodicityIndex",
     {"Periodicity", "Compute the Periodicity Index of the input timeseries.", "ExpressivityAnalysis.Rhythm", 365,
      nullptr, kPeriodicityNotes},
     nullptr, kShared, kSpace},
    {"PointsDensity3D",
     {"PointsDensity3D", "Compute the Density Index of a given labelled set of geometric 3D points.",
      "ExpressivityAnalysis.ContractionExpansion;Geometric.Operations.3D", 382},
     nullptr, kShared, kSpace},
    {"rarityindex",
     {"Rarity", "Compute the rarity index of input data.", kEntropy, 366},
     nullptr, kShared, kSpace},
    {"sampleentropy",
     {"SampleEntropy", "Compute the Sample Entropy of the input time series.", kEntropy, 367, nullptr,
      kSampleEntropyNotes},
     nullptr, kShared, kSpace},
    {"smoothnessindex",
     {"Smoothness", "Compute the smoothness index of an input TimeSeries.", kFluidity, 368, nullptr, kSmoothnessNotes},
     nullptr, kShared, kSpace},
    {"symmetryindex",
     {"SymmetryBlob2D", "Compute the symmetry index of a given blob.", kSymmetry, 369},
     nullptr, kShared, kSpace},
    {"trianglesymmetryindex",
     {"SymmetryTriangle3D",
      "Compute the symmetry index of a given triangle. You have to provide the triangle vertices as input (upper "
      "vertex, left vertex, right vertex). The output varies between 0 (perfect symmetry) and 1 (total asymmetry).",
      kSymmetry, 370},
     nullptr, kShared, kSpace},
    {"HitCellDetector",
     {"HitCellDetector",
      "computes the cells occupied (hit) by the current input points given a model in which a 2D space is divided in "
      "cells.",
      kGeneralSpace, 139, nullptr, kSpaceNotes},
     nullptr, kOwn, kSpace},
    {"HitRegionDetector",
     {"HitRegionDetector",
      "Given a model in which a 2D space is divided in cells, this block computes which regions (groups of cells) are "
      "occupied (hit) by the silhouette of a blob provided as input. Regions are defined through a mask provided as "
      "parameter. Cells correspond to pixels in the image from which the blob silhouette is extracted.",
      kGeneralSpace, 169, nullptr, kSpaceNotes},
     nullptr, kOwn, kSpace},
    {"PositionDependingPotentials",
     {"PositionDependingPotentials",
      "Given a model in which a 2D space is divided in cells, this block computes a 2D potential function depending "
      "on the indexes (h, k) of the cells received as input. The kind of potential function can be provided as "
      "parameter. ",
      kGeneralSpace, 128, nullptr, kSpaceNotes},
     &kPositionPotentialsItalian, kOwn, kSpace},
    {"RegionDependingPotentials",
     {"RegionDependingPotentials",
      "Given a model in which a 2D space is divided in cells, this block computes a 2D potential function depending "
      "on regions defined in such a space and, in particular, on the regions that are occupied by points or to which "
      "the cells received as input belong. The kind of potential function can be provided as parameter.",
      kGeneralSpace, 138, nullptr, kSpaceNotes},
     &kRegionPotentialsItalian, kOwn, kSpace},
    // Trajectories.
    {"AddPoint",
     {"TrajectoryAddPoint", "Append the input point to the input trajectory.", kTrajectoryOperations, 206},
     &kAddPointItalian, kOwn, kTrajectories},
    {"EmptyTrajectoryGenerator",
     {"TrajectoryGenerator", "Generate an empty trajectory.", kTrajectoryGenerators, 197},
     &kEmptyTrajectoryItalian, kOwn, kTrajectories},
    {"GeometricTrajectoryFromPoints",
     {"LabelledSetToTrajectory", kFromPointsDescription, kTrajectoryConverters, 380},
     &kLabelledSetToTrajectoryItalian, kOwn, kTrajectories},
    {"GetAverageCurvatue",
     {"Curvature3D", "Compute the the average curvature of the input trajectory.", kFluidity, 358},
     &kCurvatureItalian, kOwn, kTrajectories},
    {"GetKinematicalFeatures",
     {"TrajectoryKinematics", "Compute kinematical features (e.g., velocity, acceleration) on the input trajectory.",
      kKinematics, kVelocityBitmap},
     &kKinematicalFeaturesItalian, kOwn, kTrajectories},
    {"GetPoint",
     {"TrajectoryGetPoint",
      "Retrieve the required point from the input trajectory. Note that the point is not removed from the "
      "trajectory.",
      kTrajectoryOperations, 207},
     &kGetPointItalian, kOwn, kTrajectories},
    {"GetTrajectoryFeatures",
     {"TrajectoryBasicFeatures", "Retrive and return features (e.g., length, directness index) of the input trajectory.",
      "ExpressivityAnalysis.Directness", kLengthBitmap},
     &kTrajectoryFeaturesItalian, kOwn, kTrajectories},
    {"GetTrajectoryProperties",
     {"TrajectoryGetProperties",
      "Retrive and return the properties (e.g., label, sampling rate, number of points) of the input trajectory.",
      kTrajectoryOperations, 196},
     &kGetPropertiesItalian, kOwn, kTrajectories},
    {"RemovePoint",
     {"TrajectoryRemovePoint", "Retrieve the oldest point from the input trajectory and removes it.",
      kTrajectoryOperations, 210},
     &kRemovePointItalian, kOwn, kTrajectories},
    {"SetTrajectoryProperties",
     {"TrajectorySetProperties", "Modifie the properties (label, sampling rate, etc.) of the input trajectory.",
      kTrajectoryOperations, 212},
     &kSetPropertiesItalian, kOwn, kTrajectories},
    {"TrajectoryFeatures-2D",
     {"Kinematics2D", "Calculate different features of a 2D timeseries.", kKinematics, 378},
     nullptr, kOwn, kTrajectories},
    {"TrajectoryFeatures-3D",
     {"Kinematics3D", "Calculate different features of a 3D timeseries.",
      "ExpressivityAnalysis.Fluidity;ExpressivityAnalysis.Kinematics", 379},
     nullptr, kOwn, kTrajectories},
    {"1DemptyTrajectoryFeatures",
     {"Kinematics1D", "Calculate features of a one dimensional timeseries.", "Operations", 374},
     nullptr, kOwn, kTrajectories},
    {"TrajectoryFromPoints",
     {"PointstoTrajectory", kFromPointsDescription, kTrajectoryConverters, 205},
     &kFromPointsItalian, kOwn, kTrajectories},
    // Body and movement: blobs, silhouettes and peaks.
    {"BlobEllipse",
     {"BlobEllipse",
      "Generate an elliptical approximation of a blob. From such ellipse it is possible to obtain an estimate of "
      "parameters such as blob orientation and contraction/expansion. ",
      kBlob, 271},
     &kBlobEllipseItalian, kOwn, kBody},
    {"ContractionIndex",
     {"Contraction2D", "Compute the Contraction Index (CI) of a blob.", kContraction, 321, nullptr, kContractionNotes},
     &kContractionItalian, kOwn, kBody},
    {"ConvexHull",
     {"ConvexHull", "Compute the convex hull of the input contour. ", kBlob, 335},
     nullptr, kOwn, kBody},
    {"EllipsoidSphericity",
     {"EllipsoidSphericity3D",
      "Compute an approximation of the sphericity of the input ellipsoid. It uses Thomsen's formula for computing an "
      "approximation of the surface area of the input ellipsoid.",
      kContraction, 359},
     nullptr, kOwn, kBody},
    {"ExtractContours",
     {"Contours",
      "Extract the contours of the blobs detected in the input image. Return the (x,y) coordinates of all the points "
      "in the extracted contours.",
      kBlob, 274},
     &kExtractContoursItalian, kOwn, kBody},
    {"MotionDuration",
     {"SteadyStateLength",
      "computes the time duration of pause and motion phases starting from a segmentation signal provided as input.",
      "Math.Scalar", 270},
     &kMotionDurationItalian, kOwn, kBody},
    {"pixel_weight_quantity_of_motion",
     {"WeightedMotion", kWeightedMotionDescription, kActivity, 332},
     nullptr, kOwn, kBody},
    {"quantity_of_motion",
     {"InternalMotion", kInternalMotionDescription, kActivity, 331, nullptr, kInternalMotionNotes},
     nullptr, kOwn, kBody},
    {"PeaksAnalysis",
     {"PeaksAnalysis", "Compute the number of peaks of a gesture and the number of peaks preceding the main one.",
      "ExpressivityAnalysis.Impulsivity;TimeSeries.Analysis", 334},
     &kPeaksItalian, kOwn, kPeaks},
};
static_assert(std::size(kRecords) == kClassCount);

}  // namespace

std::span<const ClassRecord, kClassCount> ClassRecords() { return kRecords; }

block_class_registrant MakeClassRegistrant(const ClassRecord& record, block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(record.id);
    FillBlockClassTexts(registrant.add_language(kEnglish), record.english);
    if (record.italian)
        FillBlockClassTexts(registrant.add_language(kItalian), *record.italian);
    for (const char* author : record.authors)
        if (author)
            registrant.authors().add(author);
    const bool own = record.maker == Maker::kModule;
    registrant.companies().add(own ? kModuleCompany : kSharedCompany);
    registrant.licences().add(own ? kModuleLicence : kSharedLicence);
    return std::move(registrant.factory(std::move(factory)));
}

}  // namespace Qev::gesture
