#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files/paths.h"
#include "kernel/catalogs/catalog_cache_testing.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"

namespace Qev {
namespace catalog_cache_reader_test {

using testing::FixtureModule;

constexpr const char* kBlue = "KAAAAAIAAAACAAAAAQAYAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAP8AAP8AAAAA/wAA/wAAAAA=";
constexpr const char* kRed = "KAAAAAIAAAACAAAAAQAYAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAA/wAA/wAAAAD/AAD/AAA=";
// A 256 x 256 picture whose header announces 16 bytes of pixels.
constexpr const char* kShortPixels = "KAAAAAABAAAAAQAAAQAYAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

const std::string kSigned =
    "<AuthorTags><AuthorTag>ada</AuthorTag></AuthorTags><CompanyTag>tenquil</CompanyTag>"
    "<LicenceTag>tenquil_licence</LicenceTag>";

// A small cache of the catalog "demo" whose classes all come from the module "M".
std::string Cache()
{
    return "<Catalog Version=\"1.0\" ID=\"demo\"><Languages>"
           "<Language ID=\"0x409\" BitmapID=\"0\"><CatalogName>Demo</CatalogName>"
           "<CatalogDescr>Demo catalog</CatalogDescr>"
           "<BlockClasses><BlockClass ID=\"counter\" Module=\"M\" BitmapID=\"1\"><Name>Counter</Name>"
           "<Descr>Counts</Descr><Details>More</Details><Notes/>" + kSigned +
           "<CategoryItems><CategoryItem CatalogID=\"demo\" ClassID=\"development_stage\" ID=\"alpha\"/>"
           "</CategoryItems><Libraries>Test.Counters</Libraries></BlockClass></BlockClasses>"
           "<DatatypeClasses><DatatypeClass ID=\"sample\" Module=\"M\"><Name>Sample</Name>" + kSigned +
           "<Interfaces><Interface ID=\"arith_op\" Catalog=\"kernel\"/></Interfaces></DatatypeClass>"
           "</DatatypeClasses>"
           "<DatatypeConverterClasses><DatatypeConverterClass ID=\"conv\" Module=\"M\" PrecisionDelta=\"1\">"
           "<Name>Conv</Name>" + kSigned +
           "<SourceDatatype CatalogID=\"demo\" ClassID=\"sample\"/><DestDatatype CatalogID=\"kernel\" "
           "ClassID=\"int\"/></DatatypeConverterClass></DatatypeConverterClasses>"
           "<DeviceClasses><DeviceClass ID=\"wave_input\" Module=\"M\" Shared=\"1\"><Name>Wave</Name>" + kSigned +
           "</DeviceClass></DeviceClasses>"
           "<AuthorClasses><AuthorClass ID=\"ada\"><Name>Ada</Name></AuthorClass></AuthorClasses>"
           "<CompanyClasses><CompanyClass ID=\"tenquil\"><Name>Tenquil</Name></CompanyClass></CompanyClasses>"
           "<LicenceClasses><LicenceClass ID=\"tenquil_licence\"><Name>Licence</Name></LicenceClass>"
           "</LicenceClasses>"
           "<CategoryClasses><CategoryClass ID=\"development_stage\"><Name>Stage</Name><CategoryItems>"
           "<CategoryItem ID=\"beta\" Name=\"Beta\" Descr=\"Tested\"/>"
           "<CategoryItem ID=\"alpha\" Name=\"Alpha\" Descr=\"Written\"/></CategoryItems></CategoryClass>"
           "</CategoryClasses>"
           "</Language></Languages>"
           "<Modules><Module ID=\"M\" FileName=\"../catalog_demo_a.so\"/></Modules>"
           "<Bitmaps NextID=\"2\"><Bitmap ID=\"0\" Module=\"M\">" + std::string(kRed) +
           "</Bitmap><Bitmap ID=\"1\" Module=\"M\">" + kBlue + "</Bitmap></Bitmaps></Catalog>";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::string::size_type at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class CacheReaderTest : public testing::CatalogFolderTest {
protected:
    CacheReaderTest()
    {
        // The fixture module, reached as the cache names it: beside the kernel folder.
        std::filesystem::copy_file(FixtureModule("catalog_demo_a"), kernelFolder / "catalog_demo_a.so");
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& [level, text] : dispatcher.messages)
            texts.push_back(std::to_string(level) + ": " + text);
        return texts;
    }

    std::uint8_t BlueOf(HBITMAP bitmap) const { return bitmap ? bitmap->picture.pixel(0, 0).b : 0; }
};

TEST_F(CacheReaderTest, ReadsEveryKindAndResolvesReferences)
{
    kernelFolder.Write("Catalogs/demo_c.qevc", Cache());
    ASSERT_EQ(Build("demo", "demo_c.qevc"), "");
    EXPECT_TRUE(dispatcher.messages.empty()) << ::testing::PrintToString(Messages());
    EXPECT_STREQ(catalog->GetName(), "Demo");
    EXPECT_STREQ(catalog->GetDescription(), "Demo catalog");
    EXPECT_FALSE(catalog->IsKernelCatalog());
    ASSERT_NE(catalog->GetBitmap(), nullptr);
    EXPECT_EQ(catalog->GetBitmap()->picture.pixel(0, 0).r, 255);

    IBlockClass* counter = catalog->GetBlockClasses()->GetByID("counter");
    EXPECT_STREQ(counter->GetName(), "Counter");
    EXPECT_STREQ(counter->GetDetails(), "More");
    EXPECT_EQ(BlueOf(counter->GetBitmap()), 255);
    EXPECT_STREQ(counter->GetAuthors()->GetAt(0)->GetName(), "Ada");
    EXPECT_STREQ(counter->GetCompany()->GetID(), "tenquil");
    EXPECT_STREQ(counter->GetLicence()->GetID(), "tenquil_licence");
    ASSERT_EQ(counter->GetCategories()->GetCount(), 1);
    EXPECT_STREQ(counter->GetCategories()->GetAt(0)->GetClassID(), "development_stage");
    ILibrary* test = catalog->GetLibrary()->GetLibraries()->GetAt(0);
    EXPECT_STREQ(test->GetLibraries()->GetAt(0)->GetID(), "Counters");
    EXPECT_EQ(test->GetLibraries()->GetAt(0)->GetBlockClasses()->GetAt(0), counter);

    EXPECT_EQ(catalog->GetDatatypeClasses()->GetByID("sample")->GetInterfaces()->GetCount(), 1);
    IDatatypeConverterClass* converter = catalog->GetDatatypeConverterClasses()->GetByID("conv");
    EXPECT_STREQ(converter->GetSourceClassID(), "sample");
    EXPECT_STREQ(converter->GetDestCatalogID(), "kernel");
    EXPECT_EQ(converter->GetPrecisionDelta(), 1);
    EXPECT_TRUE(catalog->GetDeviceClasses()->GetByID("wave_input")->IsShared());
    ICategoryClass* stage = catalog->GetCategoryClasses()->GetByID("development_stage");
    EXPECT_EQ(stage->GetItems()->GetCount(), 2);

    EXPECT_EQ(catalog->GetModules().size(), 1u);
    EXPECT_NE(catalog->FindModule("DeviceClass", "wave_input"), nullptr);
    EXPECT_EQ(catalog->FindModule("DeviceClass", "counter"), nullptr);
    // The module's catalog properties, from its English signature.
    EXPECT_TRUE(catalog->HasProperty("demo_settings", "rate"));
}

// The reject and skip rules, one change of the cache at a time.
TEST_F(CacheReaderTest, RejectAndSkipTable)
{
    struct Case {
        const char* what;
        std::string cache;
        bool rejected;
        std::function<void(CUserCatalogImpl&)> check;
        std::vector<std::string> messages;
    };
    auto blocks = [](std::int32_t n) {
        return [n](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetCount(), n); };
    };
    const std::string base = Cache();
    const Case cases[] = {
        {"version 1", Replaced(base, "Version=\"1.0\"", "Version=\"1\""), false, blocks(1), {}},
        {"version 1.0.0", Replaced(base, "Version=\"1.0\"", "Version=\"1.0.0\""), false, blocks(1), {}},
        {"version 0.9", Replaced(base, "Version=\"1.0\"", "Version=\"0.9\""), false, blocks(1), {}},
        {"version 1.1", Replaced(base, "Version=\"1.0\"", "Version=\"1.1\""), true, nullptr, {}},
        {"version 2", Replaced(base, "Version=\"1.0\"", "Version=\"2\""), true, nullptr, {}},
        {"no version", Replaced(base, "Version=\"1.0\" ", ""), true, nullptr, {}},
        {"id in other case", Replaced(base, "ID=\"demo\">", "ID=\"Demo\">"), true, nullptr, {}},
        {"not well formed", base.substr(0, base.size() / 2), true, nullptr, {}},
        {"no language", Replaced(Replaced(base, "<Language ID", "<Lang ID"), "</Language>", "</Lang>"), false,
         [](CUserCatalogImpl& c) {
             EXPECT_STREQ(c.GetName(), "");
             EXPECT_EQ(c.GetModules().size(), 0u);
             EXPECT_EQ(c.GetBlockClasses()->GetCount(), 0);
         },
         {}},
        {"catalog name without text", Replaced(base, "<CatalogName>Demo</CatalogName>", "<CatalogName/>"), true,
         nullptr, {}},
        // A text is the character data that starts its element, as the writer stores it.
        {"catalog name after a comment",
         Replaced(base, "<CatalogName>Demo</CatalogName>", "<CatalogName><!-- c -->Demo</CatalogName>"), true, nullptr,
         {}},
        {"catalog name with entities and an element after it",
         Replaced(base, "<CatalogName>Demo</CatalogName>", "<CatalogName>D&amp;m&#x6F;<b/>x</CatalogName>"), false,
         [](CUserCatalogImpl& c) { EXPECT_STREQ(c.GetName(), "D&mo"); }, {}},
        {"libraries in a CDATA section",
         Replaced(base, "<Libraries>Test.Counters</Libraries>", "<Libraries><![CDATA[Test.Counters]]></Libraries>"),
         false, blocks(0), {"3: Block (demo,counter) misses library info\n"}},
        {"bitmap without id", Replaced(base, "<Bitmap ID=\"1\" Module", "<Bitmap Module"), true, nullptr, {}},
        {"bitmap with an empty id", Replaced(base, "<Bitmap ID=\"1\"", "<Bitmap ID=\"\""), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        {"bitmap that does not decode", Replaced(base, kBlue, "@@@"), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        // The writer breaks the text into lines; white space anywhere is skipped.
        {"bitmap in lines", Replaced(base, kBlue, std::string(kBlue).insert(40, "\r\n ").insert(20, "\n")), false,
         [](CUserCatalogImpl& c) {
             const HBITMAP bitmap = c.GetBlockClasses()->GetAt(0)->GetBitmap();
             ASSERT_NE(bitmap, nullptr);
             EXPECT_EQ(bitmap->picture.pixel(0, 0).b, 255);
         },
         {}},
        {"bitmap padded before its end", Replaced(base, kBlue, std::string(kBlue).insert(20, "=")), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        {"bitmap whose padding leaves bits set",
         Replaced(base, kBlue, std::string(kBlue).replace(std::string(kBlue).size() - 2, 1, "B")), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        {"bitmap of a length not in groups of four", Replaced(base, kBlue, "AB" + std::string(kBlue)), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        {"bitmap header larger than its pixels", Replaced(base, kBlue, kShortPixels), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap(), nullptr); }, {}},
        {"two bitmaps of one id", Replaced(base, "<Bitmap ID=\"0\"", "<Bitmap ID=\"1\""), false,
         [](CUserCatalogImpl& c) {
             EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetBitmap()->picture.pixel(0, 0).b, 255);
         },
         {}},
        {"module without file name", Replaced(base, " FileName=\"../catalog_demo_a.so\"", ""), true, nullptr, {}},
        {"module that does not load", Replaced(base, "../catalog_demo_a.so", "../missing.so"), false,
         [](CUserCatalogImpl& c) {
             EXPECT_EQ(c.GetBlockClasses()->GetCount(), 0);
             EXPECT_EQ(c.GetDeviceClasses()->GetCount(), 0);
             EXPECT_EQ(c.GetAuthorClasses()->GetCount(), 1);
         },
         {}},
        {"module stored as a Windows path", Replaced(base, "../catalog_demo_a.so", "..\\catalog_demo_a.dll"), false,
         blocks(1), {}},
        {"class without module", Replaced(base, "ID=\"counter\" Module=\"M\"", "ID=\"counter\""), true, nullptr, {}},
        {"class of an unknown module", Replaced(base, "ID=\"counter\" Module=\"M\"", "ID=\"counter\" Module=\"X\""),
         false, blocks(0), {}},
        {"block without libraries", Replaced(base, "<Libraries>Test.Counters</Libraries>", ""), false, blocks(0),
         {"3: Block (demo,counter) misses library info\n"}},
        {"block with empty libraries", Replaced(base, "<Libraries>Test.Counters</Libraries>", "<Libraries/>"), false,
         blocks(0), {"3: Block (demo,counter) misses library info\n"}},
        {"shared is yes", Replaced(base, "Shared=\"1\"", "Shared=\"yes\""), false,
         [](CUserCatalogImpl& c) { EXPECT_FALSE(c.GetDeviceClasses()->GetAt(0)->IsShared()); }, {}},
        {"precision delta 0x2", Replaced(base, "PrecisionDelta=\"1\"", "PrecisionDelta=\"0x2\""), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetDatatypeConverterClasses()->GetAt(0)->GetPrecisionDelta(), 2); },
         {}},
        {"precision delta -1", Replaced(base, "PrecisionDelta=\"1\"", "PrecisionDelta=\"-1\""), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetDatatypeConverterClasses()->GetAt(0)->GetPrecisionDelta(), -1); },
         {}},
        {"no precision delta", Replaced(base, " PrecisionDelta=\"1\"", ""), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetDatatypeConverterClasses()->GetAt(0)->GetPrecisionDelta(), 2); },
         {}},
        {"converter without destination",
         Replaced(base, "<DestDatatype CatalogID=\"kernel\" ClassID=\"int\"/>", ""), true, nullptr, {}},
        {"block with an empty company",
         Replaced(base, "<Name>Counter</Name><Descr>Counts</Descr><Details>More</Details><Notes/>" + kSigned,
                  "<Name>Counter</Name><AuthorTags/><CompanyTag/><LicenceTag>tenquil_licence</LicenceTag>"),
         false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetCompany(), nullptr); },
         {"0: company  does not exist in the catalog"}},
        {"device with an empty company",
         Replaced(base, "<Name>Wave</Name>" + kSigned,
                  "<Name>Wave</Name><AuthorTags/><CompanyTag/><LicenceTag>tenquil_licence</LicenceTag>"),
         true, nullptr, {}},
        {"unknown author", Replaced(base, "<Name>Counter</Name><Descr>Counts</Descr><Details>More</Details><Notes/>"
                                          "<AuthorTags><AuthorTag>ada</AuthorTag>",
                                    "<Name>Counter</Name><AuthorTags><AuthorTag>zed</AuthorTag>"),
         false, [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetAuthors()->GetCount(), 0); },
         {"0: author zed does not exist in the catalog"}},
        {"author tag without text", Replaced(base, "<AuthorTag>ada</AuthorTag></AuthorTags><CompanyTag>tenquil"
                                                   "</CompanyTag><LicenceTag>tenquil_licence</LicenceTag><Category",
                                             "<AuthorTag/></AuthorTags><CompanyTag>tenquil</CompanyTag><LicenceTag>"
                                             "tenquil_licence</LicenceTag><Category"),
         true, nullptr, {}},
        {"empty block name", Replaced(base, "<Name>Counter</Name>", "<Name/>"), false, blocks(1), {}},
        {"empty datatype name", Replaced(base, "<Name>Sample</Name>", "<Name/>"), true, nullptr, {}},
        {"category reference without class id",
         Replaced(base, "CatalogID=\"demo\" ClassID=\"development_stage\" ID=\"alpha\"", "CatalogID=\"demo\" ID=\"a\""),
         false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetBlockClasses()->GetAt(0)->GetCategories()->GetCount(), 0); }, {}},
        {"category item without description", Replaced(base, " Descr=\"Tested\"", ""), true, nullptr, {}},
        {"interface without catalog", Replaced(base, " Catalog=\"kernel\"", ""), false,
         [](CUserCatalogImpl& c) { EXPECT_EQ(c.GetDatatypeClasses()->GetAt(0)->GetInterfaces()->GetCount(), 0); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dispatcher.messages.clear();
        catalog = {};
        kernelFolder.Write("Catalogs/demo_c.qevc", c.cache);
        const std::string failure = Build("demo", "demo_c.qevc");
        // A refusal says what is wrong, never the bare exception's name.
        EXPECT_EQ(!failure.empty(), c.rejected) << failure;
        EXPECT_NE(failure, "ILogicException");
        if (!c.rejected && catalog && c.check)
            c.check(*catalog.get());
        EXPECT_EQ(Messages(), c.messages);
    }
}

