// The registration of catalog "base" by its datatypes module: the catalog, the
// authors, companies and licence that every class of the catalog names, and
// the datatype classes, one registrant each, in this order.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/media/audio_clock.h"
#include "catalogs/base_datatypes/geometry_2d/blob2d.h"
#include "catalogs/base_datatypes/geometry_2d/blob2d_init_info.h"
#include "catalogs/base_datatypes/media/dynamic_temporal_data.h"
#include "catalogs/base_datatypes/media/fft_buffer.h"
#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"
#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_init_info.h"
#include "catalogs/base_datatypes/geometry_2d/labelled_set_2d.h"
#include "catalogs/base_datatypes/geometry_3d/labelled_set_3d.h"
#include "catalogs/base_datatypes/media/midi.h"
#include "catalogs/base_datatypes/media/midi_buffer.h"
#include "catalogs/base_datatypes/media/raw_data.h"
#include "catalogs/base_datatypes/geometry_2d/roi2d.h"
#include "catalogs/base_datatypes/geometry_3d/shapes_3d.h"
#include "catalogs/base_datatypes/geometry_2d/size2d.h"
#include "catalogs/base_datatypes/media/temporal_data.h"
#include "kernel/objects/registrants.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IOperators.h"
#include "qev/IShapes3D.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr const char* kKernel = "kernel";
constexpr const char* kBase = "base";

// Every class of the module names the same people, companies and licence.
datatype_class_registrant& BaseRecords(datatype_class_registrant& registrant)
{
    return registrant.authors().add(ids::kDatatypesAuthor).this_class_ref()
        .companies().add(ids::kCompany).this_class_ref()
        .licences().add(ids::kLicence).this_class_ref();
}

// A class with its English and Italian names and descriptions.
datatype_class_registrant& Described(datatype_class_registrant&& registrant, const char* name, const char* english,
                                     const char* italianName, const char* italian)
{
    return BaseRecords(registrant.add_language(1033).name(name).description(english).registrant()
                           .add_language(1040).name(italianName).description(italian).registrant());
}
datatype_class_registrant& Described(datatype_class_registrant&& registrant, const char* name, const char* english,
                                     const char* italian)
{
    return Described(std::move(registrant), name, english, name, italian);
}

// A value class without init info (sizes, regions).
template <class C>
datatype_class_registrant ValueClass(const char* id, const char* name, const char* english, const char* italian)
{
    return Described(datatype_class_registrant(id), name, english, italian).factory(&CreateClassInstance<C>);
}

// A 2D geometric class: its transformation, shape and arithmetic faces, and
// drawing for the graphic ones.
template <class C>
datatype_class_registrant Geometric2D(const char* id, const char* name, const char* english, const char* italian)
{
    constexpr bool isInt = std::is_same_v<typename C::Coordinate, std::int32_t>;
    datatype_class_registrant registrant = Described(datatype_class_registrant(id), name, english, italian)
        .add_interface(kBase, geometric_interface_ids::kTransformations2D)
        .add_interface(kBase, isInt ? geometric_interface_ids::kShape2DInt : geometric_interface_ids::kShape2DDouble)
        .add_interface(kKernel, datatype_interface_ids::kArithOp)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpInt)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpDouble)
        .factory(&CreateClassInstance<C>);
    if constexpr (std::is_base_of_v<IDrawing, C>)
        registrant.add_interface(kBase, geometric_interface_ids::kDrawing);
    return registrant;
}

// The faces a 3D geometric class or set declares, in the catalog's order: all
// but those it leaves out (and a set's container).
enum Omitted3D : unsigned { kOmitNone = 0, kOmitTranslate = 1, kOmitRescale = 2, kOmitArith = 4, kOmitString = 8,
                            kDeclareContainer = 16 };
