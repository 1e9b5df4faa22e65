// The registration of the module QevGestureProcessing as the kernel meets it:
// its signatures in English, Italian and a third language against the tables
// of its 43 block classes, 10 datatypes, 13 converters, company, licence and
// people; its bitmaps; and, in the kernel of this program, catalog "QevGP"
// written to its description cache and read back from it with every bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"

namespace gesture_registration_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kModuleID = "QevGP_A5C01FDA-6A02-4e92-8B35-8F68377356D8";

std::string Text(const char* text) { return text ? text : "<null>"; }

// A copy of the module that no process of the test has loaded: the one that
// the kernel of this program loaded has handed its texts to the kernel. Each
// check loads it in a process of its own, asked first in the language of the
// check.
const char* FreshModule()
{
    static const tqc::testing::TestFolder folder;
    static const std::string copy = Qev::testing::FreshModuleCopy(folder, QEV_GESTURE_MODULE);
    return copy.c_str();
}

// ---- The block classes ------------------------------------------------------------------

struct BlockRow {
    const char* id;
    const char* name;
    const char* library;
    std::int32_t bitmap;
    const char* description;
};

// In declaration order.
const std::vector<BlockRow>& BlockRows()
{
    static const std::vector<BlockRow> rows = {
        {"SkeletonManipulator3D", "SkeletonManipulator-3D", "Geometric.Operations.3D", 377, "This block manipulates a 3D skeleton "},
        {"SymmetryIndex-3D", "SymmetrySkeleton3D", "ExpressivityAnalysis.Symmetry", 376, "Calculate the symmetry of a 3D labelled set."},
        {"body_parts_from_curvature", "BodyPartsFromCurvature", "DataStructures.List", 373, "This block implements a method for detecting human body parts from a 2D image silhouette using curvature analysis. "},
        {"coarsegraining", "CoarseGraining", "ExpressivityAnalysis.Entropy", 381, "Perform a coarse graining on a Time Series."},
        {"contourstolist", "CurvatureFunction", "DataStructures.List", 372, "evaluates the curvature function (kappa function) of a given 2Dcontour."},
        {"filter_contour", "FilterContour", "DataStructures.List", 371, "filters input contour using Gaussian filter."},
        {"GestureSegmenter", "GestureSegmenter", "ExpressivityAnalysis.StreamToDiscreteMovements", 375, "Segement a sequence of movements in different gestures."},
        {"Impulsivity", "Impulsivity", "ExpressivityAnalysis.Impulsivity", 363, "Detect impulses in the motion feature provided as input."},
        {"KineticEnergyIndex", "KineticEnergy", "ExpressivityAnalysis.Activity", 364, "Compute Kinetic Energy Index of a given labelled set of geometric 3D points."},
        {"PeriodicityIndex", "Periodicity", "ExpressivityAnalysis.Rhythm", 365, "Compute the Periodicity Index of the input timeseries."},
        {"PointsDensity3D", "PointsDensity3D", "ExpressivityAnalysis.ContractionExpansion;Geometric.Operations.3D", 382, "Compute the Density Index of a given labelled set of geometric 3D points."},
        {"rarityindex", "Rarity", "ExpressivityAnalysis.Entropy", 366, "Compute the rarity index of input data."},
        {"sampleentropy", "SampleEntropy", "ExpressivityAnalysis.Entropy", 367, "Compute the Sample Entropy of the input time series."},
        {"smoothnessindex", "Smoothness", "ExpressivityAnalysis.Fluidity", 368, "Compute the smoothness index of an input TimeSeries."},
        {"symmetryindex", "SymmetryBlob2D", "ExpressivityAnalysis.Symmetry", 369, "Compute the symmetry index of a given blob."},
        {"trianglesymmetryindex", "SymmetryTriangle3D", "ExpressivityAnalysis.Symmetry", 370, "Compute the symmetry index of a given triangle. You have to provide the triangle vertices as input (upper vertex, left vertex, right vertex). The output varies between 0 (perfect symmetry) and 1 (total asymmetry)."},
        {"HitCellDetector", "HitCellDetector", "ExpressivityAnalysis.GeneralSpace", 139, "computes the cells occupied (hit) by the current input points given a model in which a 2D space is divided in cells."},
        {"HitRegionDetector", "HitRegionDetector", "ExpressivityAnalysis.GeneralSpace", 169, "Given a model in which a 2D space is divided in cells, this block computes which regions (groups of cells) are occupied (hit) by the silhouette of a blob provided as input. Regions are defined through a mask provided as parameter. Cells correspond to pixels in the image from which the blob silhouette is extracted."},
        {"PositionDependingPotentials", "PositionDependingPotentials", "ExpressivityAnalysis.GeneralSpace", 128, "Given a model in which a 2D space is divided in cells, this block computes a 2D potential function depending on the indexes (h, k) of the cells received as input. The kind of potential function can be provided as parameter. "},
        {"RegionDependingPotentials", "RegionDependingPotentials", "ExpressivityAnalysis.GeneralSpace", 138, "Given a model in which a 2D space is divided in cells, this block computes a 2D potential function depending on regions defined in such a space and, in particular, on the regions that are occupied by points or to which the cells received as input belong. The kind of potential function can be provided as parameter."},
        {"AddPoint", "TrajectoryAddPoint", "Geometric.Operations", 206, "Append the input point to the input trajectory."},
        {"EmptyTrajectoryGenerator", "TrajectoryGenerator", "Geometric.Generators", 197, "Generate an empty trajectory."},
        {"GeometricTrajectoryFromPoints", "LabelledSetToTrajectory", "Geometric.Converters", 380, "Generate a trajectory conisting of the temporal sequence of the points provided as input."},
        {"GetAverageCurvatue", "Curvature3D", "ExpressivityAnalysis.Fluidity", 358, "Compute the the average curvature of the input trajectory."},
        {"GetKinematicalFeatures", "TrajectoryKinematics", "ExpressivityAnalysis.Kinematics", 203, "Compute kinematical features (e.g., velocity, acceleration) on the input trajectory."},
        {"GetPoint", "TrajectoryGetPoint", "Geometric.Operations", 207, "Retrieve the required point from the input trajectory. Note that the point is not removed from the trajectory."},
        {"GetTrajectoryFeatures", "TrajectoryBasicFeatures", "ExpressivityAnalysis.Directness", 209, "Retrive and return features (e.g., length, directness index) of the input trajectory."},
        {"GetTrajectoryProperties", "TrajectoryGetProperties", "Geometric.Operations", 196, "Retrive and return the properties (e.g., label, sampling rate, number of points) of the input trajectory."},
        {"RemovePoint", "TrajectoryRemovePoint", "Geometric.Operations", 210, "Retrieve the oldest point from the input trajectory and removes it."},
        {"SetTrajectoryProperties", "TrajectorySetProperties", "Geometric.Operations", 212, "Modifie the properties (label, sampling rate, etc.) of the input trajectory."},
        {"TrajectoryFeatures-2D", "Kinematics2D", "ExpressivityAnalysis.Kinematics", 378, "Calculate different features of a 2D timeseries."},
        {"TrajectoryFeatures-3D", "Kinematics3D", "ExpressivityAnalysis.Fluidity;ExpressivityAnalysis.Kinematics", 379, "Calculate different features of a 3D timeseries."},
        {"1DemptyTrajectoryFeatures", "Kinematics1D", "Operations", 374, "Calculate features of a one dimensional timeseries."},
        {"TrajectoryFromPoints", "PointstoTrajectory", "Geometric.Converters", 205, "Generate a trajectory conisting of the temporal sequence of the points provided as input."},
        {"BlobEllipse", "BlobEllipse", "ImageAndVideo.Tracking.Blob", 271, "Generate an elliptical approximation of a blob. From such ellipse it is possible to obtain an estimate of parameters such as blob orientation and contraction/expansion. "},
        {"ContractionIndex", "Contraction2D", "ExpressivityAnalysis.ContractionExpansion", 321, "Compute the Contraction Index (CI) of a blob."},
        {"ConvexHull", "ConvexHull", "ImageAndVideo.Tracking.Blob", 335, "Compute the convex hull of the input contour. "},
        {"EllipsoidSphericity", "EllipsoidSphericity3D", "ExpressivityAnalysis.ContractionExpansion", 359, "Compute an approximation of the sphericity of the input ellipsoid. It uses Thomsen's formula for computing an approximation of the surface area of the input ellipsoid."},
        {"ExtractContours", "Contours", "ImageAndVideo.Tracking.Blob", 274, "Extract the contours of the blobs detected in the input image. Return the (x,y) coordinates of all the points in the extracted contours."},
        {"MotionDuration", "SteadyStateLength", "Math.Scalar", 270, "computes the time duration of pause and motion phases starting from a segmentation signal provided as input."},
        {"pixel_weight_quantity_of_motion", "WeightedMotion", "ExpressivityAnalysis.Activity", 332, "Calculate Quantity of Motion (QoM, or Motion Index MI). The block can weight pixels according to parameter weight.\n--- ERROR AND WARNING ---\n- During Initilalization phase.\n- Matrix and image must be the same dimension: if the dimension of the matrix of weight jand the dimension of the image are different.\n- Block Internal QOM : The mask or the anchor size are invalid: if the dimensions of median filter are not odd.\n- During execution phase:\n- Ipp library info: ippiv81.lib 5.2 5.2.108.410- Ipp Error description : Invalid mask size."},
        {"quantity_of_motion", "InternalMotion", "ExpressivityAnalysis.Activity", 331, "Calculate internal Quantity of Motion (QoM, or Motion Index MI). The measuring reguards internal modifications of the silhouette. The algortihm needs both image and blob input.ERROR AND WARNING MESSAGE.\n- During initialization phase:\n- Matrix and image must be the same dimension: if the dimension of the matrix of weight and the dimension of the image are different.\n- Block Internal QOM : The mask or the anchor size are invalid: if the dimensions of median filter are not odd.\n- During execution phase:\n- Ipp library info: ippiv81.lib 5.2 5.2.108.410- Ipp Error description : Invalid mask size."},
        {"PeaksAnalysis", "PeaksAnalysis", "ExpressivityAnalysis.Impulsivity;TimeSeries.Analysis", 334, "Compute the number of peaks of a gesture and the number of peaks preceding the main one."},
    };
    return rows;
}

