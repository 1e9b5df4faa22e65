// The index at the head of a description cache, and the catalogs read part by
// part from the caches whose index matches: what they answer is what a whole
// read answers, a start that asks nothing reads nothing, and a cache changed,
// corrupted or cut short behind its index is read whole (and refused as such).
#include <algorithm>
#include <functional>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/catalogs/cache_index.h"
#include "kernel/catalogs/catalog_cache_testing.h"
#include "kernel/catalogs/catalog_messages.h"

namespace Qev {
namespace cache_index_test {

using testing::FixtureModule;
using tqc::testing::ReadAll;

// A text of the shape the cache writer gives.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<Catalog ID=\"demo\" Version=\"1.0\">\n"
    "  <Languages>\n"
    "    <Language BitmapID=\"0\" ID=\"0x409\">\n"
    "      <CatalogName>Demo</CatalogName>\n"
    "      <BlockClasses><BlockClass ID=\"a\" Module=\"m\" Note=\"x > y\"><Name>A</Name></BlockClass></BlockClasses>\n"
    "      <DeviceClasses/>\n"
    "      <AuthorClasses><AuthorClass ID=\"ada\" Module=\"m\"><Name>Ada</Name></AuthorClass></AuthorClasses>\n"
    "    </Language>\n"
    "  </Languages>\n"
    "  <Modules><Module ID=\"m\" FileName=\"m.so\"/></Modules>\n"
    "  <Bitmaps NextID=\"2\"><Bitmap ID=\"0\" Module=\"m\">QUJD</Bitmap><Bitmap ID=\"1\" Module=\"m\">REVG</Bitmap>"
    "</Bitmaps>\n"
    "</Catalog>\n";

std::string_view Range(std::string_view rest, const CacheIndex::Range& range)
{
    return rest.substr(range.offset, range.length);
}

TEST(CacheIndex, SaysWhereThePartsLieAndMatchesOnlyTheBytesItWasWrittenFor)
{
    const std::string indexed = WithCacheIndex(kDocument, {{"BlockClass", 1}, {"DeviceClass", 0}}, 0);
    ASSERT_TRUE(indexed.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<!--QevCacheIndex "));
    const std::optional<IndexedCache> cache = MatchCacheIndex(indexed);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->rest, std::string_view(kDocument).substr(kDocument.find('<', 1)));
    EXPECT_EQ(cache->index.Count("BlockClass"), 1u);
    EXPECT_EQ(cache->index.Count("DeviceClass"), 0u);
    EXPECT_EQ(cache->index.Count("ClockClass"), 0u);
    EXPECT_EQ(cache->rest.substr(cache->index.modulesOffset, cache->index.modulesLength),
              "<Modules><Module ID=\"m\" FileName=\"m.so\"/></Modules>");
    ASSERT_TRUE(cache->index.ranges);
    std::vector<std::string> containers;
    for (const CacheIndex::Range& range : cache->index.containers)
        containers.push_back(range.name + "=" + std::string(Range(cache->rest, range)));
    EXPECT_EQ(containers,
              (std::vector<std::string>{
                  "BlockClasses=<BlockClasses><BlockClass ID=\"a\" Module=\"m\" Note=\"x > y\"><Name>A</Name>"
                  "</BlockClass></BlockClasses>",
                  "DeviceClasses=<DeviceClasses/>",
                  "AuthorClasses=<AuthorClasses><AuthorClass ID=\"ada\" Module=\"m\"><Name>Ada</Name></AuthorClass>"
                  "</AuthorClasses>"}));
    ASSERT_EQ(cache->index.pictures.size(), 2u);
    EXPECT_EQ(cache->index.pictures[1].name, "1");
    EXPECT_EQ(Range(cache->rest, cache->index.pictures[1]), "<Bitmap ID=\"1\" Module=\"m\">REVG</Bitmap>");

    // Written again over a text that holds an index: one index, the same.
    EXPECT_EQ(WithCacheIndex(indexed, {{"BlockClass", 1}, {"DeviceClass", 0}}, 0), indexed);

    // Any byte changed after the index, bytes cut or added: no match.
    const std::size_t start = indexed.size() - cache->rest.size();
    for (std::size_t at = start; at < indexed.size(); at += 7) {
        std::string changed = indexed;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        EXPECT_FALSE(MatchCacheIndex(changed)) << at;
    }
    EXPECT_FALSE(MatchCacheIndex(indexed.substr(0, indexed.size() - 1)));
    EXPECT_FALSE(MatchCacheIndex(indexed + "\n"));
    EXPECT_FALSE(MatchCacheIndex(indexed.substr(0, start - 2)));
    EXPECT_FALSE(MatchCacheIndex(kDocument));
    EXPECT_FALSE(MatchCacheIndex(""));
    // An index of a later version is no index of this one.
    std::string later = indexed;
    later.replace(later.find("QevCacheIndex 1"), 15, "QevCacheIndex 2");
    EXPECT_FALSE(MatchCacheIndex(later));

    // A text of another shape is indexed without the ranges.
    std::string other = kDocument;
    other.insert(other.find("<Modules>"), "<!-- a note -->");
    const std::optional<IndexedCache> plain = MatchCacheIndex(WithCacheIndex(other, {}, 0));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->index.ranges);
}

// Every answer of a catalog, through its getters, as one text.
class CatalogText {
public:
    explicit CatalogText(CUserCatalogImpl& catalog) : m_catalog(catalog) {}