datatype_class_registrant& Geometric3DFaces(datatype_class_registrant& registrant, bool isInt, unsigned flags)
{
    namespace ids3d = geometric_3d_interface_ids;
    if (!(flags & kOmitArith))
        registrant.add_interface(kKernel, datatype_interface_ids::kArithOp);
    registrant
        .add_interface(kKernel, isInt ? datatype_interface_ids::kScalarArithOpInt
                                      : datatype_interface_ids::kScalarArithOpDouble)
        .add_interface(kBase, isInt ? ids3d::kGeometric3DInt : ids3d::kGeometric3DDouble)
        .add_interface(kBase, ids3d::kConversion2D)
        .add_interface(kBase, ids3d::kRotate)
        .add_interface(kBase, ids3d::kRemapAxis)
        .add_interface(kBase, ids3d::kScale);
    if (!(flags & kOmitTranslate))
        registrant.add_interface(kBase, isInt ? ids3d::kTranslateInt : ids3d::kTranslateDouble);
    if (flags & kDeclareContainer)
        registrant.add_interface(kKernel, datatype_interface_ids::kContainer);
    if (!(flags & kOmitRescale))
        registrant.add_interface(kBase, isInt ? ids3d::kRescaleInRangeInt : ids3d::kRescaleInRangeDouble);
    if (!(flags & kOmitString))
        registrant.add_interface(kBase, ids3d::kStringConversion);
    return registrant;
}

template <class C>
datatype_class_registrant Geometric3D(const char* id, const char* name, const char* english,
                                      const char* italianName, const char* italian, unsigned omitted)
{
    datatype_class_registrant registrant =
        Described(datatype_class_registrant(id), name, english, italianName, italian).factory(&CreateClassInstance<C>);
    constexpr bool isInt = std::is_same_v<typename C::Coordinate, std::int32_t>;
    Geometric3DFaces(registrant, isInt, omitted);
    return registrant;
}

catalog_class_registrant g_catalog = catalog_class_registrant(ids::kCatalogID)
    .add_language(1033).name("Base").description("Base catalog").registrant()
    .add_language(1040).name("Base").description("Catalogo base").registrant();

author_registrant g_author = author_registrant(ids::kDatatypesAuthor)
    .add_language(1033).name("Sorvel datatypes team").description("Author of the base datatypes").registrant()
    .add_language(1040).name("Gruppo datatype Sorvel").description("Autore dei datatype di base").registrant();
author_registrant g_mathAuthor = author_registrant(ids::kMathAuthor)
    .add_language(1033).name("Sorvel numeric team").description("Author of the numeric blocks").registrant()
    .add_language(1040).name("Gruppo numerico Sorvel").description("Autore dei blocchi numerici").registrant();
author_registrant g_mathSecondAuthor = author_registrant(ids::kMathSecondAuthor)
    .add_language(1033).name("Sorvel matrix team").description("Co-author of the matrix blocks").registrant()
    .add_language(1040).name("Gruppo matrici Sorvel").description("Coautore dei blocchi di matrici").registrant();
author_registrant g_blocksAuthor = author_registrant(ids::kBlocksAuthor)
    .add_language(1033).name("Sorvel blocks team").description("Author of the base blocks").registrant()
    .add_language(1040).name("Gruppo blocchi Sorvel").description("Autore dei blocchi di base").registrant();
author_registrant g_imagingAuthor = author_registrant(ids::kImagingAuthor)
    .add_language(1033).name("Aldo R.").description("Author of the imaging blocks").registrant()
    .add_language(1040).name("Aldo R.").description("Autore dei blocchi di elaborazione delle immagini").registrant();
author_registrant g_imagingSecondAuthor = author_registrant(ids::kImagingSecondAuthor)
    .add_language(1033).name("Bice V.").description("Co-author of the imaging blocks").registrant()
    .add_language(1040).name("Bice V.").description("Coautrice dei blocchi di elaborazione delle immagini").registrant();
author_registrant g_imagingThirdAuthor = author_registrant(ids::kImagingThirdAuthor)
    .add_language(1033).name("Cesare M.").description("Co-author of the imaging blocks").registrant()
    .add_language(1040).name("Cesare M.").description("Coautore dei blocchi di elaborazione delle immagini").registrant();
author_registrant g_imagingFourthAuthor = author_registrant(ids::kImagingFourthAuthor)
    .add_language(1033).name("Dora S.").description("Co-author of the imaging blocks").registrant()
    .add_language(1040).name("Dora S.").description("Coautrice dei blocchi di elaborazione delle immagini").registrant();
