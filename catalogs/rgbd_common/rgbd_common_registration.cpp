// The registration of the module QevRGB-D_Common, catalog "RGB-D_Common", in
// English, in this order: the blocks Draw2DSkeleton and CreateSkeleton3D-Double,
// the datatype K_User (with its init info), the catalog, the company, licence
// and person its classes name, and the block UsersDataManager. The class ids
// stand in stored patches (also under the older catalog "KINECT", which the
// kernel redirects here): they never change.
//
// CreateSkeleton3D-Double names a person, the licence and the company of
// catalog "base"; the module registers their records too, since a catalog
// finds the records its classes name among its own.
#include <cstdint>

#include "catalogs/rgbd_common/create_skeleton_3d.h"
#include "catalogs/rgbd_common/datatypes/k_user.h"
#include "catalogs/rgbd_common/datatypes/k_user_init_info.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/draw_2d_skeleton.h"
#include "catalogs/rgbd_common/users_data_manager.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "RGB-D_Common_author";
constexpr const char* kCompany = "RGB-D_Common_company";
constexpr const char* kLicence = "RGB-D_Common_license";

constexpr const char* kCamerasLibrary = "ImageAndVideo.RGB-D Cameras";
constexpr const char* kLabelledSetLibrary = "DataStructures.LabelledSet";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kUsersDataManagerBitmap = 108;
constexpr std::uint32_t kDraw2DSkeletonBitmap = 110;
constexpr std::uint32_t kCreateSkeleton3DBitmap = 116;
constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kUsersDataManagerBitmap, 112, 48, 24, icon_colours::kGreen},
    {kDraw2DSkeletonBitmap, 48, 80, 24, icon_colours::kOrange},
    {kCreateSkeleton3DBitmap, 42, 42, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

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

block_class_registrant g_draw2DSkeleton = Block(
    "Draw2DSkeleton",
    {"Draw2DSkeleton",
     "Draws a 2D skeleton using Kinect data\nThe user can choose to draw the skeleton lines and/or joints' points\n"
     "joints' points and skeleon lines can be drawn using different colors and dimensions\nthe block reqiures an "
     "input image on which the block will draw the skeleton\n\r\n-- REMARKS --\r\nthe supported image formats "
     "are:\nBW\nRGB\nBGR\nBGRA\nRGBA\nthis block requires a labelled set of point2DDouble and an image as input "
     "\n\r\n-- ERRORS --\r\n\r\n- DURING THE INITIALIZATION PHASE -\r\n'Input image format unsupported'\nThe input "
     "image format is unsupported change the format to a supported one.\n",
     kCamerasLibrary, kDraw2DSkeletonBitmap, nullptr,
     "The following labels are searched in the input labelled set and then the block tryes to draw the skeleton "
     "and/or the points:\nhead\nneck\nleft_shoulder\nright_shoulder\nleft_elbow\nright_elbow\nleft_hand\nright_hand"
     "\ntorso\nleft_hip\nright_hip\nleft_knee\nright_knee\nleft_foot\nright_foot\ncenter_of_mass\n"},
    &CreateClassInstance<CDrawUserSkeleton>);

block_class_registrant MakeCreateSkeletonRegistrant()
{
    block_class_registrant registrant("CreateSkeleton3D-Double");
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {"CreateSkeleton3D",
                         "The block allows to group 3d objects into a geometric labelled set. The block can create "
                         "geometric labelled set 3d datatype according to INPUT TYPE parameter.\nThis block accepts "
                         "geometric int inputs ",
                         kLabelledSetLibrary, kCreateSkeleton3DBitmap});
    registrant.authors().add(base_catalog::kDatatypesAuthor);
    registrant.licences().add(base_catalog::kLicence);
    registrant.companies().add(base_catalog::kCompany);
    return std::move(registrant.factory(&CreateClassInstance<CCreateSkeleton3D>));
}

block_class_registrant g_createSkeleton3D = MakeCreateSkeletonRegistrant();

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
     kCamerasLibrary, kUsersDataManagerBitmap},
    &CreateClassInstance<CUsersDataManager>);

// The records of catalog "base" that CreateSkeleton3D-Double names, as the
// base datatypes module registers them there.
author_registrant g_baseAuthor = author_registrant(base_catalog::kDatatypesAuthor)
    .add_language(kEnglish).name("Sorvel datatypes team").description("Author of the base datatypes").registrant();
licence_registrant g_baseLicence = licence_registrant(base_catalog::kLicence)
    .add_language(kEnglish).name("Software Licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();
company_registrant g_baseCompany = company_registrant(base_catalog::kCompany)
    .add_language(kEnglish).name("Sorvel").description("Sorvel").registrant();

}  // namespace