struct ItalianRow {
    const char* name;
    const char* library;
    std::int32_t bitmap;
    const char* description;
};

const std::map<std::string, ItalianRow>& ItalianRows()
{
    static const std::map<std::string, ItalianRow> rows = {
        {"PositionDependingPotentials", {"Potenziali dipendenti dalla posizione", "Analisi del gesto.Analisi dello spazio", 128, "Dato un spazio bidimensionale suddiviso in celle, questo blocco calcola una funzione potenziale bidimensionale dipendente dagli indici (h, k) delle celle ricevute in input. Il tipo di funzione potenziale può essere scelto come parametro."}},
        {"RegionDependingPotentials", {"Potenziali dipendenti da regioni", "Analisi del gesto.Analisi dello spazio", 138, "Dato un spazio bidimensionale suddiviso in celle, questo blocco calcola una funzione potenziale bidimensionale dipendente dalle regioni definite in tale spazio e, in particolare, dalle regioni che sono occupate da punti o cui le celle ricevute in input appartengono. Il tipo di funzione potenziale può essere scelto come parametro."}},
        {"AddPoint", {"Aggiungi punto", "Analisi del gesto.Analisi delle traiettorie.Operazioni", 206, "Questo blocco aggiunge il punto in input alla traiettoria in input."}},
        {"EmptyTrajectoryGenerator", {"Traiettoria vuota", "Analisi del gesto.Analisi delle traiettorie.Generatori", 197, "Questo blocco genera una traiettoria vuota."}},
        {"GeometricTrajectoryFromPoints", {"Geom Traiettoria per punti", "Analisi del gesto.Analisi delle traiettorie.Generatori", 205, "Questo blocco genera una traiettoria costituita dalla sequenza temporale dei punti forniti come input."}},
        {"GetAverageCurvatue", {"Curvature3D", "Analisi del gesto.Analisi delle traiettorie.Analisi", 358, "Questo blocco calcola la curvatura media della traiettoria ricevuta in ingresso."}},
        {"GetKinematicalFeatures", {"Estrai caratterstiche cinematiche", "Analisi del gesto.Analisi delle traiettorie.Analisi", 203, "Questo blocco calcola descrittori cinematici (ad esempio velocità, accelerazione) sulla traiettoria in input."}},
        {"GetPoint", {"Estrai punto", "Analisi del gesto.Analisi delle traiettorie.Operazioni", 207, "Questo blocco restituisce il punto richiesto prelevandolo dalla traiettoria in input. Si noti che il punto non viene rimosso dalla traiettoria."}},
        {"GetTrajectoryFeatures", {"Calcola le caratteristiche delle traiettorie", "Analisi del gesto.Analisi delle traiettorie.Analisi", 209, "Questo blocco restiutuisce le caratteristiche (ad esempio lunghezza, indice di dirittezza) della traiettoria fornita in input."}},
        {"GetTrajectoryProperties", {"Visualizza le proprietà delle traiettorie", "Analisi del gesto.Analisi delle traiettorie.Operazioni", 196, "Questo blocco restiutuisce le proprietà (ad esempio etichetta, frequenza di campionamento, numero di punti) della traiettoria fornita in input."}},
        {"RemovePoint", {"Rimuovi punto", "Analisi del gesto.Analisi delle traiettorie.Operazioni", 210, "Questo blocco restituisce il punto più vecchio rimuovendolo dalla traiettoria in input. "}},
        {"SetTrajectoryProperties", {"Imposta proprietà", "Analisi del gesto.Analisi delle traiettorie.Operazioni", 212, "Questo blocco modifica le proprietà (etichetta, frequenza di campionamento, etc.) della traiettoria in input."}},
        {"TrajectoryFromPoints", {"Traiettoria per punti", "Analisi del gesto.Analisi delle traiettorie.Generatori", 205, "Questo blocco genera una traiettoria costituita dalla sequenza temporale dei punti forniti come input."}},
        {"BlobEllipse", {"Approssimazione ellittica di un blob", "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", 271, "Questo blocco genera un'approssimazione ellittica di un blob. Da tale approssimazione ellittica è possible estrarre informazioni quali, ad esempio, l'orientazione e la contrazione/espansione del blob."}},
        {"ContractionIndex", {"Indice di Contrazione", "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", 321, "Questo blocco calcola l'Indice di Contrazione (CI) di un blob."}},
        {"ExtractContours", {"Estrazione del contorno", "Analisi del gesto.Analisi del movimento.Contorni", 274, "Questo blocco estrae i contorni esterno dei blob individuati nell'immagine in input. Il blocco restituisce le coordinate (x,y) di ogni punto nei contorno estratti."}},
        {"MotionDuration", {"Durata del movimento", "Analisi del gesto.Analisi del movimento.Caratteristiche del movimento", 270, "Questo blocco calcola la durata temporale delle fasi di pausa e di movimento a partire da un segnale di segmentazione fornito in input."}},
        {"PeaksAnalysis", {"Analisi dei picchi", "Analisi del gesto.Analisi di serie temporali", 334, "Questo blocco calcola il numero di picchi di un gesto e il numero di picchi che precedono quello principale."}},
    };
    return rows;
}

