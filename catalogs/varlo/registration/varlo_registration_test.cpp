// The registration of the module QevVarlo, each check in a process that loads
// the module alone: its exports, its catalog record, its author, company and
// licence, every registered block class against its row of the catalog's
// table, its bitmaps, and a start that maps none of the libraries of its
// implementation part. The kernel's start lists the catalog.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "sdk/class_bitmaps.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace varlo_registration_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalogDescription =
    "The Varlo library collects software modules and patches designed for the requirements of the Varlo project.";

constexpr const char* kTsvDescription =
    "Read  TSV file from Qualisys. The file must contains at least markers name.\n"
    "In the TSV export settings window check: \n"
    "- Include TSV header\n"
    "- Export time data for every frame\n"
    "- Export column headers\n"
    "- Include TSV header\n";
constexpr const char* kSmpteLayout =
    "SMPTE time code little endian format:\r\n"
    " Bit 0 \xE2\x80\x93 4: Hours\r\n"
    " Bit 5 \xE2\x80\x93 10: Minutes\r\n"
    " Bit 11 \xE2\x80\x93 16: Seconds\r\n"
    " Bit 17 \xE2\x80\x93 21: Frame\r\n"
    " Bit 22 \xE2\x80\x93 30: Sub frame\r\n"
    " Bit 31: Valid bit\r\n";

constexpr const char* kTsvWriterNotes =
    "By default, the block writes the data in a Qualisys compatible format. To this aim, an header is written in "
    "the file which is needed by Qualisys to correctly read the data; the header is needed even if you plan to read "
    "the generated file through the Qevra QualisysTsvreader block.\r\n"
    "However, the user can decide to omit such header; this makes the resulting file not compatible with the "
    "Qualisys software, but easier to be imported in third parties software (e.g., Calc, Excel, Matlab). In this "
    "case, since the column names are not written: it is up to the user to remember the meaning of each column\r\n"
    "\r\n"
    "'Labels mode' parameter: the column number of the generated file must uniquely identify a marker (label), "
    "otherwise reading back the file will be impossible. However, the labels available in the input dataset might "
    "change during time (e.g., missing markers when capturing, new markers available, etc), thus, the problem arises "
    "to decide which labels (and hence which columns) will be written to file. The user can select among six "
    "possible solutions, through the 'Labels mode' parameter:\r\n"
    " Custom: the user can specify the number of labels and, for each label, its value. Note that the set of "
    "user-specified labels is furtherly processed by the block to get rid of empty or duplicate labels";

// The catalog's classes. A null description is the implementer's text, whose
// opening is given instead; a null details or notes has none, an empty one
// the implementer's.
struct BlockRow {
    const char* id;
    const char* name;
    const char* library;
    std::int32_t bitmap;
    const char* licence;
    const char* author;
    const char* description;
    const char* details;
    const char* notes;
};

constexpr const char* kFilesAuthor = "sorvel_datatypes_author";
constexpr const char* kAuthor = "varlo_author";
constexpr const char* kImplementers = "";

