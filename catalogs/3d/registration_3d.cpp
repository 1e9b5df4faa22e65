// The registration of the module Qev3D, catalog "3D": the catalog in English
// and Italian, the person and the licence its classes name, its datatypes, in
// this order: the light, the material, the object (with its init info) and
// the space, and its blocks. The classes name the company "sorvel", which the
// base datatypes module registers; glDraw names the second person and the
// licence "dedo_rerover", which other modules register.
#include <cstdint>

#include "catalogs/3d/blocks/gl_display.h"
#include "catalogs/3d/blocks/gl_draw.h"
#include "catalogs/3d/blocks/light_3d_generator.h"
#include "catalogs/3d/blocks/material_3d_generator.h"
#include "catalogs/3d/blocks/obj_3d_generator.h"
#include "catalogs/3d/blocks/obj_add_light.h"
#include "catalogs/3d/blocks/obj_add_material.h"
#include "catalogs/3d/blocks/point_3d_generator.h"
#include "catalogs/3d/blocks/space_add_labelled_set.h"
#include "catalogs/3d/blocks/space_add_light.h"
#include "catalogs/3d/blocks/space_add_objects.h"
#include "catalogs/3d/blocks/space_generator.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/light_3d.h"
#include "catalogs/3d/datatypes/material_3d.h"
#include "catalogs/3d/datatypes/obj_3d.h"
#include "catalogs/3d/datatypes/obj_3d_init_info.h"
#include "catalogs/3d/datatypes/space_3d.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kAuthor = "maren_solvi";
constexpr const char* kLicence = "3D_license";
constexpr const char* kCompany = "sorvel";
constexpr const char* kSecondAuthor = "tove_lindqvar";
constexpr const char* kDrawLicence = "dedo_rerover";
constexpr const char* kOutputCategory = "ImageAndVideo.3DRendering.Output";
constexpr const char* kGeneratorCategory = "ImageAndVideo.3DRendering.Generator";
constexpr const char* kItalianGeneratorCategory = "ImmaginiEVideo.Renderizzazione3D.Generatore";
constexpr const char* kCompositionCategory = "ImageAndVideo.3DRendering";
constexpr const char* kItalianCompositionCategory = "ImmaginiEVideo.Renderizzazione3D";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kSpaceGeneratorBitmap = 200;
constexpr std::uint32_t kOutputBitmap = 201;
constexpr std::uint32_t kLightGeneratorBitmap = 202;
constexpr std::uint32_t kObjectGeneratorBitmap = 8137;
constexpr std::uint32_t kMaterialGeneratorBitmap = 8138;
constexpr std::uint32_t kPointGeneratorBitmap = 8140;
constexpr std::uint32_t kSpaceAddLightBitmap = 8135;
constexpr std::uint32_t kSpaceAddObjectsBitmap = 8136;
constexpr std::uint32_t kObjAddMaterialBitmap = 8142;
constexpr std::uint32_t kObjAddLightBitmap = 8143;
constexpr std::uint32_t kLabelledSetDoubleBitmap = 8145;
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kSpaceGeneratorBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kOutputBitmap, 48, 48, 24, icon_colours::kBlue},
                                 {kLightGeneratorBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kMaterialGeneratorBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kPointGeneratorBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kSpaceAddLightBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kSpaceAddObjectsBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kObjAddMaterialBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kObjAddLightBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kObjectGeneratorBitmap, 32, 32, 24, icon_colours::kBlue},
                                 {kLabelledSetDoubleBitmap, 32, 32, 24, icon_colours::kBlue}};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

struct DatatypeTexts {
    const char* id;
    const char* name;
    const char* description;
    const char* italianDescription;
};

// A datatype class in English and Italian (one name in both) with the
// module's person, licence and company.
datatype_class_registrant Datatype(const DatatypeTexts& texts, datatype_class_registrant::factory_function factory)
{
    datatype_class_registrant registrant(texts.id);
    registrant.add_language(kEnglish).name(texts.name).description(texts.description);
    registrant.add_language(kItalian).name(texts.name).description(texts.italianDescription);
    registrant.authors().add(kAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(std::move(factory)));
}

