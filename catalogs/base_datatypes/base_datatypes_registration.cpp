// The registration of catalog "base" by its datatypes module: the catalog, the
// authors, companies and licence that every class of the catalog names, and
// the datatype classes, one registrant each, in this order.
#include "catalogs/base_datatypes/blob2d.h"
#include "catalogs/base_datatypes/blob2d_init_info.h"
#include "catalogs/base_datatypes/image.h"
#include "catalogs/base_datatypes/image_init_info.h"
#include "kernel/objects/registrants.h"
#include "qev/IGeometric2D.h"
#include "qev/IImage.h"
#include "qev/IOperators.h"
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

// The init info factory of a class whose init info is a T.
template <class T>
IDatatypeInitInfo* CreateInitInfo(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([context] { return new T(context); });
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
    .init_info_factory(&CreateInitInfo<CImageInitInfoImpl>);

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
    .init_info_factory(&CreateInitInfo<CBlob2DInitInfoImpl>);

}  // namespace
