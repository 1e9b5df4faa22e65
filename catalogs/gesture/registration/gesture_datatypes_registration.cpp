// The datatypes and converters of the module QevGestureProcessing, catalog
// "QevGP": its contours and trajectories in English and Italian, each with
// the datatype interfaces it declares in their order, and the converters from
// its trajectories to the graphic or geometric trajectories, the dynamic
// temporal data and the labelled sets of points. Declared after the blocks,
// the module's metadata and its catalog (gesture_registration.cpp, linked
// first).
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_factories.h"
#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/datatypes/trajectory_converter_factories.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_factories.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "catalogs/gesture/registration/gesture_classes.h"
#include "kernel/objects/registrants.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IShapes3D.h"
#include "sdk/catalog_module.h"
#include "sdk/implementation_part.h"

namespace {

using namespace Qev;
using namespace Qev::gesture;

// ---- Datatypes --------------------------------------------------------------------------

constexpr const char* kBase = "base";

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
    registrant.authors().add(kDatatypesAuthor);
    registrant.licences().add(kModuleLicence);
    registrant.companies().add(kModuleCompany);
    for (const interface_pair& pair : interfaces)
        registrant.add_interface(pair);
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
    registrant.authors().add(kDatatypesAuthor);
    registrant.licences().add(kModuleLicence);
    registrant.companies().add(kModuleCompany);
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