constexpr BlockRow kRows[] = {
    {"QualisysC3DReader", "QualisysC3DReader", "Varlo.C3D.Input", 8202, "dedo_rerover", kFilesAuthor, nullptr,
     nullptr, nullptr},
    {"Qualisys6DTSVReader", "Qualisys6DTSVReader", "Varlo.TSV.Input", 8199, "dedo_rerover", kFilesAuthor,
     kTsvDescription, nullptr, nullptr},
    {"qualisys_rtprotocol_decoder", "QualisysRTProtocolDecoder", "Varlo", 109, "license", kAuthor,
     "Decodes the Raw Data received from the Qualisys QTM software via the OSC RealTime protocol.",
     "The OSC Realtime protocol of QTM can also be decoded by using \"standard\" Qevra OSC blocks. However, "
     "receiving data about all the markers is not strainghforward, as the number unidentified QTM trajectories is "
     "time-varying. This block gets all such data as once, building labelled-sets as output",
     kImplementers},
    {"qualisys_smpte_decoder", "QualisysSmpteDecoder", "Varlo;TimeAndDate.Processing", 106, "license", kAuthor,
     "Decodes an SMPTE timecode from an integer number. The SMPTE is assumed to be encoded with the same format "
     "used in the Qualisys RT protocol (see details).",
     kSmpteLayout, kImplementers},
    {"qualisys_smpte_encoder", "QualisysSmpteEncoder", "Varlo;TimeAndDate.Processing", 107, "license", kAuthor,
     "Encodes an SMPTE timecode to an integer number, to make it suitable, for instance, to be sent via OSC. The "
     "encoding protocol is the one used by the Qualisys RT communication protocol (see details).",
     kSmpteLayout, kImplementers},
    {"QualisysTSVReader", "QualisysTSVReader", "Varlo.TSV.Input", 8199, "dedo_rerover", kFilesAuthor,
     kTsvDescription, nullptr, nullptr},
    {"QualisysTSVWriter", "QualisysTSVWriter", "Varlo.TSV.Output", 8201, "dedo_rerover", kFilesAuthor,
     "Writes to file a geometric labelled set of 3d points. Points coordinates are written as tab-separated "
     "values, using the same format of the Qualisys software.",
     nullptr, kTsvWriterNotes},
    {"smpte_decoder", "SmpteDecoder", "Varlo;Audio.Converter", 102, "license", kAuthor,
     "Decodes an SMPTE timecode from the audio signal.", kImplementers, kImplementers},
    {"smpte_encoder", "SmpteEncoder", "Varlo;Audio.Converter", 105, "license", kAuthor,
     "Encodes an SMPTE timecode to an audio signal.", kImplementers, kImplementers},
    {"timecode_generator", "TimeCodeGenerator", "Varlo;TimeAndDate.Generator", 108, "license", kAuthor,
     "Generatae a timecode starting locked to the input audio clock signal.", nullptr, kImplementers},
    {"wave_file_writer", "WaveFileWriter", "Varlo;TimeSeries.Output", 101, "license", kAuthor,
     "Write the input time series as a wav file.", nullptr, kImplementers},
};

// The classes whose blocks are not part of the module yet: none now.
const std::set<std::string> kAwaitedBlocks = {};

void ExpectText(const char* actual, const char* expected, const char* what)
{
    SCOPED_TRACE(what);
    if (expected == nullptr) {
        EXPECT_EQ(actual, nullptr);
    } else if (expected[0] == '\0') {
        ASSERT_NE(actual, nullptr);
        EXPECT_GT(std::string(actual).size(), 20u);
    } else {
        ASSERT_NE(actual, nullptr);
        EXPECT_STREQ(actual, expected);
    }
}