// How the notes of the twelve English records that have them open.
const std::map<std::string, std::string>& NoteOpenings()
{
    static const std::map<std::string, std::string> openings = {
        {"body_parts_from_curvature", "The algorithm is explained in the article: "},
        {"contourstolist", "For the definition of the curvature function follow the link: https://"},
        {"Impulsivity", "The details of the algortihm can be found in: "},
        {"PeriodicityIndex", "Details of the algorithm can be found in: "},
        {"sampleentropy", "It is used in: "},
        {"smoothnessindex", "The details of the algorithm can be found in: "},
        {"HitCellDetector", "It is used in: "},
        {"HitRegionDetector", "It is used in: "},
        {"PositionDependingPotentials", "It is used in: "},
        {"RegionDependingPotentials", "It is used in: "},
        {"ContractionIndex", "Details of the algorithm can be found in: "},
        {"quantity_of_motion", "Details of the algorithm are presented in: "},
    };
    return openings;
}

// The classes that name the company and licence of the other modules of the
// catalog; every other class names those of this module.
const std::set<std::string> kSharedClasses = {"coarsegraining",  "Impulsivity",     "KineticEnergyIndex",
                                              "PeriodicityIndex", "PointsDensity3D", "rarityindex",
                                              "sampleentropy",    "smoothnessindex", "symmetryindex",
                                              "trianglesymmetryindex"};

// Rows whose block is not part of the module yet: the module has no class of
// theirs until it is, and then the class must be the row's.
const std::set<std::string> kAwaitedBlocks = {};

TEST(GestureRegistrationTables, HoldTheCountsTheCatalogDeclares)
{
    EXPECT_EQ(BlockRows().size(), 43u);
    EXPECT_EQ(ItalianRows().size(), 18u);
    EXPECT_EQ(NoteOpenings().size(), 12u);
    int twoPaths = 0;
    std::set<std::string> lists;
    for (const BlockRow& row : BlockRows()) {
        twoPaths += std::string(row.library).find(';') != std::string::npos;
        if (std::string(row.library) == "DataStructures.List")
            lists.insert(row.id);
    }
    EXPECT_EQ(twoPaths, 3);
    EXPECT_EQ(lists, (std::set<std::string>{"body_parts_from_curvature", "contourstolist", "filter_contour"}));
}

// The class infos of the signature, by id, in their order; a test failure
// for a class that is no row, for a row's class out of order, and for a
// missing class whose block is not awaited.
std::vector<std::pair<const BlockRow*, ILibraryObjectClassInfo*>> Registered(IDllSignature& signature)
{
    std::vector<std::pair<const BlockRow*, ILibraryObjectClassInfo*>> registered;
    auto* infos = signature.GetBlockClassInfos();
    std::int32_t next = 0;
    for (const BlockRow& row : BlockRows()) {
        if (!infos->Contains(row.id)) {
            EXPECT_EQ(kAwaitedBlocks.count(row.id), 1u) << row.id << " is not registered";
            continue;
        }
        ILibraryObjectClassInfo* info = infos->GetByID(row.id);
        if (next < infos->GetCount()) {
            EXPECT_STREQ(infos->GetAt(next)->GetID(), row.id) << "declaration order at " << next;
        }
        ++next;
        registered.emplace_back(&row, info);
    }
    EXPECT_EQ(infos->GetCount(), next) << "classes that are no row of the table";
    EXPECT_EQ(next, 43);
    return registered;
}