    std::string All()
    {
        m_out.str({});
        m_out << "catalog " << m_catalog.GetName() << '|' << m_catalog.GetDescription() << '|'
              << m_catalog.GetDetails() << '|' << m_catalog.GetNotes() << '|' << (m_catalog.GetBitmap() != nullptr)
              << '|' << m_catalog.GetPropertyInt("demo_settings", "rate") << '\n';
        Signed("block", m_catalog.GetBlockClasses(), CUserCatalogImpl::kBlockClass);
        Signed("subpatch", m_catalog.GetSubpatchClasses(), CUserCatalogImpl::kSubpatchClass);
        Signed("datatype", m_catalog.GetDatatypeClasses(), CUserCatalogImpl::kDatatypeClass);
        for (std::int32_t i = 0; i < m_catalog.GetDatatypeClasses()->GetCount(); ++i)
            m_out << "init info " << m_catalog.DatatypeHasInitInfo(m_catalog.GetDatatypeClasses()->GetAt(i)) << '\n';
        Signed("converter", m_catalog.GetDatatypeConverterClasses(), CUserCatalogImpl::kDatatypeConverterClass);
        Signed("interface", m_catalog.GetDatatypeInterfaceClasses(), CUserCatalogImpl::kDatatypeInterfaceClass);
        Signed("device", m_catalog.GetDeviceClasses(), CUserCatalogImpl::kDeviceClass);
        Signed("clock", m_catalog.GetClockClasses(), CUserCatalogImpl::kClockClass);
        Signed("storage", m_catalog.GetPatchStorageClasses(), CUserCatalogImpl::kPatchStorageClass);
        Plain("author", m_catalog.GetAuthorClasses());
        Plain("company", m_catalog.GetCompanyClasses());
        Plain("licence", m_catalog.GetLicenceClasses());
        Plain("category", m_catalog.GetCategoryClasses());
        Library(m_catalog.GetLibrary(), "");
        return m_out.str();
    }

private:
    void Texts(const IObjectClass* c)
    {
        m_out << c->GetID() << '|' << c->GetName() << '|' << c->GetDescription() << '|' << c->GetDetails() << '|'
              << c->GetNotes() << '|' << (c->GetBitmap() != nullptr) << '|' << (c->GetCatalog() == &m_catalog);
    }

    template <class I>
    void Plain(const char* kind, IObjectClassCollection<I>* classes)
    {
        for (std::int32_t i = 0; i < classes->GetCount(); ++i) {
            m_out << kind << ' ';
            Texts(classes->GetAt(i));
            m_out << '\n';
        }
    }