company_registrant g_company = company_registrant(ids::kCompany)
    .add_language(1033).name("Sorvel").description("Sorvel").registrant();
company_registrant g_secondCompany = company_registrant(ids::kSecondCompany)
    .add_language(1033).name("Tenquil").description("Tenquil").registrant();
licence_registrant g_licence = licence_registrant(ids::kLicence)
    .add_language(1033).name("Software Licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant()
    .add_language(1040).name("Licenza software")
        .description("Questo software puo' essere usato, copiato e ridistribuito, con o senza modifiche, secondo "
                     "i termini della licenza fornita con Qevra.").registrant();

// ---- The datatype classes -----------------------------------------------------------

datatype_class_registrant g_image = BaseRecords(datatype_class_registrant("image")
    .add_language(1033).name("Image")
        .description("Represent an image: its colour model, pixel model, size and pixels").registrant()
    .add_language(1040).name("Immagine")
        .description("Rappresenta un'immagine: modello di colore, modello di pixel, dimensioni e pixel").registrant())
    .add_interface(kKernel, datatype_interface_ids::kArithOp)
    .add_interface(kKernel, datatype_interface_ids::kThresholdOpDouble)
    .add_interface(kKernel, datatype_interface_ids::kThresholdOpInt)
    .add_interface(kBase, image_interface_ids::kImageConversion)
    .add_interface(kBase, image_interface_ids::kMemoryBuffer)
    .add_interface(kBase, image_interface_ids::kImageRoi)
    .add_interface(kBase, image_interface_ids::kImageMirror)
    .add_interface(kKernel, datatype_interface_ids::kScalarArithOpDouble)
    .add_interface(kKernel, datatype_interface_ids::kScalarArithOpInt)
    .add_interface(kKernel, datatype_interface_ids::kMonadicArithOp)
    .add_interface(kBase, image_interface_ids::kImageFilter)
    .add_interface(kKernel, datatype_interface_ids::kMonadicLogicOp)
    .add_interface(kBase, image_interface_ids::kDrawFilledShapes)
    .add_interface(kKernel, image_interface_ids::kImageExchangeFormat)
    .add_interface(kBase, image_interface_ids::kPixelwiseComparisonOp)
    .add_interface(kKernel, datatype_interface_ids::kLogicOp)
    .add_interface(kBase, image_interface_ids::kImageTranspose)
    .add_interface(kBase, image_interface_ids::kRotate)
    .add_interface(kBase, image_interface_ids::kImageOptimizedFilter)
    .factory(&CreateClassInstance<CImageImpl>)
    .init_info_factory(&CreateInitInfoInstance<CImageInitInfoImpl>);

datatype_class_registrant g_blob2d = BaseRecords(datatype_class_registrant("blob2d")
    .add_language(1033).name("Blob2D")
        .description("Represent a blob: a mask of pixels at a position in an image of known size").registrant()
    .add_language(1040).name("Blob2D")
        .description("Rappresenta un blob: una maschera di pixel in una posizione di un'immagine di dimensioni note")
        .registrant())
    .add_interface(kBase, geometric_interface_ids::kShape2DInt)
    .add_interface(kBase, geometric_interface_ids::kShape2DDouble)
    .add_interface(kBase, geometric_interface_ids::kDrawing)
    .factory(&CreateClassInstance<CBlob2DImpl>)
    .init_info_factory(&CreateInitInfoInstance<CBlob2DInitInfoImpl>);

datatype_class_registrant g_size2dInt = ValueClass<CSize2DIntImpl>("size2d_int", "Size2DInt",
    "Represent a 2D size of integer width and height", "Rappresenta una dimensione 2D intera");
datatype_class_registrant g_size2dDouble = ValueClass<CSize2DDoubleImpl>("size2d_double", "Size2DDouble",
    "Represent a 2D size of real width and height", "Rappresenta una dimensione 2D reale");
datatype_class_registrant g_roi2dInt = ValueClass<CRoi2DIntImpl>("roi2d_int", "Roi2DInt",
    "Represent a region of interest in image pixels", "Rappresenta una regione di interesse in pixel");
datatype_class_registrant g_roi2dDouble = ValueClass<CRoi2DDoubleImpl>("roi2d_double", "Roi2DDouble",
    "Represent a region of interest in fractions of the image size",
    "Rappresenta una regione di interesse in frazioni dell'immagine");

// The 2D geometric classes, then their graphic variants (the graphic ellipse's id
// is spelled as patches and modules spell it).
#define QEV_GEOMETRIC_2D(Class, id, name, english, italian) \
    datatype_class_registrant g_##Class = Geometric2D<Class>(id, name, english, italian);
QEV_GEOMETRIC_2D(CPoint2DIntImpl, "point_2d_int", "Point2DInt", "Represent a 2D point of integer coordinates",
                 "Rappresenta un punto 2D a coordinate intere")
QEV_GEOMETRIC_2D(CPoint2DDoubleImpl, "point_2d_double", "Point2DDouble", "Represent a 2D point of real coordinates",
                 "Rappresenta un punto 2D a coordinate reali")
QEV_GEOMETRIC_2D(CVector2DIntImpl, "vector_2d_int", "Vector2DInt", "Represent a 2D vector of integer components",
                 "Rappresenta un vettore 2D a componenti intere")
QEV_GEOMETRIC_2D(CVector2DDoubleImpl, "vector_2d_double", "Vector2DDouble",
                 "Represent a 2D vector of real components", "Rappresenta un vettore 2D a componenti reali")
QEV_GEOMETRIC_2D(CLine2DIntImpl, "line_2d_int", "Line2DInt", "Represent a 2D segment of integer end points",
                 "Rappresenta un segmento 2D a estremi interi")
QEV_GEOMETRIC_2D(CLine2DDoubleImpl, "line_2d_double", "Line2DDouble", "Represent a 2D segment of real end points",
                 "Rappresenta un segmento 2D a estremi reali")
QEV_GEOMETRIC_2D(CRectangle2DIntImpl, "rectangle_2d_int", "Rectangle2DInt",
                 "Represent a 2D rectangle of integer corners", "Rappresenta un rettangolo 2D a vertici interi")
QEV_GEOMETRIC_2D(CRectangle2DDoubleImpl, "rectangle_2d_double", "Rectangle2DDouble",
                 "Represent a 2D rectangle of real corners", "Rappresenta un rettangolo 2D a vertici reali")
QEV_GEOMETRIC_2D(CEllipse2DIntImpl, "ellipse_2d_int", "Ellipse2DInt",
                 "Represent a 2D ellipse of integer centre and radii", "Rappresenta un'ellisse 2D a valori interi")
QEV_GEOMETRIC_2D(CEllipse2DDoubleImpl, "ellipse_2d_double", "Ellipse2DDouble",
                 "Represent a 2D ellipse of real centre and radii", "Rappresenta un'ellisse 2D a valori reali")
QEV_GEOMETRIC_2D(CPolyline2DIntImpl, "polyline_2d_int", "Polyline2DInt",
                 "Represent a 2D polyline of integer vertices", "Rappresenta una spezzata 2D a vertici interi")
QEV_GEOMETRIC_2D(CPolyline2DDoubleImpl, "polyline_2d_double", "Polyline2DDouble",
                 "Represent a 2D polyline of real vertices", "Rappresenta una spezzata 2D a vertici reali")
QEV_GEOMETRIC_2D(CPolygon2DIntImpl, "polygon_2d_int", "Polygon2DInt", "Represent a 2D polygon of integer vertices",
                 "Rappresenta un poligono 2D a vertici interi")
QEV_GEOMETRIC_2D(CPolygon2DDoubleImpl, "polygon_2d_double", "Polygon2DDouble",
                 "Represent a 2D polygon of real vertices", "Rappresenta un poligono 2D a vertici reali")
QEV_GEOMETRIC_2D(CGraphicPoint2DIntImpl, "graphic_point_2d_int", "GraphicPoint2DInt",
                 "Represent a drawable 2D point of integer coordinates", "Rappresenta un punto 2D disegnabile intero")
QEV_GEOMETRIC_2D(CGraphicPoint2DDoubleImpl, "graphic_point_2d_double", "GraphicPoint2DDouble",
                 "Represent a drawable 2D point of real coordinates", "Rappresenta un punto 2D disegnabile reale")
QEV_GEOMETRIC_2D(CGraphicLine2DIntImpl, "graphic_line_2d_int", "GraphicLine2DInt",
                 "Represent a drawable 2D segment of integer end points",
                 "Rappresenta un segmento 2D disegnabile intero")
QEV_GEOMETRIC_2D(CGraphicLine2DDoubleImpl, "graphic_line_2d_double", "GraphicLine2DDouble",
                 "Represent a drawable 2D segment of real end points", "Rappresenta un segmento 2D disegnabile reale")
QEV_GEOMETRIC_2D(CGraphicRectangle2DIntImpl, "graphic_rectangle_2d_int", "GraphicRectangle2DInt",
                 "Represent a drawable 2D rectangle of integer corners",
                 "Rappresenta un rettangolo 2D disegnabile intero")
QEV_GEOMETRIC_2D(CGraphicRectangle2DDoubleImpl, "graphic_rectangle_2d_double", "GraphicRectangle2DDouble",
                 "Represent a drawable 2D rectangle of real corners", "Rappresenta un rettangolo 2D disegnabile reale")
QEV_GEOMETRIC_2D(CGraphicEllipse2DIntImpl, "graphic_ecllipse_2d_int", "GraphicEllipse2DInt",
                 "Represent a drawable 2D ellipse of integer centre and radii",
                 "Rappresenta un'ellisse 2D disegnabile intera")
QEV_GEOMETRIC_2D(CGraphicEllipse2DDoubleImpl, "graphic_ecllipse_2d_double", "GraphicEllipse2DDouble",
                 "Represent a drawable 2D ellipse of real centre and radii",
                 "Rappresenta un'ellisse 2D disegnabile reale")
QEV_GEOMETRIC_2D(CGraphicPolyline2DIntImpl, "graphic_polyline_2d_int", "GraphicPolyline2DInt",
                 "Represent a drawable 2D polyline of integer vertices",
                 "Rappresenta una spezzata 2D disegnabile intera")
QEV_GEOMETRIC_2D(CGraphicPolyline2DDoubleImpl, "graphic_polyline_2d_double", "GraphicPolyline2DDouble",
                 "Represent a drawable 2D polyline of real vertices", "Rappresenta una spezzata 2D disegnabile reale")
QEV_GEOMETRIC_2D(CGraphicPolygon2DIntImpl, "graphic_polygon_2d_int", "GraphicPolygon2DInt",
                 "Represent a drawable 2D polygon of integer vertices", "Rappresenta un poligono 2D disegnabile intero")
QEV_GEOMETRIC_2D(CGraphicPolygon2DDoubleImpl, "graphic_polygon_2d_double", "GraphicPolygon2DDouble",
                 "Represent a drawable 2D polygon of real vertices", "Rappresenta un poligono 2D disegnabile reale")
#undef QEV_GEOMETRIC_2D

// The labelled sets of 2D shapes (the graphic ones spelled as patches spell them).
datatype_class_registrant g_geometricSet2dInt = ValueClass<CGeometricLabelledSetImpl>(
    "geometric_labelled_set_2d_int", "GeometricLabelledSet2DInt", "Represent a labelled set of integer 2D shapes",
    "Rappresenta un insieme etichettato di forme 2D intere")
    .add_interface(kKernel, datatype_interface_ids::kContainer);
datatype_class_registrant g_geometricSet2dDouble = ValueClass<CGeometricLabelledSetImpl>(
    "geometric_labelled_set_2d_double", "GeometricLabelledSet2DDouble", "Represent a labelled set of real 2D shapes",
    "Rappresenta un insieme etichettato di forme 2D reali")
    .add_interface(kKernel, datatype_interface_ids::kContainer);
datatype_class_registrant g_graphicSet2dInt = ValueClass<CGraphicLabelledSetImpl>(
    "graphic_labeled_set_2d_int", "GraphicLabelledSet2DInt", "Represent a labelled set of drawable integer 2D shapes",
    "Rappresenta un insieme etichettato di forme 2D intere disegnabili")
    .add_interface(kKernel, datatype_interface_ids::kContainer)
    .add_interface(kBase, geometric_interface_ids::kDrawing);
datatype_class_registrant g_graphicSet2dDouble = ValueClass<CGraphicLabelledSetImpl>(
    "graphic_labeled_set_2d_double", "GraphicLabelledSet2DDouble", "Represent a labelled set of drawable real 2D shapes",
    "Rappresenta un insieme etichettato di forme 2D reali disegnabili")
    .add_interface(kKernel, datatype_interface_ids::kContainer)
    .add_interface(kBase, geometric_interface_ids::kDrawing);
// The simple 3D shapes over the lab library's objects.
template <class C>
datatype_class_registrant Shape3D(const char* id, const char* name, const char* english, const char* italian)
{
    return Described(datatype_class_registrant(id), name, english, italian)
        .add_interface(kBase, shapes_3d_interface_ids::kTransformations3D)
        .add_interface(kKernel, datatype_interface_ids::kArithOp)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpInt)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpDouble)
        .factory(&CreateClassInstance<C>);
}
#define QEV_SHAPE_3D(Class, id, name, english, italian) \
    datatype_class_registrant g_##Class = Shape3D<Class>(id, name, english, italian);