catalog_class_registrant g_catalog = catalog_class_registrant(catalog_3d::kCatalogID)
    .add_language(kEnglish).name("3D")
        .description("This catalog provides blocks to manage a virtual tridimensional space.")
        .bitmap(kCatalogBitmap).registrant()
    .add_language(kItalian).name("3D")
        .description("Questo Catalogo fornisce blocchi per la gestione di spazi tridimensionali virtuali.")
        .bitmap(kCatalogBitmap).registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Maren Solvi").description("descr").registrant()
    .add_language(kItalian).name("Maren Solvi").description("descr").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("3D catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant()
    .add_language(kItalian).name("Licenza del catalogo 3D")
        .description("Questo software può essere usato, copiato e ridistribuito, con o senza modifiche, secondo "
                     "i termini della licenza che accompagna Qevra.").registrant();

datatype_class_registrant g_light =
    Datatype({catalog_3d::kLightClassID, "Light3D", "Stores information on light",
              "Contiene le carattecristiche di una luce"},
             &CreateClassInstance<CLight3DImpl>);
datatype_class_registrant g_material =
    Datatype({catalog_3d::kMaterialClassID, "Material3D", "Stores information on material",
              "Contiene le caratteristiche di un materiale"},
             &CreateClassInstance<CMaterial3DImpl>);
datatype_class_registrant g_object =
    std::move(Datatype({catalog_3d::kObjectClassID, "object3D", "Tridimensional object", "Oggetto tridimensionale"},
                       &CreateClassInstance<CObj3DImpl>)
                  .init_info_factory(&CreateInitInfoInstance<CObj3DInitInfoImpl>));
datatype_class_registrant g_space =
    Datatype({catalog_3d::kSpaceClassID, "space3D", "Tridimensional space", "Spazio tridimensionale"},
             &CreateClassInstance<CSpace3DImpl>);

// A block class in English and Italian with the module's person, licence and
// company.
template <class Block>
block_class_registrant BlockClass(const char* id, const BlockClassTexts& english, const BlockClassTexts& italian)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), english);
    FillBlockClassTexts(registrant.add_language(kItalian), italian);
    registrant.authors().add(kAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// A generator, one name in both languages.
template <class Block>
block_class_registrant Generator(const char* id, const char* english, const char* italian, std::uint32_t bitmap)
{
    return BlockClass<Block>(id, {id, english, kGeneratorCategory, std::int32_t(bitmap)},
                             {id, italian, kItalianGeneratorCategory, std::int32_t(bitmap)});
}

block_class_registrant g_lightGenerator = Generator<CLight3DGenerator>(
    "Light3DGenerator", "This block generate one light", "Questo blocco genera una luce", kLightGeneratorBitmap);
block_class_registrant g_materialGenerator =
    Generator<CMaterial3DGenerator>("Material3DGenerator", "This block generate one material",
                                    "Questo blocco genera un materiale", kMaterialGeneratorBitmap);
block_class_registrant g_objectGenerator = Generator<CObj3DGenerator>(
    "Obj3DGenerator",
    "This block generate one bidimensional rectangle with constant Z axis coordinate.\t\t\tThe input image, when "
    "present, is used as texture; the texture and texture mask file parameters override it.\t\t\tI420, YV12 and "
    "HSV images are not supported, and alpha is not supported on BW, YUYV and UYVY images; color models other "
    "than RGB and BGR are converted into RGB, and deeper pixels into 8 bits per channel, which costs processor "
    "time.\t\t\tThe geometric properties are the position of the reference point, the rotation about the axes "
    "and the side lengths; the other properties are the color, the opacity, the texture and mask files, the "
    "texture orientation and the number of subdivisions.",
    "Questo blocco genera un oggetto tridimensionale", kObjectGeneratorBitmap);
block_class_registrant g_pointGenerator =
    Generator<CPoint3DGenerator>("Point3DGenerator", "This block generate one tridimensional coordinate",
                                 "Questo blocco genera le coordinate tridimensionali", kPointGeneratorBitmap);
block_class_registrant g_spaceGenerator =
    Generator<CSpaceGenerator>("SpaceGenerator", "This block generate one tridimensional space",
                               "Questo blocco genera uno spazio tridimensionale", kSpaceGeneratorBitmap);

// A composition block, one name in both languages.
template <class Block>
block_class_registrant Composition(const char* id, const char* english, const char* italian, std::uint32_t bitmap)
{
    return BlockClass<Block>(id, {id, english, kCompositionCategory, std::int32_t(bitmap)},
                             {id, italian, kItalianCompositionCategory, std::int32_t(bitmap)});
}

block_class_registrant g_objAddLight =
    Composition<CObjAddLight>("ObjAddLight", "This block add four lights to one tridimensional object",
                              "Questo blocco aggiunge fino a quattro luci ad uno oggetto tridimensionale",
                              kObjAddLightBitmap);
block_class_registrant g_objAddMaterial = Composition<CObjAddMaterial>(
    "ObjAddMaterial", "This block set the material properties of one object",
    "Questo blocco imposta le proprietà del materiale di un oggetto tridimensionale", kObjAddMaterialBitmap);
block_class_registrant g_spaceAddLight =
    Composition<CSpaceAddLight>("SpaceAddLight", "Add one light to a tridimensional space. ",
                                "Aggiunge una sorgente di luce ad uno spazio tridimensionale. ", kSpaceAddLightBitmap);
block_class_registrant g_spaceAddObjects =
    Composition<CSpaceAddObj>("SpaceAddObjs", "This block add one object to one tridimensional space",
                              "Questo blocco aggiunge un oggetto ad uno spazio tridimensionale",
                              kSpaceAddObjectsBitmap);

// A labelled-set block: English only, the second person.
template <class Block>
block_class_registrant LabelledSetBlock(const char* id, const char* description, std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {id, description, kCompositionCategory, std::int32_t(bitmap)});
    registrant.authors().add(kSecondAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_labelledSetDouble = LabelledSetBlock<CSpaceAddLabelledSet<double>>(
    "SpaceAddLabelledSetDouble", "Add a Geometric Labelled Set 3D Double to a space", kLabelledSetDoubleBitmap);
block_class_registrant g_labelledSetInt = LabelledSetBlock<CSpaceAddLabelledSet<std::int32_t>>(
    "SpaceAddLabelledSetInt", "Add a Geometric Labelled Set 3D Int to a space", kSpaceAddObjectsBitmap);

block_class_registrant g_glDisplay = BlockClass<CGlDisplay>(
    "GlDisplay", {"Display3D", "Display a tridimensional space (OpenGL Library). ", kOutputCategory, kOutputBitmap},
    {"Display3D", "Visualizza uno spazio tridimensionale (Librearia OpenGL).", "ImmaginiEVideo.Renderizzazione3D.Output",
     kOutputBitmap});

block_class_registrant g_glDraw = [] {
    block_class_registrant registrant("glDraw");
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {"glDraw", "This block draws a 3D space into an image.", kOutputCategory, kOutputBitmap});
    registrant.authors().add(kSecondAuthor);
    registrant.licences().add(kDrawLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(&CreateClassInstance<CglDraw>));
}();

}  // namespace