    template <class I>
    void Signed(const char* kind, IObjectClassCollection<I>* classes, const char* element)
    {
        for (std::int32_t i = 0; i < classes->GetCount(); ++i) {
            I* c = classes->GetAt(i);
            m_out << kind << ' ';
            Texts(c);
            m_out << " authors";
            for (std::int32_t a = 0; a < c->GetAuthors()->GetCount(); ++a)
                m_out << ' ' << c->GetAuthors()->GetAt(a)->GetID();
            m_out << " company " << (c->GetCompany() ? c->GetCompany()->GetID() : "-") << " licence "
                  << (c->GetLicence() ? c->GetLicence()->GetID() : "-") << " categories";
            for (std::int32_t k = 0; k < c->GetCategories()->GetCount(); ++k) {
                ICategoryItemReference* item = c->GetCategories()->GetAt(k);
                m_out << ' ' << item->GetCatalogID() << '/' << item->GetClassID() << '/' << item->GetItemID();
            }
            m_out << " module " << (m_catalog.FindModule(element, c->GetID()) != nullptr) << '\n';
        }
    }

    void Library(ILibrary* library, const std::string& path)
    {
        const std::string here = path + "/" + (library->GetID() ? library->GetID() : "");
        for (std::int32_t i = 0; i < library->GetBlockClasses()->GetCount(); ++i)
            m_out << "library " << here << ' ' << library->GetBlockClasses()->GetAt(i)->GetID() << '\n';
        for (std::int32_t i = 0; i < library->GetClasses()->GetCount(); ++i)
            m_out << "library " << here << " class " << library->GetClasses()->GetAt(i)->GetID() << '\n';
        for (std::int32_t i = 0; i < library->GetLibraries()->GetCount(); ++i)
            Library(library->GetLibraries()->GetAt(i), here);
    }

    CUserCatalogImpl& m_catalog;
    std::ostringstream m_out;
};

class DeferredCatalogTest : public testing::CatalogFolderTest {
protected:
    void Register(const std::string& module) { CUserCatalogImpl::RegisterModule(catalogsFolder, FixtureModule(module)); }

    std::string CachePath(const std::string& name) const { return catalogsFolder + "/" + name; }

    // The cache as a kernel that writes no index writes it.
    static std::string WithoutIndex(std::string cache)
    {
        // Its line stays, empty: a fault is told at the same line and column.
        const std::size_t start = cache.find("<!--QevCacheIndex ");
        if (start != std::string::npos)
            cache.erase(start, cache.find("-->", start) + 3 - start);
        return cache;
    }

    counted_ref<CUserCatalogImpl> Make(const std::string& fileName)
    {
        return counted_ref<CUserCatalogImpl>(new CUserCatalogImpl(kernel, "demo", catalogsFolder, fileName));
    }
};

TEST_F(DeferredCatalogTest, AStartThatAsksNothingReadsNothingAndAKindTheCacheLacksIsAnsweredWithoutReading)
{
    Register("catalog_demo_a");
    Register("catalog_other");
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 2u);
    for (const auto& catalog : catalogs) {
        EXPECT_TRUE(catalog->IsDeferred());
        EXPECT_EQ(catalog->ReadParts(), 0u);
        EXPECT_TRUE(catalog->GetModules().empty());
    }
    CUserCatalogImpl& demo = *catalogs[0].get();
    // Taken from the module records as the catalog was made.
    EXPECT_EQ(demo.GetPropertyInt("demo_settings", "rate"), 25);
    // What the device map and the patch storages' lookup ask of every catalog.
    EXPECT_EQ(demo.GetPatchStorageClasses()->GetCount(), 0);
    EXPECT_EQ(demo.GetClockClasses()->GetCount(), 0);
    EXPECT_EQ(demo.GetSubpatchClasses()->GetCount(), 0);
    EXPECT_EQ(demo.ReadParts(), 0u);
    EXPECT_EQ(demo.GetDeviceClasses()->GetCount(), 1);
    EXPECT_EQ(demo.ReadParts(), 2u);  // the common part and the devices
    EXPECT_EQ(demo.GetBlockClasses()->GetCount(), 1);
    EXPECT_EQ(demo.GetLibrary()->GetLibraries()->GetCount(), 2);
    EXPECT_EQ(demo.ReadParts(), 3u);
    EXPECT_EQ(demo.GetBlockClasses()->GetByID("counter")->GetAuthors()->GetCount(), 2);
    EXPECT_EQ(demo.ReadParts(), 3u);
    EXPECT_EQ(catalogs[1]->ReadParts(), 0u);
    EXPECT_TRUE(dispatcher.messages.empty());
}