void ExpectBlockRecord(const BlockRow& row, ILibraryObjectClassInfo& info, std::int32_t language)
{
    SCOPED_TRACE(row.id);
    const auto italian = ItalianRows().find(row.id);
    if (language == 1040 && italian != ItalianRows().end()) {
        EXPECT_STREQ(info.GetName(), italian->second.name);
        EXPECT_STREQ(info.GetDescription(), italian->second.description);
        EXPECT_STREQ(info.GetLibrary(), italian->second.library);
        EXPECT_EQ(info.GetBitmap(), italian->second.bitmap);
        EXPECT_EQ(info.GetNotes(), nullptr);
    } else {
        EXPECT_STREQ(info.GetName(), row.name);
        EXPECT_STREQ(info.GetDescription(), row.description);
        EXPECT_STREQ(info.GetLibrary(), row.library);
        EXPECT_EQ(info.GetBitmap(), row.bitmap);
        const auto opening = NoteOpenings().find(row.id);
        if (opening == NoteOpenings().end()) {
            EXPECT_EQ(info.GetNotes(), nullptr);
        } else {
            ASSERT_NE(info.GetNotes(), nullptr);
            const std::string notes = info.GetNotes();
            EXPECT_EQ(notes.rfind(opening->second, 0), 0u) << notes;
            EXPECT_GT(notes.size(), opening->second.size() + 10) << notes;
        }
    }
    EXPECT_EQ(info.GetDetails(), nullptr);
    const bool shared = kSharedClasses.count(row.id) == 1;
    EXPECT_STREQ(info.GetCompany(), shared ? "sorvel" : "Sorvel");
    EXPECT_STREQ(info.GetLicence(), shared ? "dedo_rerover" : "DirozezUvudududovOdurire");
    const STRING_ARRAY* authors = info.GetAuthors();
    ASSERT_NE(authors, nullptr);
    EXPECT_EQ(authors->count, std::string(row.id) == "PeaksAnalysis" ? 2 : 1);
    const STRING_TRIPLE_ARRAY* categories = info.GetCategories();
    EXPECT_TRUE(categories == nullptr || categories->count == 0);
}

class GestureRegistrationLanguage : public ::testing::TestWithParam<std::int32_t> {};

