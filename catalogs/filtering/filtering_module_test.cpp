// The module QevFiltering as the kernel meets it: its exports, its table of
// registrations byte for byte, its signature in each language (the classes of
// the blocks built so far, each with its row), its people, and its string
// table read through the message facet.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <set>
#include <string>
#include <vector>

#include "catalogs/filtering/filtering_classes.h"
#include "catalogs/filtering/filtering_messages.h"
#include "kernel/objects/resource_table_messages.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace filtering_module_test {

using namespace Qev;
using namespace Qev::testing;

// ---- The expected registrations, in registration order -------------------------------

struct Texts {
    std::string name;
    std::string description;
    std::string category;
    std::int32_t bitmap;
    std::string details;
};

struct Row {
    std::string id;
    Texts english;
    bool hasItalian;
    Texts italian;
    int authors;
    std::string company;
};

const std::vector<Row>& ExpectedRows()
{
    static const std::vector<Row> rows = {
        {"background_subtraction_korvale",
         {"NonParametricBackgroundSubtraction", "Computes the background subtraction basing on a non-parametric model",
          "ImageAndVideo.BackgroundSubtraction", 163, ""},
         false, {}, 1, "sorvel"},
        {"bg_brightness_cromaticity_distortion",
         {"BrightnessChromaticityDistortion",
          "Implements the background subtraction via the brightness/cromaticity distortion method,as explained in "
          "the paper \"A statistical approach for real-time robust background subtraction and shadow detection\"",
          "ImageAndVideo.BackgroundSubtraction", 158, ""},
         false, {}, 1, "sorvel"},
        {"bouncing_ball",
         {"BouncingBall",
          "Computes the dynamics of a bouncing ball. As long as the input signal is slow (below a given threshold) "
          "the poisition of the ball (the output signal) tracks the input signal. If the threshold is exceeded, the "
          "ball detaches from the input signal and evolves autonomously basing on its initial speed and on the "
          "given accelleration (gravity). The ball looses a percentage of its energy when bouncing against the "
          "floor or the roof. The block works on a single dimensions, thus, since the ball is subject to gravity "
          "accelleration, you should usually feed the block with a positionalong the vertical axis.",
          "Math.Physics", 165, ""},
         false, {}, 1, "sorvel"},
        {"camera_correction",
         {"CameraCorrection",
          "Digital camera usually introduces significant distortion caused by the camera and lens. These "
          "distortions cause errors in any analysis of the image. This block corrects these distortion using "
          "intrinsic camera parameters and distortion coefficients.",
          "ImageAndVideo.Processing", 162,
          "The intrinsic camera parameters are focal lengths fx, fy, and principal point coordinates cx, cy. The "
          "distortion is characterized by two coefficients of radial distortions k1, k2 and two coefficients of "
          "tangential distortions p1, p2.\nThe undistorted coordinates xu and yu of point with coordinates (xd, yd) "
          "are computed in accordance with the following formulas:\nxu = xd * (1 + k1*r^2 + k2*r^4) + 2*p1*xd*yd + "
          "p2 * ( r^2 + 2* xd^2 )\nyu = yd * (1 + k1*r^2 + k2*r^4) + 2*p1*xd*yd + p2 * ( r^2 + 2* yd^2 )\nHere r^2 "
          "= xd^2 + yd^2,  xd = (j-cx)/fx, yd = (i-cy)/fy; i and j are row and columns numbers of the pixel. The "
          "pixel value is computed using bilinear interpolation of four nearest pixel of the source image. If "
          "undistorted coordinates are outside the image, then the destination pixel is not changed."},
         false, {}, 3, "sorvel"},
        {"kinematic_model",
         {"KinematicModel", "Computes the evelution of a monodimensional kinematic model", "Math.Physics", 164, ""},
         false, {}, 1, "sorvel"},
        {"linear_kalman_filter",
         {"LinearKalmanFilter", "Filters the incoming data via a linear Kalman filter", "Math.Filtering", 157, ""},
         false, {}, 3, "sorvel"},
        {"mhi", {"QuantityOfMotion", "Computes the quantity of motion of a silhouette", "ImageAndVideo.Analysis", 160, ""},
         false, {}, 3, "tenquil"},
        {"proximity",
         {"ImgToTemplateProximty",
          "Compare an image with a template and return the image differences, using proximity algorithm. ",
          "ImageAndVideo.Tracking", 159, ""},
         true,
         {"Misure di vicinanza",
          "Compara un'immagine con un riferimento e restituisce le differenze tra le immagini, utilizzando un "
          "algoritmo di verosimiglianza. ",
          "Immagini.Effetti", 159, ""},
         3, "tenquil"},
        {"remap",
         {"Remap", "Modify the input image according to the X and Y input map tables.", "ImageAndVideo.Processing",
          161, ""},
         true,
         {"Rimappa", "Modifica l'immagine in ingresso utilizzando le due mappe X ed Y in ingresso.", "Immagini.Effetti",
          161, ""},
         3, "tenquil"},
    };
    return rows;
}