// Whichever getter is asked first, every answer is the one of the same cache
// read whole (the cache without its index, as a kernel that writes none
// wrote it).
TEST_F(DeferredCatalogTest, EveryGetterAnswersWhatAWholeReadAnswers)
{
    Register("catalog_demo_a");
    const std::string indexed = ReadAll(CachePath("demo_c.qevc"));
    kernelFolder.Write("Catalogs/whole.qevc", WithoutIndex(indexed));
    const counted_ref<CUserCatalogImpl> whole = Make("whole.qevc");
    ASSERT_FALSE(whole->IsDeferred());
    const std::string expected = CatalogText(*whole.get()).All();
    ASSERT_NE(expected.find("block counter|Counter|Counts its inputs"), std::string::npos) << expected;
    ASSERT_NE(expected.find("library //Test/Counters counter"), std::string::npos) << expected;
    ASSERT_NE(expected.find("authors ada bob company tenquil licence tenquil_licence categories "
                            "demo/development_stage/alpha module 1"),
              std::string::npos)
        << expected;

    using Ask = std::function<void(CUserCatalogImpl&)>;
    const std::vector<std::pair<const char*, Ask>> firsts = {
        {"nothing", [](CUserCatalogImpl&) {}},
        {"name", [](CUserCatalogImpl& c) { c.GetName(); }},
        {"bitmap", [](CUserCatalogImpl& c) { c.GetBitmap(); }},
        {"blocks", [](CUserCatalogImpl& c) { c.GetBlockClasses(); }},
        {"library", [](CUserCatalogImpl& c) { c.GetLibrary(); }},
        {"datatypes", [](CUserCatalogImpl& c) { c.GetDatatypeClasses(); }},
        {"devices", [](CUserCatalogImpl& c) { c.GetDeviceClasses(); }},
        {"authors", [](CUserCatalogImpl& c) { c.GetAuthorClasses(); }},
        {"categories", [](CUserCatalogImpl& c) { c.GetCategoryClasses(); }},
        {"module", [](CUserCatalogImpl& c) { c.FindModule(CUserCatalogImpl::kBlockClass, "counter"); }},
        {"storages", [](CUserCatalogImpl& c) { c.GetPatchStorageClasses(); }},
    };
    for (const auto& [name, first] : firsts) {
        const counted_ref<CUserCatalogImpl> deferred = Make("demo_c.qevc");
        ASSERT_TRUE(deferred->IsDeferred()) << name;
        first(*deferred.get());
        EXPECT_EQ(CatalogText(*deferred.get()).All(), expected) << "first asked: " << name;
    }
    EXPECT_TRUE(dispatcher.messages.empty());
}