QEV_SHAPE_3D(CPoint3DIntImpl, "point_3d_int", "Point3DInt", "Represent a 3D point of integer coordinates",
             "Rappresenta un punto 3D a coordinate intere")
QEV_SHAPE_3D(CPoint3DDoubleImpl, "point_3d_double", "Point3DDouble", "Represent a 3D point of real coordinates",
             "Rappresenta un punto 3D a coordinate reali")
QEV_SHAPE_3D(CVector3DIntImpl, "vector_3d_int", "Vector3DInt", "Represent a 3D vector of integer components",
             "Rappresenta un vettore 3D a componenti intere")
QEV_SHAPE_3D(CVector3DDoubleImpl, "vector_3d_double", "Vector3DDouble", "Represent a 3D vector of real components",
             "Rappresenta un vettore 3D a componenti reali")
QEV_SHAPE_3D(CLine3DIntImpl, "line_3d_int", "Line3DInt", "Represent a 3D segment of integer end points",
             "Rappresenta un segmento 3D a estremi interi")
QEV_SHAPE_3D(CLine3DDoubleImpl, "line_3d_double", "Line3DDouble", "Represent a 3D segment of real end points",
             "Rappresenta un segmento 3D a estremi reali")
QEV_SHAPE_3D(CRectangle3DIntImpl, "rectangle_3d_int", "Rectangle3DInt", "Represent a 3D rectangle of integer corners",
             "Rappresenta un rettangolo 3D a vertici interi")