// The classes of the module's blocks, in registration order.
const std::vector<std::string> kRegistered = {"background_subtraction_korvale",
                                              "bg_brightness_cromaticity_distortion",
                                              "bouncing_ball",
                                              "camera_correction",
                                              "kinematic_model",
                                              "linear_kalman_filter",
                                              "mhi",
                                              "proximity",
                                              "remap"};

std::string Text(const char* text) { return text ? text : ""; }

TEST(FilteringModule, ItsTableHasTheNineRowsByteForByte)
{
    const auto table = filtering::FilteringClasses();
    const std::vector<Row>& expected = ExpectedRows();
    ASSERT_EQ(table.size(), 9u);
    ASSERT_EQ(expected.size(), 9u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const filtering::FilteringClass& row = table[i];
        const Row& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(Text(row.id), e.id);
        EXPECT_EQ(Text(row.english.name), e.english.name);
        EXPECT_EQ(Text(row.english.description), e.english.description);
        EXPECT_EQ(Text(row.english.category), e.english.category);
        EXPECT_EQ(static_cast<std::int32_t>(row.english.bitmap), e.english.bitmap);
        EXPECT_EQ(Text(row.english.details), e.english.details);
        ASSERT_EQ(row.italian != nullptr, e.hasItalian);
        if (row.italian) {
            EXPECT_EQ(Text(row.italian->name), e.italian.name);
            EXPECT_EQ(Text(row.italian->description), e.italian.description);
            EXPECT_EQ(Text(row.italian->category), e.italian.category);
            EXPECT_EQ(static_cast<std::int32_t>(row.italian->bitmap), e.italian.bitmap);
            EXPECT_EQ(row.italian->details, nullptr);
        }
        EXPECT_EQ(row.authors, e.authors);
        EXPECT_EQ(Text(row.company), e.company);
        EXPECT_EQ(filtering::FindFilteringClass(e.id.c_str()), &row);
    }
    EXPECT_EQ(filtering::FindFilteringClass("ImgToTemplateProximty"), nullptr);
    EXPECT_EQ(filtering::FindFilteringClass(nullptr), nullptr);
}

// ---- The module alone, in a process of its own --------------------------------------------

template <class F>
F Export(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

IDllSignature* SignatureOf(void* module, std::int32_t language)
{
    return Export<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature")(language);
}

const Row& ExpectedRow(const std::string& id)
{
    for (const Row& row : ExpectedRows())
        if (row.id == id)
            return row;
    throw std::logic_error("no row " + id);
}

// Every class info of the signature against its row, in the language asked
// for (English where the row has no Italian texts).
void ExpectRegistrations(IDllSignature& signature, bool italian)
{
    auto* blocks = signature.GetBlockClassInfos();
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(kRegistered.size()));
    for (std::size_t i = 0; i < kRegistered.size(); ++i) {
        const Row& row = ExpectedRow(kRegistered[i]);
        const Texts& texts = italian && row.hasItalian ? row.italian : row.english;
        ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(info->GetID()), row.id);
        EXPECT_EQ(Text(info->GetName()), texts.name);
        EXPECT_EQ(Text(info->GetDescription()), texts.description);
        EXPECT_EQ(Text(info->GetLibrary()), texts.category);
        EXPECT_EQ(Text(info->GetDetails()), texts.details);
        EXPECT_EQ(info->GetBitmap(), texts.bitmap);
        EXPECT_EQ(Text(info->GetCompany()), row.company);
        EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
        const STRING_ARRAY* authors = info->GetAuthors();
        ASSERT_NE(authors, nullptr);
        ASSERT_EQ(authors->count, row.authors);
        EXPECT_STREQ(authors->items[0], filtering::kFirstAuthor);
        if (row.authors == 3) {
            EXPECT_STREQ(authors->items[1], filtering::kSecondAuthor);
            EXPECT_STREQ(authors->items[2], filtering::kThirdAuthor);
        }
    }
}