// Italian gives the Italian records of the 18 bilingual classes and the
// English ones of the others; any other language the English records.
TEST_P(GestureRegistrationLanguage, EveryBlockClassIsItsRowInTheLanguageOrEnglish)
{
    const std::int32_t language = GetParam();
    InOwnProcess(FreshModule(), [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        int italian = 0;
        for (const auto& [row, info] : Registered(*signature)) {
            ExpectBlockRecord(*row, *info, language);
            italian += std::string(info->GetName()) != row->name;
        }
        EXPECT_EQ(italian, language == 1040 ? 18 - 1 : 0)
            << "one Italian name, \"Curvature3D\", is the English one";
        // Ids are compared letter for letter.
        auto* infos = signature->GetBlockClassInfos();
        for (const char* id : {"GetAverageCurvatue", "1DemptyTrajectoryFeatures", "SymmetryIndex-3D",
                               "TrajectoryFeatures-2D"})
            EXPECT_TRUE(infos->Contains(id)) << id;
        for (const char* id : {"GetAverageCurvature", "getaveragecurvatue", "1DEmptyTrajectoryFeatures",
                               "SymmetryIndex3D", "TrajectoryFeatures-2d"})
            EXPECT_FALSE(infos->Contains(id)) << id;
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, GestureRegistrationLanguage, ::testing::Values(1033, 1040, 1036));

TEST(GestureRegistration, TheLabelledSetBlockShowsAnotherBitmapInItalian)
{
    for (const std::int32_t language : {1033, 1040}) {
        InOwnProcess(FreshModule(), [language](void* module) {
            IDllSignature* signature = ModuleSignature(module, language);
            ASSERT_NE(signature, nullptr);
            auto* infos = signature->GetBlockClassInfos();
            ILibraryObjectClassInfo* labelled = infos->GetByID("GeometricTrajectoryFromPoints");
            ILibraryObjectClassInfo* points = infos->GetByID("TrajectoryFromPoints");
            ASSERT_NE(labelled, nullptr);
            ASSERT_NE(points, nullptr);
            EXPECT_EQ(labelled->GetBitmap(), language == 1040 ? 205 : 380);
            EXPECT_EQ(points->GetBitmap(), 205);
            // The two share their description in each language.
            EXPECT_STREQ(labelled->GetDescription(), points->GetDescription());
            EXPECT_STRNE(labelled->GetName(), points->GetName());
        });
    }
}

// ---- Datatypes, converters and metadata -------------------------------------------------

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct DatatypeRow {
    const char* id;
    const char* name;
    const char* italianName;
    const char* description;
    const char* italianDescription;
    const Pairs* interfaces;
};

const char* const kContours = "This datatype stores 2D contours and provides information about them.";
const char* const kTrajectories2D =
    "This datatype stores 2D trajectories and provides information about them (e.g., kinematical features, "
    "expressive features).";
const char* const kTrajectories2DItalian =
    "Questo datatype memorizza traiettorie 2D e fornisce informazioni sulle stesse (ad esempio, misure cinematiche, "
    "carattistiche espressive).";
const char* const kTrajectories3D =
    "This datatype stores 3D trajectories and provides information about them (e.g., kinematical features, "
    "expressive features).";
const char* const kTrajectories3DItalian =
    "Questo datatype memorizza traiettorie 3D e fornisce informazioni sulle stesse (ad esempio, misure cinematiche, "
    "carattistiche espressive).";

const Pairs kGeometricContour = {{"base", "trasformation_2d"},
                                 {"QevGP", "ContourBase"},
                                 {"QevGP", "Contour2DBase"},
                                 {"QevGP", "GeometricContour2DBase"},
                                 {"QevGP", "ContourAttributes"}};
const Pairs kGraphicContour = {{"base", "trasformation_2d"},     {"base", "drawing"},
                               {"QevGP", "ContourBase"},         {"QevGP", "Contour2DBase"},
                               {"QevGP", "GraphicContour2DBase"}, {"QevGP", "ContourAttributes"}};
const Pairs kGeometricTrajectory2D = {{"base", "trasformation_2d"},          {"QevGP", "TrajectoryBase"},
                                      {"QevGP", "Trajectory2DBase"},         {"QevGP", "GeometricTrajectory2DBase"},
                                      {"QevGP", "TrajectoryAttributes"},     {"QevGP", "TrajectoryFeatures"}};
const Pairs kGraphicTrajectory2D = {{"base", "trasformation_2d"},        {"base", "drawing"},
                                    {"QevGP", "TrajectoryBase"},         {"QevGP", "Trajectory2DBase"},
                                    {"QevGP", "GraphicTrajectory2DBase"}, {"QevGP", "TrajectoryAttributes"},
                                    {"QevGP", "TrajectoryFeatures"}};
Pairs Trajectory3D(const std::string& kind)
{
    return {{"base", "trasformation_3D"},       {"QevGP", "TrajectoryBase"},
            {"QevGP", "Trajectory3DBase"},      {"QevGP", "GeometricTrajectory3DBase"},
            {"QevGP", "TrajectoryAttributes"},  {"QevGP", "TrajectoryFeatures"},
            {"base", "base_geometric_3d_" + kind}, {"base", "3d_conversion_2d"},
            {"base", "3d_rotate"},              {"base", "3d_reamp_axis"},
            {"base", "3d_scle"},                {"base", "3d_translate_" + kind},
            {"base", "3d_rescale_in_range_" + kind}};
}
const Pairs kIntTrajectory3D = Trajectory3D("int");
const Pairs kDoubleTrajectory3D = Trajectory3D("double");

const std::vector<DatatypeRow>& DatatypeRows()
{
    static const std::vector<DatatypeRow> rows = {
        {"IntGeometricContour", "Integer 2D Geometric Contour", "Contorno 2D geometrico intero", kContours,
         "Questo datatype memorizza contorni 2D e fornisce informazioni sugli stessi.", &kGeometricContour},
        {"DoubleGeometricContour", "Double 2D Geometric Contour", "Contorno 2D geometrico reale", kContours,
         "Questo datatype memorizza contorni 2D e fornisce informazioni sugli stessi.", &kGeometricContour},
        {"IntGeometricTrajectory2D", "Integer 2D Geometric Trajectory", "Traiettoria 2D geometrica intera",
         kTrajectories2D, kTrajectories2DItalian, &kGeometricTrajectory2D},
        {"DoubleGeometricTrajectory2D", "Double 2D Geometric Trajectory", "Traiettoria 2D geometrica reale",
         kTrajectories2D, kTrajectories2DItalian, &kGeometricTrajectory2D},
        {"IntGeometricTrajectory3D", "Integer 3D Geometric Trajectory", "Traiettoria 3D geometrica intera",
         kTrajectories3D, kTrajectories3DItalian, &kIntTrajectory3D},
        {"DoubleGeometricTrajectory3D", "Double 3D Geometric Trajectory", "Traiettoria 3D geometrica reale",
         kTrajectories3D, kTrajectories3DItalian, &kDoubleTrajectory3D},
        {"IntGraphicContour", "Integer 2D Graphic Contour", "Contorno 2D grafico intero", kContours,
         "Questo datatype memorizza contorni 2D e fornisce informazioni su di essi.", &kGraphicContour},
        {"DoubleGraphicContour", "Double 2D Graphic Contour", "Contorno 2D grafico reale", kContours,
         "Questo datatype memorizza contorni 2D e fornisce informazioni su di essi.", &kGraphicContour},
        {"IntGraphicTrajectory2D", "Integer 2D Graphic Trajectory", "Traiettoria 2D grafica intera", kTrajectories2D,
         kTrajectories2DItalian, &kGraphicTrajectory2D},
        {"DoubleGraphicTrajectory2D", "Double 2D Graphic Trajectory", "Traiettoria 2D grafica reale",
         kTrajectories2D, kTrajectories2DItalian, &kGraphicTrajectory2D},
    };
    return rows;
}

struct ConverterTexts {
    const char* name;
    const char* description;
    const char* italianName;
    const char* italianDescription;
};

const ConverterTexts kGeometricToGraphic = {
    "Geometric To Graphic Trajectory Converter",
    "This converter converts a geometric trajectory to a graphic trajectory, i.e., a trajectory that can be "
    "displayed.By default, the output graphic trajectory will be black and will have a thickness of one pixel.",
    "Convertitore di traiettorie da geometriche a grafiche",
    "Questo convertitore opera la conversione automatica da una traiettoria geometrica ad una traiettoria grafica, "
    "ovvero una traiettoria che può essere disegnata. Per impostazione predefinita la traiettoria grafica in uscita "
    "sarà nera e avrà lo spessore di un pixel."};
const ConverterTexts kGraphicToGeometric = {
    "Graphic To Geometric Trajectory Converter",
    "This converter converts a graphic trajectory to a geometric trajectory i.e., it removes graphic information "
    "such as color and thickness.",
    "Convertitore di traiettorie da grafiche a geometriche",
    "Questo convertitore opera la conversione automatica da una traiettoria grafica ad una traiettoria geometrica, "
    "ovvero rimuove informazioni grafiche quali colore e spessore."};
const ConverterTexts kToTemporalData = {
    "Trajectory To Dynamic Temporal Data Converter",
    "This converter converts a trajectory to a time series having as many channels as the number of componenets of "
    "the trajectory points and as many samples as the number of points of the trajectory.",
    "Convertitore di traiettorie in serie temporali dinamiche",
    "Questo convertitore opera la conversione automatica da una traiettoria ad una serie temporale, avente tanti "
    "canali quante sono le componenti dei punti della traiettoria e tanti campioni quanti sono i punti di cui la "
    "traiettoria è composta."};
const ConverterTexts kToLabelledSet = {
    "Trajectory To Labelled Set Converter",
    "This converter converts a trajectory to a labelled set having as many points as the number of points of the "
    "trajectory. Labels are composed by the word 'Point' and a progrssive number.",
    "Convertitore di traiettorie in insiemi con etichetta",
    "Questo convertitore opera la conversione automatica da una traiettoria ad un insieme con etichetta avente tanti "
    "punti quanti sono i punti di cui la traiettoria è composta. Le etichette sono formate dalla parola 'Point' "
    "seguita da un numero progressivo."};

struct ConverterRow {
    const char* id;
    const char* source;
    const char* destinationCatalog;
    const char* destination;
    const ConverterTexts* texts;
};

const std::vector<ConverterRow>& ConverterRows()
{
    static const std::vector<ConverterRow> rows = {
        {"IntGeometricToGraphicTrajectory2DConverter", "IntGeometricTrajectory2D", "QevGP", "IntGraphicTrajectory2D",
         &kGeometricToGraphic},
        {"DoubleGeometricToGraphicTrajectory2DConverter", "DoubleGeometricTrajectory2D", "QevGP",
         "DoubleGraphicTrajectory2D", &kGeometricToGraphic},
        {"IntGraphicToGeometricTrajectory2DConverter", "IntGraphicTrajectory2D", "QevGP", "IntGeometricTrajectory2D",
         &kGraphicToGeometric},
        {"DoubleGraphicToGeometricTrajectory2DConverter", "DoubleGraphicTrajectory2D", "QevGP",
         "DoubleGeometricTrajectory2D", &kGraphicToGeometric},
        {"DoubleGeomTraj2DToDynTempDataConverter", "DoubleGeometricTrajectory2D", "base", "dynamic_temporal_data",
         &kToTemporalData},
        {"DoubleGraphicTraj2DToDynTempDataConverter", "DoubleGraphicTrajectory2D", "base", "dynamic_temporal_data",
         &kToTemporalData},
        {"DoubleGeomTraj3DToDynTempDataConverter", "DoubleGeometricTrajectory3D", "base", "dynamic_temporal_data",
         &kToTemporalData},
        {"IntGeomTraj2DToLabelledSetConverter", "IntGeometricTrajectory2D", "base", "geometric_labelled_set_2d_int",
         &kToLabelledSet},
        {"DoubleGeomTraj2DToLabelledSetConverter", "DoubleGeometricTrajectory2D", "base",
         "geometric_labelled_set_2d_double", &kToLabelledSet},
        {"IntGraphicTraj2DToLabelledSetConverter", "IntGraphicTrajectory2D", "base", "graphic_labeled_set_2d_int",
         &kToLabelledSet},
        {"DoubleGraphicTraj2DToLabelledSetConverter", "DoubleGraphicTrajectory2D", "base",
         "graphic_labeled_set_2d_double", &kToLabelledSet},
        {"IntGeometricTraj3DToLabelledSetConverter", "IntGeometricTrajectory3D", "base",
         "base_geometric_labelled_set_3d_int", &kToLabelledSet},
        {"DoubleGeometricTraj3DToLabelledSetConverter", "DoubleGeometricTrajectory3D", "base",
         "base_geometric_labelled_set_3d_double", &kToLabelledSet},
    };
    return rows;
}

void ExpectOwnSignedRecord(const ISignedObjectClassInfo& info, bool datatype = false)
{
    // A datatype without picture of its own shows one drawn for it.
    if (datatype)
        EXPECT_GE(info.GetBitmap(), static_cast<std::int32_t>(kFirstClassBitmapID));
    else
        EXPECT_EQ(info.GetBitmap(), 0);
    EXPECT_EQ(info.GetDetails(), nullptr);
    EXPECT_EQ(info.GetNotes(), nullptr);
    EXPECT_STREQ(info.GetCompany(), "Sorvel");
    EXPECT_STREQ(info.GetLicence(), "DirozezUvudududovOdurire");
    ASSERT_NE(info.GetAuthors(), nullptr);
    EXPECT_EQ(info.GetAuthors()->count, 1);
}

TEST_P(GestureRegistrationLanguage, TheDatatypesWithTheirInterfacesInOrder)
{
    const std::int32_t language = GetParam();
    InOwnProcess(FreshModule(), [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        auto* infos = signature->GetDatatypeClassInfos();
        ASSERT_EQ(infos->GetCount(), 10);
        for (std::int32_t i = 0; i < 10; ++i) {
            const DatatypeRow& row = DatatypeRows()[static_cast<std::size_t>(i)];
            SCOPED_TRACE(row.id);
            IDatatypeClassInfo* info = infos->GetAt(i);
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), language == 1040 ? row.italianName : row.name);
            EXPECT_STREQ(info->GetDescription(), language == 1040 ? row.italianDescription : row.description);
            ExpectOwnSignedRecord(*info, true);
            EXPECT_TRUE(info->HasInitInfo());
            IObjectClassReferenceCollection* interfaces = info->GetInterfaces();
            ASSERT_NE(interfaces, nullptr);
            Pairs pairs;
            for (std::int32_t k = 0; k < interfaces->GetCount(); ++k)
                pairs.emplace_back(interfaces->GetAt(k)->GetCatalogID(), interfaces->GetAt(k)->GetClassID());
            EXPECT_EQ(pairs, *row.interfaces);
        }
        // The sizes of the lists, as the catalog declares them.
        EXPECT_EQ(infos->GetByID("DoubleGeometricTrajectory3D")->GetInterfaces()->GetCount(), 13);
        EXPECT_EQ(infos->GetByID("IntGeometricContour")->GetInterfaces()->GetCount(), 5);
        EXPECT_EQ(infos->GetByID("IntGraphicTrajectory2D")->GetInterfaces()->GetCount(), 7);
        EXPECT_EQ(infos->GetByID("DoubleGraphicTrajectory2D")->GetInterfaces()->GetCount(), 7);
        // No interface class of the catalog's own interface ids.
        EXPECT_EQ(signature->GetDatatypeInterfaceClassInfos()->GetCount(), 0);
    });
}