// A module that is bound but answers no signature: its classes are listed,
// and making one of them is refused instead of calling through a null pointer.
TEST_F(CacheReaderTest, ModuleWithoutSignatureMakesNothing)
{
    std::filesystem::copy_file(FixtureModule("catalog_binding_full"), kernelFolder / "no_signature.so");
    kernelFolder.Write("Catalogs/demo_c.qevc", Replaced(Cache(), "../catalog_demo_a.so", "../no_signature.so"));
    ASSERT_EQ(Build("demo", "demo_c.qevc"), "");
    IBlockClass* counter = catalog->GetBlockClasses()->GetByID("counter");
    EXPECT_THROW(catalog->CreateBlock(counter), IMemoryException);
    EXPECT_FALSE(catalog->DatatypeHasInitInfo(catalog->GetDatatypeClasses()->GetByID("sample")));
}

TEST_F(CacheReaderTest, MissingCacheIsRejected)
{
    EXPECT_EQ(Build("demo", "absent_c.qevc"), "the file is missing");
    std::filesystem::create_directories(std::filesystem::path(catalogsFolder) / "folder_c.qevc");
    EXPECT_EQ(Build("demo", "folder_c.qevc"), "it is no regular file");
}

TEST_F(CacheReaderTest, LanguageChoice)
{
    const std::string italian = Replaced(Replaced(Replaced(Cache(), "ID=\"0x409\"", "ID=\"0x410\""),
                                                  "<CatalogName>Demo", "<CatalogName>Prova"),
                                         "<Name>Counter</Name>", "<Name>Contatore</Name>");
    // The Italian language first, then the English one.
    const std::string both = Replaced(italian, "</Language></Languages>",
                                      "</Language>" + Cache().substr(Cache().find("<Language "),
                                                                     Cache().find("</Languages>") -
                                                                         Cache().find("<Language ")) +
                                          "</Languages>");
    struct Case {
        const char* what;
        std::string cache;
        LANGID language;
        const char* catalogName;
        const char* blockName;
    };
    const Case cases[] = {
        {"English asked, both present", both, 1033, "Prova", "Counter"},
        {"Italian asked, both present", both, 1040, "Prova", "Contatore"},
        {"Italian asked, English only", Cache(), 1040, "Demo", "Counter"},
        {"German asked, Italian only", italian, 1031, "Prova", "Contatore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetModuleLanguage(c.language);
        kernelFolder.Write("Catalogs/demo_c.qevc", c.cache);
        ASSERT_EQ(Build("demo", "demo_c.qevc"), "");
        EXPECT_STREQ(catalog->GetName(), c.catalogName);
        EXPECT_STREQ(catalog->GetBlockClasses()->GetByID("counter")->GetName(), c.blockName);
    }
    SetModuleLanguage(LANGUAGE_ENGLISH);
}

}  // namespace catalog_cache_reader_test
}  // namespace Qev
