// The module QevBase as the kernel meets it: its exports, its signature in
// English for every language, the registration of every class byte for byte,
// and its classes in the kernel's catalog "base".
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/image/image_description.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

// ---- The expected registrations, in registration order -------------------------------
// The rows of the later blocks join this table at their positions in the module's order.

struct ClassRow {
    std::string id;
    std::string name;
    std::string description;
    std::string library;
    std::int32_t bitmap;
    std::string notes;
};

const std::vector<ClassRow>& ExpectedClasses()
{
    static const std::vector<ClassRow> rows = {
        {"SetReset", "Set-Reset", "This blocks implements a set-reset flip-flop.", "FlowAndControlStructures", 8079,
         ""},
        {"ThresholdCrossing", "ThresholdCrossingDetector",
         "This blocks outputs a bang whenever a given threshold is crossed.", "FlowAndControlStructures", 116, ""},
        {"Counter", "Counter", "This block counts the number of inputs", "FlowAndControlStructures", 129, ""},
        {"Bayer2RBG", "BayerToRgb",
         "Convert Bayer-format images into color images. Bayer-format is a raw format output of certain color "
         "cameras. A Bayer-format image appears in Qevra as a BW image. ",
         "ImageAndVideo.Converter", 8132, ""},
        {"GrayToColor", "GrayToColor", "Converts a gray scaled image into a colored image",
         "ImageAndVideo.Processing.ColorFormat", 134, ""},
        {"Histogram", "HistogramSimple",
         "Calculate the histogram of the image, operating on uniform bins of unitary size, i.e., each bin spans one "
         "color level. In an 8 bit image, where color levels span the range [0-255] there are 255 bins: [0-1], "
         "[1-2], [2-3], ..., [254-255]. ",
         "ImageAndVideo.Analysis", 102, ""},
        {"image_getdescription", "ImageGetDescription", CImageGetDescription::kDescription, "ImageAndVideo", 8084,
         ""},
        {"ImageExtractEvenOdd", "ExtractImageField",
         "Extract a field (even or odd depending on an user choice) from an interlaced frame",
         "ImageAndVideo.Processing", 110, ""},
        {"Split", "ImageSplit", "Splits an image into two halfs (horizontally or vertically)",
         "ImageAndVideo.Processing", 148, ""},
        {"image_to_matrix", "ImageToMatrix", "Converts an image to a matrix", "ImageAndVideo.Converter", 8077, ""},
        {"keystone", "KeyStoneCorrection", "Perform the keystone correction on an image.", "ImageAndVideo.Processing",
         8086, ""},
        {"MagicMirror", "MagicMirror",
         "This block deforms the input image as if it was reflected by some special kinds of mirrors. Three "
         "different mirror types are provided, and the percentage of deformation due to each single mirror can be "
         "specified by the user.",
         "ImageAndVideo.Effects", 8133, ""},
        {"FlipFlipD", "FlipFlopD",
         "This block implement the behaviour of D-type flip flop with some enhancement.The user acting on the "
         "'mode' parameter can select if the input value is copied into output when the clock rise (0 -> 1), fall "
         "(1 -> 0) or each time a dataype arrives on the clock input.The block also have an input to set the "
         "startup value and a 'reset' input to reset the output to the startup value.\r\n-- REMARKS --\r\nThe "
         "'value' input and 'statup value' input must receive the same type of datatype. The 'reset' input act like "
         "a trigger, when a new datatype arrives the output is set to the 'startup value'.",
         "FlowAndControlStructures", 8146, ""},
        {"Monostable", "Monostable", "This block realize monostable component", "FlowAndControlStructures", 8088, ""},
        {"Trigger", "Trigger",
         "This block acts like a switch which is always open, i.e., data does not pass through it. When a command is "
         "given the switch is closed just the time to let one datatype to pass through, then, the switch is open "
         "again",
         "FlowAndControlStructures", 123, ""},
        {"Special Char", "SpecialCharacterGenerator",
         "This block generates a special character, such as a newline, a tab, etc.", "String.Generator", 8083, ""},
    };
    return rows;
}

std::string Text(const char* text) { return text ? text : ""; }

// A module builds its class infos in the first language it is asked for: the
// module is asked for Italian first, in a process of its own.
TEST(BaseModule, AskedInItalianFirstItGivesTheEnglishRecordsOfEveryClass)
{
    InOwnProcess(QEV_BASE_MODULE, [](void* module) {
        auto identifier =
            reinterpret_cast<QevUserDll_GetDllIdentifier_t>(::dlsym(module, "QevUserDll_GetDllIdentifier"));
        auto signatureOf =
            reinterpret_cast<QevUserDll_GetDllSignature_t>(::dlsym(module, "QevUserDll_GetDllSignature"));
        ASSERT_NE(identifier, nullptr);
        ASSERT_NE(signatureOf, nullptr);
        EXPECT_STREQ(identifier(), "Base_6F0C2D7E-3B1A-4E59-9C84-27D5A1B3E960");
        for (std::int32_t language : {1040, 1033}) {
            IDllSignature* signature = signatureOf(language);
            ASSERT_NE(signature, nullptr);
            EXPECT_STREQ(signature->GetCatalogID(), "base");
            auto* blocks = signature->GetBlockClassInfos();
            const auto& rows = ExpectedClasses();
            ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(rows.size()));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(rows[i].id);
                ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
                EXPECT_EQ(Text(info->GetID()), rows[i].id);
                EXPECT_EQ(Text(info->GetName()), rows[i].name);
                EXPECT_EQ(Text(info->GetDescription()), rows[i].description);
                EXPECT_EQ(Text(info->GetDetails()), "");
                EXPECT_EQ(Text(info->GetNotes()), rows[i].notes);
                EXPECT_EQ(Text(info->GetLibrary()), rows[i].library);
                EXPECT_EQ(info->GetBitmap(), rows[i].bitmap);
                EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
                EXPECT_EQ(Text(info->GetCompany()), "sorvel");
                const STRING_ARRAY* authors = info->GetAuthors();
                ASSERT_NE(authors, nullptr);
                ASSERT_EQ(authors->count, 1);
                EXPECT_STREQ(authors->items[0], "sorvel_blocks_author");
            }
            // Block classes only.
            EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        }
    });
}

TEST(BaseModule, TheKernelCatalogHasEveryClassByItsIdWithItsBitmap)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Base");
    for (const ClassRow& row : ExpectedClasses()) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(row.id.c_str());
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_EQ(Text(blockClass->GetName()), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        ASSERT_NE(blockClass->GetAuthors(), nullptr);
        EXPECT_EQ(blockClass->GetAuthors()->GetCount(), 1) << row.id;
        Held<IBlock> block(Services().CreateBlock("base", row.id.c_str()));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
    // Patch files and lookups use the class id, not the registered name.
    EXPECT_FALSE(base->GetBlockClasses()->Contains("Set-Reset"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("ThresholdCrossingDetector"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("setreset"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("FlipFlopD"));
}

}  // namespace