TEST_P(GestureRegistrationLanguage, TheConvertersFromTheTrajectories)
{
    const std::int32_t language = GetParam();
    InOwnProcess(FreshModule(), [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        auto* infos = signature->GetDatatypeConverterClassInfos();
        ASSERT_EQ(infos->GetCount(), 13);
        std::map<std::string, int> sharedNames;
        for (std::int32_t i = 0; i < 13; ++i) {
            const ConverterRow& row = ConverterRows()[static_cast<std::size_t>(i)];
            SCOPED_TRACE(row.id);
            IDatatypeConverterClassInfo* info = infos->GetAt(i);
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), language == 1040 ? row.texts->italianName : row.texts->name);
            EXPECT_STREQ(info->GetDescription(),
                         language == 1040 ? row.texts->italianDescription : row.texts->description);
            EXPECT_STREQ(info->GetSourceCatalogID(), "QevGP");
            EXPECT_STREQ(info->GetSourceClassID(), row.source);
            EXPECT_STREQ(info->GetDestCatalogID(), row.destinationCatalog);
            EXPECT_STREQ(info->GetDestClassID(), row.destination);
            EXPECT_EQ(info->GetPrecisionDelta(), 2);
            ExpectOwnSignedRecord(*info);
            ++sharedNames[info->GetName()];
        }
        EXPECT_EQ(sharedNames.size(), 4u);
        EXPECT_EQ(sharedNames[language == 1040 ? kToTemporalData.italianName : kToTemporalData.name], 3);
        EXPECT_EQ(sharedNames[language == 1040 ? kToLabelledSet.italianName : kToLabelledSet.name], 6);
        // No integer trajectory converts to dynamic temporal data.
        for (std::int32_t i = 0; i < 13; ++i)
            if (std::string(infos->GetAt(i)->GetDestClassID()) == "dynamic_temporal_data") {
                EXPECT_EQ(std::string(infos->GetAt(i)->GetSourceClassID()).rfind("Double", 0), 0u);
            }
    });
}