QEV_SHAPE_3D(CRectangle3DDoubleImpl, "rectangle_3d_double", "Rectangle3DDouble",
             "Represent a 3D rectangle of real corners", "Rappresenta un rettangolo 3D a vertici reali")
QEV_SHAPE_3D(CEllipse3DIntImpl, "ellipse_3d_int", "Ellipse3DInt", "Represent a 3D ellipse of integer points",
             "Rappresenta un'ellisse 3D a punti interi")
QEV_SHAPE_3D(CEllipse3DDoubleImpl, "ellipse_3d_double", "Ellipse3DDouble", "Represent a 3D ellipse of real points",
             "Rappresenta un'ellisse 3D a punti reali")
#undef QEV_SHAPE_3D

// The 3D geometric classes and their labelled sets, with their names and texts
// as patches and peers know them.
#define QEV_GEOMETRIC_3D(Class, id, name, english, italianName, italian, omitted) \
    datatype_class_registrant g_##Class = Geometric3D<Class>(id, name, english, italianName, italian, omitted);
QEV_GEOMETRIC_3D(CBaseGeometricPoint3DIntImpl, "base_geometric_point_3d_int", "BaseGeometricPoint3DInt",
                 "Represent a tridimensional Interface::point int", "Point 3D Int", "Geometric Interface::point 3D int",
                 kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricPoint3DDoubleImpl, "base_geometric_point_3d_double", "BaseGeometricPoint3DDouble",
                 "Represent a tridimensional Interface::point double", "Point 3D Double",
                 "Geometric Interface::point 3D double", kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricSize3DIntImpl, "base_geometric_size_3d_int", "BaseGeometricSize3DInt",
                 "Represent a tridimensional Interface::size int", "Size 3D Int", "Geometric Interface::size 3D int",
                 kOmitString | kOmitTranslate)
