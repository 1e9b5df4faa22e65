// The registration of the module Qev3D, catalog "3D": the catalog in English
// and Italian, the person and the licence its classes name, and its
// datatypes, in this order: the light, the material, the object (with its
// init info) and the space. The classes name the company "sorvel", which the base
// datatypes module registers.
#include <cstdint>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/light_3d.h"
#include "catalogs/3d/datatypes/material_3d.h"
#include "catalogs/3d/datatypes/obj_3d.h"
#include "catalogs/3d/datatypes/obj_3d_init_info.h"
#include "catalogs/3d/datatypes/space_3d.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kAuthor = "maren_solvi";
constexpr const char* kLicence = "3D_license";
constexpr const char* kCompany = "sorvel";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 32, 32, 24, icon_colours::kBlue}};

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

}  // namespace
