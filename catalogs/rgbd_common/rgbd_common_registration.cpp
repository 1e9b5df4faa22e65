// The registration of the module QevRGB-D_Common, catalog "RGB-D_Common", in
// English: the datatype K_User (with its init info), the catalog, and the
// company, licence and person its classes name, in this order.
#include <cstdint>

#include "catalogs/rgbd_common/datatypes/k_user.h"
#include "catalogs/rgbd_common/datatypes/k_user_init_info.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "RGB-D_Common_author";
constexpr const char* kCompany = "RGB-D_Common_company";
constexpr const char* kLicence = "RGB-D_Common_license";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 32, 32, 24, icon_colours::kGreen}};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

datatype_class_registrant MakeUserRegistrant()
{
    datatype_class_registrant registrant(rgbd::kUserClassID);
    registrant.add_language(kEnglish).name("K_User").description("This datatype is used to store Kinect user data");
    registrant.authors().add(kAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    registrant.factory(&CreateClassInstance<CK_UserImpl>);
    return std::move(registrant.init_info_factory(&CreateInitInfoInstance<CK_UserInitInfoImpl>));
}

datatype_class_registrant g_user = MakeUserRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(rgbd::kCatalogID)
    .add_language(kEnglish).name("RGB-D Common")
        .description("Catalog that contains common blocks to be used with RGB-D cameras")
        .bitmap(kCatalogBitmap).registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel").description("Sorvel Laboratories").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("RGB-D common catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Ilse Varga").description("Developer of the RGB-D catalogs").registrant();

}  // namespace