QEV_GEOMETRIC_3D(CBaseGeometricSize3DDoubleImpl, "base_geometric_size_3d_double", "BaseGeometricSize3Double",
                 "Represent a tridimensional Interface::size double", "Size 3D Double",
                 "Geometric Interface::size 3D double", kOmitString | kOmitTranslate)
QEV_GEOMETRIC_3D(CBaseGeometricLine3DIntImpl, "base_geometric_line_3d_int", "BaseGeometricLine3DInt",
                 "Represent a tridimensional Interface::line int", "Line 3D Int", "Geometric Interface::line 3D int",
                 kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricLine3DDoubleImpl, "base_geometric_line_3d_double", "BaseGeometricLine3Double",
                 "Represent a tridimensional Interface::line double", "Line 3D Double",
                 "Geometric Interface::line 3D double", kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricRectangle3DIntImpl, "base_geometric_rectangle_3d_int", "BaseGeometricRectangle3DInt",
                 "Represent a tridimensional rectangle int", "Rectangle 3D Int", "Geometric Rectangle 3D int",
                 kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricRectangle3DDoubleImpl, "base_geometric_rectangle_3d_double",
                 "BaseGeometricRectangle3Double", "Represent a tridimensional rectangle double", "Rectangle 3D Double",
                 "Geometric rectangle 3D double", kOmitString)