TEST(FilteringModule, ItsExportsIdentifyIt)
{
    InOwnProcess(QEV_FILTERING_MODULE, [](void* module) {
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Filtering_C0BD5B00-5336-424d-A241-F136EDBBBAE5");
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     filtering::kModuleIdentifier);
        EXPECT_STREQ(Export<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_FALSE(Export<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        // A module of the current kind: no catalog factory.
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(FilteringModule, ItsSignatureInEachLanguageHoldsItsBlocksAndItsPeople)
{
    for (const std::int32_t first : {1040, 1033, 1031}) {
        SCOPED_TRACE(first);
        InOwnProcess(QEV_FILTERING_MODULE, [first](void* module) {
            IDllSignature* signature = SignatureOf(module, first);
            ASSERT_NE(signature, nullptr);
            EXPECT_STREQ(signature->GetCatalogID(), "base");
            ExpectRegistrations(*signature, first == 1040);
            // Block classes and the people they name, nothing else.
            EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetClockClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetPatchStorageClassInfos()->GetCount(), 0);
            auto* authors = signature->GetAuthorInfos();
            ASSERT_EQ(authors->GetCount(), 3);
            std::set<std::string> ids;
            for (std::int32_t i = 0; i < 3; ++i)
                ids.insert(Text(authors->GetAt(i)->GetID()));
            EXPECT_EQ(ids, (std::set<std::string>{filtering::kFirstAuthor, filtering::kSecondAuthor,
                                                  filtering::kThirdAuthor}));
            if (first != 1040) {
                // Italian asked later still gives the Italian records.
                IDllSignature* italian = SignatureOf(module, 1040);
                ASSERT_NE(italian, nullptr);
                ExpectRegistrations(*italian, true);
            }
        });
    }
}

// ---- The string table through the message facet -------------------------------------------

TEST(FilteringModule, ItsTextsAreReadByNumberThroughTheMessageFacet)
{
    // The module's lookup registered for a handle of the test's own.
    static const int handle = 0;
    tqc::RegisterStringTable(&handle, &filtering::LookUpFilteringMessage);
    tqc::resource_table_messages<char> messages(&handle);
    const std::messages<char>& facet = messages;
    const std::string kColourModel = "BC distrosion backgound subtraction blocks only works on RGB or RGBA images.";
    struct Case {
        const char* locale;
        std::messages_base::catalog catalog;
    } cases[] = {{"C", 0}, {"en_US.UTF-8", 1033}, {"it_IT.UTF-8", 1040}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        std::locale locale;
        try {
            locale = std::locale(c.locale);
        } catch (const std::runtime_error&) {
            continue;  // not installed here
        }
        const auto catalog = facet.open("", locale);
        EXPECT_EQ(catalog, c.catalog);
        // English only: Italian falls back to the module's neutral text.
        EXPECT_EQ(facet.get(catalog, 0, filtering::IDS_BC_COLOR_MODEL, "default"), kColourModel);
        EXPECT_EQ(facet.get(catalog, 0, filtering::IDS_BC_TRAINING, "default"), "Training");
        EXPECT_EQ(facet.get(catalog, 0, filtering::IDS_BC_INPUT, "default"), "Input image");
        EXPECT_EQ(facet.get(catalog, 0, 4321, "default"), "default");
        facet.close(catalog);
    }
    // A named catalog or an unknown locale opens nothing.
    EXPECT_EQ(facet.open("filtering", std::locale::classic()), -1);
    tqc::UnregisterStringTable(&handle);
}

}  // namespace filtering_module_test