// A cache whose bytes are no longer those its index was written for is read
// whole: a change behind the index is seen, and a cache corrupted or cut
// short is refused at start with the message of a whole read, the other
// catalogs still loading.
TEST_F(DeferredCatalogTest, ACacheChangedBehindItsIndexIsReadWholeAndRefusedAsSuch)
{
    Register("catalog_demo_a");
    Register("catalog_other");
    const std::string indexed = ReadAll(CachePath("demo_c.qevc"));
    const std::size_t name = indexed.find("<Name>Counter</Name>");
    ASSERT_NE(name, std::string::npos);

    std::string renamed = indexed;
    renamed.replace(name, 20, "<Name>Tallier</Name>");
    kernelFolder.Write("Catalogs/demo_c.qevc", renamed);
    {
        const counted_ref<CUserCatalogImpl> demo = Make("demo_c.qevc");
        EXPECT_FALSE(demo->IsDeferred());
        EXPECT_STREQ(demo->GetBlockClasses()->GetByID("counter")->GetName(), "Tallier");
    }

    // Changed after the catalog was made, before its first ask: the cache as it is then.
    kernelFolder.Write("Catalogs/demo_c.qevc", indexed);
    {
        const counted_ref<CUserCatalogImpl> demo = Make("demo_c.qevc");
        ASSERT_TRUE(demo->IsDeferred());
        kernelFolder.Write("Catalogs/demo_c.qevc", renamed);
        EXPECT_STREQ(demo->GetBlockClasses()->GetByID("counter")->GetName(), "Tallier");
        EXPECT_STREQ(demo->GetDatatypeClasses()->GetByID("sample")->GetName(), "Sample");
        EXPECT_NE(demo->GetBlockClasses()->GetByID("counter")->GetBitmap(), nullptr);
        EXPECT_STREQ(demo->GetName(), "Demo");
    }

    struct Case {
        const char* what;
        std::string cache;
    };
    std::string deep = indexed;  // a datatype without its name, deep inside a class element
    const std::size_t datatype = deep.find("<Name>Sample</Name>");
    ASSERT_NE(datatype, std::string::npos);
    deep.replace(datatype, 19, "<Name></Name>");
    const Case cases[] = {
        {"not well formed", std::string(indexed).replace(name, 6, "<Nome>")},
        {"cut short", indexed.substr(0, indexed.size() / 2)},
        {"a strict text left empty", deep},
    };
    for (const Case& c : cases) {
        // The message of the same cache with no index, read whole.
        kernelFolder.Write("Catalogs/demo_c.qevc", WithoutIndex(c.cache));
        dispatcher.messages.clear();
        ASSERT_EQ(LoadUserCatalogs(kernel, catalogsFolder).size(), 1u) << c.what;
        const auto expected = dispatcher.messages;
        ASSERT_EQ(expected.size(), 1u) << c.what;
        EXPECT_EQ(expected[0].first, MESSAGE_LEVEL_ERROR);

        kernelFolder.Write("Catalogs/demo_c.qevc", c.cache);
        dispatcher.messages.clear();
        const auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
        ASSERT_EQ(catalogs.size(), 1u) << c.what;
        EXPECT_STREQ(catalogs[0]->GetID(), "other");
        EXPECT_EQ(dispatcher.messages, expected) << c.what;
    }
}

// Threads that ask a catalog for the first time at once (the engine, the
// editor, a remote client) read each part once and all get the whole answer.
TEST_F(DeferredCatalogTest, ThreadsAskingFirstAtOnceReadEachPartOnce)
{
    Register("catalog_demo_a");
    for (int round = 0; round < 20; ++round) {
        const counted_ref<CUserCatalogImpl> demo = Make("demo_c.qevc");
        ASSERT_TRUE(demo->IsDeferred());
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        std::vector<std::string> seen(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                std::string& out = seen[t];
                switch (t % 4) {
                case 0: out = std::to_string(demo->GetBlockClasses()->GetCount()); break;
                case 1: out = std::to_string(demo->GetLibrary()->GetLibraries()->GetCount()); break;
                case 2: out = demo->FindModule(CUserCatalogImpl::kBlockClass, "counter") ? "module" : "none"; break;
                default: out = demo->GetName(); break;
                }
                out += " " + std::to_string(demo->GetDeviceClasses()->GetCount()) + " " +
                       demo->GetBlockClasses()->GetByID("counter")->GetCompany()->GetID();
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t) {
            const char* firsts[] = {"1", "2", "module", "Demo"};
            EXPECT_EQ(seen[t], std::string(firsts[t % 4]) + " 1 tenquil") << t;
        }
        EXPECT_EQ(demo->ReadParts(), 3u);  // common, blocks, devices
    }
}

}  // namespace cache_index_test
}  // namespace Qev