// The company, the licence and the four people, in English whatever the
// language; the ids the module's classes name are theirs but for those that
// other modules of the catalog register.
TEST_P(GestureRegistrationLanguage, TheCompanyLicenceAndPeopleInEnglish)
{
    const std::int32_t language = GetParam();
    InOwnProcess(FreshModule(), [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        auto* companies = signature->GetCompanyInfos();
        ASSERT_EQ(companies->GetCount(), 1);
        EXPECT_STREQ(companies->GetAt(0)->GetID(), "Sorvel");
        EXPECT_STREQ(companies->GetAt(0)->GetName(), "Sorvel Lab");
        const std::string company = companies->GetAt(0)->GetDescription();
        EXPECT_EQ(std::count(company.begin(), company.end(), '\n'), 3) << company;
        for (const char* link : {"https://", "news://", "mailto:"})
            EXPECT_NE(company.find(link), std::string::npos) << link;
        auto* licences = signature->GetLicenceInfos();
        ASSERT_EQ(licences->GetCount(), 1);
        EXPECT_STREQ(licences->GetAt(0)->GetID(), "DirozezUvudududovOdurire");
        EXPECT_STREQ(licences->GetAt(0)->GetName(), "Software Licence");
        EXPECT_STREQ(licences->GetAt(0)->GetDescription(), "");
        auto* authors = signature->GetAuthorInfos();
        ASSERT_EQ(authors->GetCount(), 4);
        std::set<std::string> registered;
        int mailOnly = 0;
        for (std::int32_t i = 0; i < 4; ++i) {
            IObjectClassInfo* author = authors->GetAt(i);
            registered.insert(author->GetID());
            const std::string id = author->GetID();
            EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << id;
            EXPECT_NE(std::string(author->GetName()).find(' '), std::string::npos) << id;
            const std::string description = author->GetDescription();
            EXPECT_NE(description.find("mailto:"), std::string::npos) << id;
            mailOnly += description.find('\n') == std::string::npos;
        }
        EXPECT_EQ(mailOnly, 1);
        // Every author a class names: five ids, one of them registered by
        // another module of the catalog.
        std::set<std::string> named;
        auto* blocks = signature->GetBlockClassInfos();
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i)
            for (std::int32_t k = 0; k < blocks->GetAt(i)->GetAuthors()->count; ++k)
                named.insert(blocks->GetAt(i)->GetAuthors()->items[k]);
        EXPECT_EQ(named.size(), 5u);
        std::set<std::string> others;
        for (const std::string& id : named)
            if (!registered.count(id))
                others.insert(id);
        EXPECT_EQ(others.size(), 1u);
        for (std::int32_t i = 0; i < signature->GetDatatypeClassInfos()->GetCount(); ++i)
            EXPECT_EQ(registered.count(signature->GetDatatypeClassInfos()->GetAt(i)->GetAuthors()->items[0]), 1u);
    });
}

// ---- Bitmaps ------------------------------------------------------------------------------

// Every bitmap a record names, the catalog's 101 and the pictures that the
// measure blocks switch to.
std::set<std::int32_t> NamedBitmaps()
{
    std::set<std::int32_t> ids = {101, 203, 204, 208, 209, 213};
    for (const BlockRow& row : BlockRows())
        ids.insert(row.bitmap);
    for (const auto& [id, row] : ItalianRows())
        ids.insert(row.bitmap);
    return ids;
}

TEST(GestureRegistration, EveryBitmapIsADeviceIndependentBitmapOfItsSizeAndDepth)
{
    InOwnProcess(FreshModule(), [](void* module) {
        EXPECT_EQ(NamedBitmaps().size(), 47u);
        for (const std::int32_t id : NamedBitmaps()) {
            SCOPED_TRACE(id);
            const BitmapFormat format = ModuleBitmapFormat(module, static_cast<std::uint32_t>(id));
            EXPECT_EQ(format.width, id == 101 ? 48 : 96);
            EXPECT_EQ(format.height, 48);
            EXPECT_TRUE(format.bits == 4 || format.bits == 24) << format.bits;
            EXPECT_EQ(format.paletteEntries, format.bits == 4 ? 16u : 0u);
        }
        const auto find = ModuleExport<QevModule_FindResource_t>(module, kModuleResourceExport);
        ASSERT_NE(find, nullptr);
        const void* data = nullptr;
        for (const char* absent : {"#100", "#102", "#200", "#383"})
            EXPECT_FALSE(find(absent, "BITMAP", &data, nullptr)) << absent;
    });
}

// ---- The catalog in the kernel ------------------------------------------------------------

ICatalog* GestureCatalog()
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    if (!catalogs)
        return nullptr;
    return catalogs->GetCatalogs()->GetByID(kCatalog);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The library of the path ("A.B.C") under the catalog's tree, or null.
