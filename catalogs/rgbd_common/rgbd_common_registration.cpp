// The registration of the module QevRGB-D_Common, catalog "RGB-D_Common", in
// English: the datatype K_User (with its init info), the catalog, the company,
// licence and person its classes name, and the block UsersDataManager, in
// this order.
#include <cstdint>

#include "catalogs/rgbd_common/datatypes/k_user.h"
#include "catalogs/rgbd_common/datatypes/k_user_init_info.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/users_data_manager.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "RGB-D_Common_author";
constexpr const char* kCompany = "RGB-D_Common_company";
constexpr const char* kLicence = "RGB-D_Common_license";

constexpr const char* kLibrary = "ImageAndVideo.RGB-D Cameras";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kUsersDataManagerBitmap = 108;
constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kUsersDataManagerBitmap, 112, 48, 24, icon_colours::kGreen},
};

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

// A block class of the module's person, company and licence, in this order.
block_class_registrant Block(const char* id, const BlockClassTexts& texts,
                             block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(std::move(factory)));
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

namespace {

block_class_registrant g_usersDataManager = Block(
    "UsersDataManager",
    {"UsersDataManager",
     "This block manages data from any RGB-D Extractor block\nit extracts users's data from the input labelled set, "
     "the 'Number of outputs' parameter is used to set the quantity of data that will be extracted\r\n-- REMARKS "
     "--\r\nThe data is ordered accordingo to the 'Selection mode' parameter, the order of the outputs can be reset "
     "using the 'Reset' parameterThe input has to be a labelled set of Kinect users so connect this block with the "
     "'Kinect extractor' block \nThe extracted data of each user consists of: \nthe extracted user's label\nthe "
     "user status, it can be: 'Detected','Identifying','Tracking','Need calibrtion pose'labelled set of 2D "
     "coordinates of extracted user's skeleton\nlabelled set of 3D coordinates of extracted user's skeleton\n"
     "extracted user's 2D blob\na boolean output that tells if the data is the last available or is old\n",
     kLibrary, kUsersDataManagerBitmap},
    &CreateClassInstance<CUsersDataManager>);

}  // namespace