QEV_GEOMETRIC_3D(CBaseGeometricTriangle3DIntImpl, "base_geometric_triangle_3d_int", "BaseGeometricTriangle3DInt",
                 "Represent a tridimensional triangle int", "Triangle 3D Int", "Geometric triangle 3D int",
                 kOmitString | kOmitRescale)
QEV_GEOMETRIC_3D(CBaseGeometricTriangle3DDoubleImpl, "base_geometric_triangle_3d_double",
                 "BaseGeometricTriangle3Double", "Represent a tridimensional Interface::triangle double",
                 "Geometric 3D Double", "Geometric Interface::triangle 3D double", kOmitString | kOmitRescale)
QEV_GEOMETRIC_3D(CBaseGeometricEllipse3DIntImpl, "base_geometric_ellipse_3d_int", "BaseGeometricEllipse3DInt",
                 "Represent a tridimensional Interface::ellipse int", "Ellipse 3D Int", "Geometric Ellipse 3D int",
                 kOmitNone)
QEV_GEOMETRIC_3D(CBaseGeometricEllipse3DDoubleImpl, "base_geometric_ellipse_3d_double", "BaseGeometricEllipse3Double",
                 "Represent a tridimensional Interface::ellipse double", "Ellipse 3D Double",
                 "Geometric Interface::ellipse 3D double", kOmitNone)
#undef QEV_GEOMETRIC_3D
datatype_class_registrant g_geometricSet3dInt = Geometric3D<CBaseGeometricLabelledSet3DIntImpl>(
    "base_geometric_labelled_set_3d_int", "BaseGeometricLabelledSet3DInt",
    "Represent a geometric labelled set of tridimensional objects", "Geometric Labelled Set 3D Int",
    "Geometric Labelled Set 3D int", kOmitArith | kOmitString | kDeclareContainer);
datatype_class_registrant g_geometricSet3dDouble = Geometric3D<CBaseGeometricLabelledSet3DDoubleImpl>(
    "base_geometric_labelled_set_3d_double", "BaseGeometricLabelledSet3Double", "Represent a tridimensional point double",
    "Geometric Labelled Set Double", "Represent a geometric labelled set of tridimensional objects",
    kOmitArith | kOmitString | kDeclareContainer);