ILibrary* LibraryAt(ICatalog& catalog, const std::string& path)
{
    ILibrary* library = catalog.GetLibrary();
    std::size_t from = 0;
    while (library && from <= path.size()) {
        const std::size_t dot = std::min(path.find('.', from), path.size());
        const std::string level = path.substr(from, dot - from);
        ILibrary* child = nullptr;
        for (std::int32_t i = 0; i < library->GetLibraries()->GetCount(); ++i)
            if (Text(library->GetLibraries()->GetAt(i)->GetID()) == level)
                child = library->GetLibraries()->GetAt(i);
        library = child;
        from = dot + 1;
    }
    return library;
}

// The description cache that registering the module wrote, with a bitmap for
// every id its records name, each the module's; the catalog read back from
// it gives every class its picture at its size.
TEST(GestureRegistrationInKernel, TheCacheHoldsEveryBitmapAndTheCatalogReadsThemBack)
{
    ICatalog* catalog = GestureCatalog();
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "Gesture Processing");
    EXPECT_STREQ(catalog->GetDescription(), "This catalog includes blocks for gesture analysis and processing");
    ASSERT_NE(catalog->GetBitmap(), nullptr);
    EXPECT_EQ(catalog->GetBitmap()->picture.width(), 48);
    EXPECT_EQ(catalog->GetBitmap()->picture.height(), 48);

    const std::string cache = ReadFile(std::filesystem::path(KernelFolder().Path()) / "Catalogs" / "QevGP_c.qevc");
    ASSERT_FALSE(cache.empty());
    const std::regex bitmap("<Bitmap ID=\"\\d+\" Module=\"([^\"]*)\">");
    std::set<std::int32_t> expected = {101};
    std::int32_t registered = 0;
    for (const BlockRow& row : BlockRows()) {
        if (!catalog->GetBlockClasses()->Contains(row.id)) {
            EXPECT_EQ(kAwaitedBlocks.count(row.id), 1u) << row.id;
            continue;
        }
        IBlockClass* blockClass = catalog->GetBlockClasses()->GetByID(row.id);
        ++registered;
        SCOPED_TRACE(row.id);
        expected.insert(row.bitmap);
        const auto italian = ItalianRows().find(row.id);
        if (italian != ItalianRows().end())
            expected.insert(italian->second.bitmap);
        EXPECT_STREQ(blockClass->GetName(), row.name);
        ASSERT_NE(blockClass->GetBitmap(), nullptr);
        EXPECT_EQ(blockClass->GetBitmap()->picture.width(), 96);
        EXPECT_EQ(blockClass->GetBitmap()->picture.height(), 48);
        EXPECT_EQ(Text(blockClass->GetDetails()).find_first_not_of("<null>"), std::string::npos);
        EXPECT_TRUE(!blockClass->GetCategories() || blockClass->GetCategories()->GetCount() == 0);
        // The module registers its own company and licence; those of the
        // classes it shares are records of other modules of the catalog,
        // none of which this program registers.
        if (kSharedClasses.count(row.id)) {
            EXPECT_EQ(blockClass->GetCompany(), nullptr);
            EXPECT_EQ(blockClass->GetLicence(), nullptr);
        } else {
            ASSERT_NE(blockClass->GetCompany(), nullptr);
            EXPECT_STREQ(blockClass->GetCompany()->GetID(), "Sorvel");
            EXPECT_STREQ(blockClass->GetCompany()->GetName(), "Sorvel Lab");
            ASSERT_NE(blockClass->GetLicence(), nullptr);
            EXPECT_STREQ(blockClass->GetLicence()->GetID(), "DirozezUvudududovOdurire");
        }
        // Listed under each of its library paths.
        std::string paths = row.library;
        for (std::size_t from = 0; from <= paths.size();) {
            const std::size_t end = std::min(paths.find(';', from), paths.size());
            ILibrary* library = LibraryAt(*catalog, paths.substr(from, end - from));
            ASSERT_NE(library, nullptr) << paths.substr(from, end - from);
            EXPECT_TRUE(library->GetBlockClasses()->Contains(row.id));
            from = end + 1;
        }
    }
    EXPECT_EQ(catalog->GetBlockClasses()->GetCount(), registered);
    std::int32_t bitmaps = 0;
    for (auto it = std::sregex_iterator(cache.begin(), cache.end(), bitmap); it != std::sregex_iterator(); ++it) {
        ++bitmaps;
        EXPECT_EQ((*it)[1].str(), kModuleID);
    }
    // The module's own bitmaps, and the pictures drawn for the classes that
    // share theirs or have none.
    EXPECT_GE(bitmaps, static_cast<std::int32_t>(expected.size()));
    // Ids are used letter for letter.
    EXPECT_FALSE(catalog->GetBlockClasses()->Contains("GetAverageCurvature"));
    EXPECT_TRUE(catalog->GetBlockClasses()->Contains("GetAverageCurvatue"));
}

TEST(GestureRegistrationInKernel, EveryClassIsMadeByItsIds)
{
    ICatalog* catalog = GestureCatalog();
    ASSERT_NE(catalog, nullptr);
    for (const BlockRow& row : BlockRows()) {
        if (!catalog->GetBlockClasses()->Contains(row.id))
            continue;
        Held<IBlock> block(Services().CreateBlock(kCatalog, row.id));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
    ASSERT_EQ(catalog->GetDatatypeClasses()->GetCount(), 10);
    for (const DatatypeRow& row : DatatypeRows()) {
        Held<IDatatype> datatype(Services().CreateDatatype(kCatalog, row.id));
        EXPECT_NE(datatype.get(), nullptr) << row.id;
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kCatalog, row.id));
        EXPECT_NE(info.get(), nullptr) << row.id;
        EXPECT_EQ(catalog->GetDatatypeClasses()->GetByID(row.id)->GetInterfaces()->GetCount(),
                  static_cast<std::int32_t>(row.interfaces->size()))
            << row.id;
    }
    ASSERT_EQ(catalog->GetDatatypeConverterClasses()->GetCount(), 13);
    for (const ConverterRow& row : ConverterRows())
        EXPECT_EQ(catalog->GetDatatypeConverterClasses()->GetByID(row.id)->GetPrecisionDelta(), 2) << row.id;
}

}  // namespace gesture_registration_test