TEST(VarloRegistration, ItsExportsNameTheModuleInEnglishOnly)
{
    InOwnProcess(QEV_VARLO_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Varlo_0B281D62-8D15-49da-A0CC-2463676CEB3F");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The module is of the current kind: no catalog factory.
        EXPECT_EQ(ModuleExport<void*>(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

class VarloRegistrationLanguage : public ::testing::TestWithParam<std::int32_t> {};

// Any language answers with the English records.
TEST_P(VarloRegistrationLanguage, GivesTheCatalogAndEveryRegisteredClassAsItsRow)
{
    const std::int32_t language = GetParam();
    InOwnProcess(QEV_VARLO_MODULE, [language](void* module) {
        ExpectCatalogRecord(module, "Varlo", 100, {language, 1033, "Varlo", kCatalogDescription});
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        auto* infos = signature->GetBlockClassInfos();
        std::int32_t next = 0;
        for (const BlockRow& row : kRows) {
            SCOPED_TRACE(row.id);
            if (!infos->Contains(row.id)) {
                EXPECT_EQ(kAwaitedBlocks.count(row.id), 1u) << "not registered";
                continue;
            }
            EXPECT_EQ(kAwaitedBlocks.count(row.id), 0u) << "registered, but awaited";
            ASSERT_LT(next, infos->GetCount());
            ILibraryObjectClassInfo* info = infos->GetAt(next++);
            EXPECT_STREQ(info->GetID(), row.id) << "declaration order";
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetLibrary(), row.library);
            EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), row.bitmap);
            if (row.description)
                ExpectText(info->GetDescription(), row.description, "description");
            ExpectText(info->GetDetails(), row.details, "details");
            ExpectText(info->GetNotes(), row.notes, "notes");
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), row.licence);
            ASSERT_NE(info->GetAuthors(), nullptr);
            ASSERT_EQ(info->GetAuthors()->count, 1);
            EXPECT_STREQ(info->GetAuthors()->items[0], row.author);
        }
        EXPECT_EQ(infos->GetCount(), next) << "classes that are no row of the table";
        EXPECT_EQ(next, 11 - static_cast<std::int32_t>(kAwaitedBlocks.size()));
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, VarloRegistrationLanguage, ::testing::Values(1033, 1040));

TEST(VarloRegistration, TheC3DReaderSaysItReadsNoAnalogData)
{
    InOwnProcess(QEV_VARLO_MODULE, [](void* module) {
        ILibraryObjectClassInfo* info = ModuleSignature(module, 1033)->GetBlockClassInfos()->GetByID(
            "QualisysC3DReader");
        const std::string description = info->GetDescription();
        EXPECT_EQ(description.rfind("Read C3D file format. ", 0), 0u) << description;
        EXPECT_NE(description.find("C3D"), std::string::npos);
        const std::string ending = "\nActually the block doesn't read analod data.";
        ASSERT_GT(description.size(), ending.size());
        EXPECT_EQ(description.substr(description.size() - ending.size()), ending);
    });
}

TEST(VarloRegistration, RegistersItsAuthorCompanyAndLicence)
{
    InOwnProcess(QEV_VARLO_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_EQ(signature->GetCompanyInfos()->GetCount(), 1);
        IObjectClassInfo* company = signature->GetCompanyInfos()->GetAt(0);
        EXPECT_STREQ(company->GetID(), "sorvel");
        ASSERT_NE(company->GetDetails(), nullptr);
        EXPECT_STRNE(company->GetDetails(), "");
        ASSERT_EQ(signature->GetLicenceInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetLicenceInfos()->GetAt(0)->GetID(), "license");
        ASSERT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
        IObjectClassInfo* author = signature->GetAuthorInfos()->GetAt(0);
        EXPECT_STREQ(author->GetID(), "varlo_author");
        EXPECT_NE(std::string(author->GetDescription()).find('@'), std::string::npos) << "an e-mail address";
    });
}

TEST(VarloRegistration, CarriesEveryBitmapOfItsClassesAndItsCatalog)
{
    InOwnProcess(QEV_VARLO_MODULE, [](void* module) {
        for (const std::uint32_t id : {100u, 101u, 102u, 103u, 104u, 105u, 106u, 107u, 108u, 109u, 110u, 8199u,
                                       8201u, 8202u, 8203u, 8204u}) {
            SCOPED_TRACE(id);
            const BitmapFormat format = ModuleBitmapFormat(module, id);
            EXPECT_EQ(format.width, 32);
            EXPECT_EQ(format.height, 32);
        }
    });
}

TEST(VarloRegistration, LoadsWithoutTheLibrariesOfItsImplementationPart)
{
    InOwnProcess(QEV_VARLO_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        EXPECT_EQ(mapped.find("libltc"), std::string::npos);
        EXPECT_EQ(mapped.find("libxerces"), std::string::npos);
        EXPECT_EQ(mapped.find("QevVarlo_impl"), std::string::npos);
    });
    const std::string implementation = ImplementationPartFileName(QEV_VARLO_MODULE);
    EXPECT_TRUE(std::filesystem::exists(implementation)) << implementation;
}

TEST(VarloRegistration, TheKernelStartsWithTheCatalog)
{
    InOwnProcess([] {
        auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
        ASSERT_NE(catalogs, nullptr);
        ICatalog* varlo = catalogs->GetCatalogs()->GetByID("Varlo");
        ASSERT_NE(varlo, nullptr);
        EXPECT_STREQ(varlo->GetName(), "Varlo");
        EXPECT_EQ(varlo->GetBlockClasses()->GetCount(), 11 - static_cast<std::int32_t>(kAwaitedBlocks.size()));
        EXPECT_EQ(MappedFiles().find("libltc"), std::string::npos);
        EXPECT_EQ(MappedFiles().find("QevVarlo_impl"), std::string::npos);
    });
}

}  // namespace varlo_registration_test