// The media datatypes: series, clock, spectrum, MIDI and raw bytes.
datatype_class_registrant g_audioBuffer = Described(datatype_class_registrant("audio_buffer"), "AudioBuffer",
        "Represent a buffer of audio samples: channels of doubles at a sampling rate",
        "Rappresenta un buffer di campioni audio: canali di double a una frequenza di campionamento")
    .add_interface(kKernel, datatype_interface_ids::kStaticTimeSeries)
    .add_interface(kKernel, datatype_interface_ids::kTimeSeries)
    .add_interface(kKernel, datatype_interface_ids::kArithOp)
    .add_interface(kKernel, datatype_interface_ids::kScalarArithOpInt)
    .add_interface(kKernel, datatype_interface_ids::kScalarArithOpDouble)
    .add_interface(kKernel, datatype_interface_ids::kThresholdOpInt)
    .add_interface(kKernel, datatype_interface_ids::kThresholdOpDouble)
    .factory(&CreateClassInstance<CAudioBufferImpl>)
    .init_info_factory(&CreateInitInfoInstance<CAudioBufferInitInfoImpl>);
datatype_class_registrant g_temporalData = Described(datatype_class_registrant("temporal_data"), "TemporalData",
        "Represent a series of samples in channels with a value range",
        "Rappresenta una serie di campioni in canali con un intervallo di valori")
    .add_interface(kKernel, datatype_interface_ids::kStaticTimeSeries)
    .add_interface(kKernel, datatype_interface_ids::kTimeSeries)
    .factory(&CreateClassInstance<CTemporalDataImpl>)
    .init_info_factory(&CreateInitInfoInstance<CTemporalDataInitInfoImpl>);
datatype_class_registrant g_dynamicTemporalData = Described(datatype_class_registrant("dynamic_temporal_data"), "DynamicTemporalData",
        "Represent a series of samples in channels whose size changes while the patch runs",
        "Rappresenta una serie di campioni in canali la cui dimensione cambia durante l'esecuzione")
    .add_interface(kKernel, datatype_interface_ids::kDynamicTimeSeries)
    .add_interface(kKernel, datatype_interface_ids::kTimeSeries)
    .factory(&CreateClassInstance<CDynamicTemporalDataImpl>)
    .init_info_factory(&CreateInitInfoInstance<CDynamicTemporalDataInitInfoImpl>);
datatype_class_registrant g_audioClock = Described(datatype_class_registrant("audio_clock"), "AudioClock",
        "Represent the format of one buffer of audio: sampling rate and samples",
        "Rappresenta il formato di un buffer audio: frequenza di campionamento e campioni")
    .factory(&CreateClassInstance<CAudioClockImpl>)
    .init_info_factory(&CreateInitInfoInstance<CAudioClockInitInfoImpl>);
datatype_class_registrant g_fftBuffer = Described(datatype_class_registrant("audio_fftbuffer"), "AudioFFTBuffer",
        "Represent the packed spectra of a real FFT, one per channel",
        "Rappresenta gli spettri compatti di una FFT reale, uno per canale")
    .factory(&CreateClassInstance<CFftBufferImpl>)
    .init_info_factory(&CreateInitInfoInstance<CFftBufferInitInfoImpl>);
datatype_class_registrant g_midi = ValueClass<CMidiImpl>("midi", "MIDI", "Represent one short MIDI message",
    "Rappresenta un messaggio MIDI breve");
datatype_class_registrant g_midiBuffer = ValueClass<CMidiBufferImpl>("midibuffer", "MIDIBuffer",
    "Represent a list of MIDI messages with their times", "Rappresenta una lista di messaggi MIDI con i loro tempi");
datatype_class_registrant g_rawData = ValueClass<CRawDataImpl>("raw_data", "RawData", "Represent a buffer of bytes",
    "Rappresenta un buffer di byte")
    .add_interface(kBase, image_interface_ids::kMemoryBuffer);

}  // namespace
