// The search over the real kernel's catalogs (the kernel's own blocks and the
// base catalogs), for the classes of a real patch's blocks, each criterion on
// its own; the history's stored form and its round trip through the user's store.
#include "hosts/editor/bars/search_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "common/files/scoped_env.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/bars/catalog_tree.h"
#include "hosts/editor/bars/testing_search_kernel.h"
#include "hosts/editor/core/app_ext.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"

namespace qev::editor {
namespace {

using S = SearchSettings;

SearchSettings Only(S::Criterion criterion)
{
    SearchSettings settings;
    settings.on.fill(false);
    settings.on[criterion] = true;
    return settings;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* Or(const char* text) { return text ? text : ""; }

// Every class (block and other) of every catalog with the path text it is listed under.
struct ListedClass {
    Qev::ISignedObjectClass* c;
    std::string path;
    std::string catalogId;
    const Qev::ILibrary* library;
};
void Walk(const Qev::ILibrary* library, const char* catalogId, std::vector<ListedClass>& out)
{
    for (std::int32_t i = 0; i < library->GetBlockClasses()->GetCount(); ++i) {
        auto* c = library->GetBlockClasses()->GetAt(i);
        out.push_back({c, ClassPathText(library, c->GetName()), catalogId, library});
    }
    for (std::int32_t i = 0; i < library->GetClasses()->GetCount(); ++i) {
        auto* c = library->GetClasses()->GetAt(i);
        out.push_back({c, ClassPathText(library, c->GetName()), catalogId, library});
    }
    for (std::int32_t i = 0; i < library->GetLibraries()->GetCount(); ++i)
        Walk(library->GetLibraries()->GetAt(i), catalogId, out);
}

class SearchModelTest : public testing::SearchKernelTest {
 protected:
    std::vector<ListedClass> AllClasses()
    {
        std::vector<ListedClass> all;
        auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(kernel.GetServices())->GetCatalogs();
        for (std::int32_t i = 0; i < catalogs->GetCount(); ++i)
            Walk(catalogs->GetAt(i)->GetLibrary(), catalogs->GetAt(i)->GetID(), all);
        return all;
    }
    std::vector<SearchResult> Find(const SearchSettings& s, const std::string& text)
    {
        return SearchClasses(kernel.GetServices(), settings.filters.GetAt(0), s, text.c_str());
    }
    static bool Lists(const std::vector<SearchResult>& results, const char* classId)
    {
        return std::any_of(results.begin(), results.end(), [&](const SearchResult& r) { return r.classId == classId; });
    }
};

TEST_F(SearchModelTest, EachCriterionOnItsOwnFindsThePatchsBlockClassesByThatTextOnly)
{
    // A real patch's blocks: their classes are what is searched for.
    std::vector<Qev::ISignedObjectClass*> patchClasses;
    for (auto [catalog, cls, label] : {std::tuple{"kernel", "double_generator", "generator"},
                                       std::tuple{"kernel", "int_generator", "counter"}}) {
        auto* block = Add(catalog, cls, label);
        patchClasses.push_back(dynamic_cast<Qev::ISignedObjectClass*>(block->GetClass()));
        ASSERT_NE(patchClasses.back(), nullptr);
    }
    const std::vector<ListedClass> all = AllClasses();
    ASSERT_GT(all.size(), 20u);

    // The text each criterion reads of a listed class (empty: the class has none).
    using Reader = std::function<std::string(const ListedClass&)>;
    const auto firstAuthor = [](const ListedClass& l, bool descr) -> std::string {
        auto* authors = l.c->GetAuthors();
        if (!authors || authors->GetCount() == 0)
            return "";
        return Or(descr ? authors->GetAt(0)->GetDescription() : authors->GetAt(0)->GetName());
    };
    const std::pair<S::Criterion, Reader> readers[] = {
        {S::kObjectName, [](const ListedClass& l) { return std::string(Or(l.c->GetName())); }},
        {S::kObjectDescr, [](const ListedClass& l) { return std::string(Or(l.c->GetDescription())); }},
        {S::kLibraryNames, [](const ListedClass& l) { return l.path; }},
        {S::kAuthorName, [&](const ListedClass& l) { return firstAuthor(l, false); }},
        {S::kAuthorDescr, [&](const ListedClass& l) { return firstAuthor(l, true); }},
        {S::kCompanyName, [](const ListedClass& l) { return std::string(l.c->GetCompany() ? Or(l.c->GetCompany()->GetName()) : ""); }},
        {S::kCompanyDescr, [](const ListedClass& l) { return std::string(l.c->GetCompany() ? Or(l.c->GetCompany()->GetDescription()) : ""); }},
        {S::kLicence, [](const ListedClass& l) { return std::string(l.c->GetLicence() ? Or(l.c->GetLicence()->GetName()) : ""); }},
    };
    for (const auto& [criterion, read] : readers) {
        SCOPED_TRACE(S::EntryName(criterion));
        // The patch's classes first, else the first listed class with such a text.
        const ListedClass* target = nullptr;
        for (const ListedClass& l : all)
            if (!read(l).empty() && std::find(patchClasses.begin(), patchClasses.end(), l.c) != patchClasses.end()) {
                target = &l;
                break;
            }
        for (const ListedClass& l : all) {
            if (!target && !read(l).empty())
                target = &l;
        }
        ASSERT_NE(target, nullptr) << "no class has this text";
        // The whole text in upper case: the search ignores the letter case.
        const std::string text = Upper(read(*target));
        const auto results = Find(Only(criterion), text);
        EXPECT_TRUE(Lists(results, target->c->GetID())) << text;
        // Every result matches by this text and no other, once per class id, sorted by path.
        std::vector<std::string> ids;
        for (const SearchResult& r : results) {
            if (r.kind == CatalogItemKind::GuiObject) {  // a canvas object: by its name or description
                EXPECT_TRUE((criterion == S::kObjectName && ContainsText(r.pathText.c_str(), text.c_str())) ||
                            (criterion == S::kObjectDescr && ContainsText(r.description.c_str(), text.c_str())))
                    << r.pathText;
                continue;
            }
            const auto listed = std::find_if(all.begin(), all.end(), [&](const ListedClass& l) {
                return l.c == r.objectClass;
            });
            ASSERT_NE(listed, all.end()) << r.pathText;
            if (criterion == S::kAuthorName || criterion == S::kAuthorDescr) {  // any of its authors
                bool any = false;
                for (std::int32_t a = 0; a < listed->c->GetAuthors()->GetCount(); ++a) {
                    auto* author = listed->c->GetAuthors()->GetAt(a);
                    any |= ContainsText(criterion == S::kAuthorName ? author->GetName() : author->GetDescription(),
                                        text.c_str());
                }
                EXPECT_TRUE(any) << r.pathText;
            } else if (criterion == S::kLicence) {
                auto* licence = listed->c->GetLicence();
                ASSERT_NE(licence, nullptr);
                EXPECT_TRUE(ContainsText(licence->GetName(), text.c_str()) ||
                            ContainsText(licence->GetDescription(), text.c_str()));
            } else {
                EXPECT_TRUE(ContainsText(read(*listed).c_str(), text.c_str())) << r.pathText;
            }
            EXPECT_EQ(r.pathText, listed->path);
            EXPECT_EQ(r.description, Or(listed->c->GetDescription()));
            EXPECT_EQ(std::count(ids.begin(), ids.end(), r.classId), 0) << r.classId;
            ids.push_back(r.classId);
        }
        const auto classes = std::find_if(results.begin(), results.end(), [](const SearchResult& r) {
            return r.kind != CatalogItemKind::GuiObject;
        });
        EXPECT_TRUE(std::none_of(classes, results.end(), [](const SearchResult& r) {
            return r.kind == CatalogItemKind::GuiObject;
        }));
        EXPECT_TRUE(std::is_sorted(classes, results.end(), [](const SearchResult& a, const SearchResult& b) {
            return Upper(a.pathText) < Upper(b.pathText);
        }));
        // With every criterion off nothing is found.
        SearchSettings none;
        none.on.fill(false);
        EXPECT_TRUE(Find(none, text).empty());
    }
}

TEST_F(SearchModelTest, ALibrarysNameListsEveryClassOfItWhenOnlyLibraryNamesIsOn)
{
    const std::vector<ListedClass> all = AllClasses();
    const auto named = std::find_if(all.begin(), all.end(), [](const ListedClass& l) {
        return l.library->GetID() && *l.library->GetID();
    });
    ASSERT_NE(named, all.end()) << "no class in a named library";
    const std::string name = named->library->GetID();
    const auto results = Find(Only(S::kLibraryNames), name);
    for (const ListedClass& l : all) {
        if (l.library == named->library) {
            EXPECT_TRUE(Lists(results, l.c->GetID())) << l.path;
        }
    }
    // Its path: the names of its libraries from the root down, then its own.
    const std::string tail = name + "." + named->c->GetName();
    ASSERT_GE(named->path.size(), tail.size());
    EXPECT_EQ(named->path.substr(named->path.size() - tail.size()), tail);
    std::string walked = named->c->GetName();
    for (const Qev::ILibrary* l = named->library; l && l->GetID() && *l->GetID(); l = l->GetParent())
        walked = std::string(l->GetID()) + "." + walked;
    EXPECT_EQ(named->path, walked);
}

TEST_F(SearchModelTest, AClassIsListedOnceFromTheFirstCatalogAndAFilterLeavesCatalogsOut)
{
    const auto everything = Find(SearchSettings{}, "e");
    ASSERT_FALSE(everything.empty());
    std::vector<std::string> ids;
    for (const SearchResult& r : everything) {
        if (r.kind == CatalogItemKind::GuiObject)
            continue;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), r.classId), 0) << r.classId;
        ids.push_back(r.classId);
    }
    // An include filter of the kernel catalog alone keeps only its classes (and the canvas objects).
    CCatalogFilter kernelOnly("k", {CTQString("kernel")}, true);
    const auto kernelResults = SearchClasses(kernel.GetServices(), kernelOnly, SearchSettings{}, "e");
    ASSERT_FALSE(kernelResults.empty());
    for (const SearchResult& r : kernelResults) {
        if (r.kind != CatalogItemKind::GuiObject) {
            EXPECT_EQ(r.catalogId, "kernel") << r.pathText;
        }
    }
    EXPECT_LT(kernelResults.size(), everything.size());
    EXPECT_TRUE(Find(SearchSettings{}, "").empty());
    EXPECT_TRUE(Find(SearchSettings{}, "no class has \x01 this").empty());
}

TEST_F(SearchModelTest, ThePathOfAKernelClassInNestedLibraries)
{
    // The kernel's integer generator sits in Math, Scalar, Generator.
    const auto results = Find(Only(S::kObjectName), "INTGENERATOR");
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().pathText, "Math.Scalar.Generator.IntGenerator");
    EXPECT_EQ(results.front().catalogId, "kernel");
    EXPECT_EQ(results.front().kind, CatalogItemKind::BlockClass);
}

TEST_F(SearchModelTest, TheCanvasObjectsFoundByNameOrDescriptionGoFirstTheLaterObjectAbove)
{
    // The canvas objects first (object 1 above object 0), then the sorted classes.
    struct Case {
        SearchSettings settings;
        const char* text;
        std::vector<int> objects;
    };
    SearchSettings noObjectTexts;
    noObjectTexts.on[S::kObjectName] = noObjectTexts.on[S::kObjectDescr] = false;
    const Case cases[] = {
        {Only(S::kObjectName), "LABEL", {0}},
        {Only(S::kObjectName), "pIN", {1}},
        {Only(S::kObjectName), "a", {1, 0}},
        {Only(S::kObjectDescr), "INPUT LINK and several", {1}},
        {Only(S::kObjectName), "input link", {}},
        {Only(S::kObjectDescr), "CUSTOM TEXT", {0}},
        {Only(S::kObjectName), "custom text", {}},
        {noObjectTexts, "Label", {}},
        {noObjectTexts, "PatchPin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto results = Find(c.settings, c.text);
        std::vector<int> objects;
        for (std::size_t i = 0; i < results.size() && results[i].kind == CatalogItemKind::GuiObject; ++i)
            objects.push_back(results[i].guiObject);
        EXPECT_EQ(objects, c.objects);
        for (std::size_t i = objects.size(); i < results.size(); ++i)
            EXPECT_NE(results[i].kind, CatalogItemKind::GuiObject) << results[i].pathText;
    }
    // The objects' texts are the library view's; the drag carries the object's index.
    const auto results = Find(SearchSettings{}, "a");
    ASSERT_GE(results.size(), 3u);
    for (int i : {0, 1}) {
        const SearchResult& r = results[1 - i];
        EXPECT_EQ(r.guiObject, i);
        EXPECT_EQ(r.pathText, GuiObjectName(i));
        EXPECT_EQ(r.description, GuiObjectDescription(i));
        EXPECT_EQ(r.objectClass, nullptr);
        EXPECT_EQ(r.DropItem().kind, CatalogItemKind::GuiObject);
        EXPECT_EQ(r.DropItem().guiObject, i);
    }
    EXPECT_EQ(results[0].pathText, "PatchPin");
    EXPECT_EQ(results[1].pathText, "Label");
    // Searched whatever the catalog filter: one that leaves every catalog out still finds them.
    CCatalogFilter none("none", {}, true);
    const auto unfiltered = SearchClasses(kernel.GetServices(), none, Only(S::kObjectName), "a");
    ASSERT_EQ(unfiltered.size(), 2u);
    EXPECT_EQ(unfiltered[0].guiObject, 1);
    EXPECT_EQ(unfiltered[1].guiObject, 0);
    // A found block class carries its catalog, class and path.
    const auto generator = Find(Only(S::kObjectName), "IntGenerator");
    ASSERT_FALSE(generator.empty());
    const CanvasDropItem drop = generator.front().DropItem();
    EXPECT_EQ(drop.kind, CatalogItemKind::BlockClass);
    EXPECT_EQ(drop.catalogId, "kernel");
    EXPECT_EQ(drop.classId, "int_generator");
    EXPECT_EQ(drop.label, "Math.Scalar.Generator.IntGenerator");
}

TEST(SearchTextTest, ContainsIgnoresCaseAndTakesAbsentTextsAsEmpty)
{
    EXPECT_TRUE(ContainsText("Gain", "GAIN"));
    EXPECT_TRUE(ContainsText("Signal.Filters.Gain", "filters.g"));
    EXPECT_FALSE(ContainsText("Gain", "Gains"));
    EXPECT_TRUE(ContainsText(nullptr, ""));
    EXPECT_FALSE(ContainsText(nullptr, "a"));
    EXPECT_TRUE(ContainsText("a", nullptr));
    EXPECT_TRUE(ContainsText("\xc3\xa9t\xc3\xa9", "\xc3\xa9T"));  // bytes beyond ASCII compared as they are
}

TEST(SearchHistoryTest, OneEntryPerTextInAnyCaseOldestFirst)
{
    CSearchHistory history;
    EXPECT_TRUE(history.Add("gain"));
    EXPECT_FALSE(history.Add("GAIN"));
    EXPECT_TRUE(history.Add("mix"));
    ASSERT_EQ(history.Entries().size(), 2u);
    EXPECT_STREQ(history.Entries()[0], "gain");
    history.Clear();
    EXPECT_TRUE(history.Entries().empty());
}

TEST(SearchHistoryTest, EntriesWithSeparatorsAndEscapesComeBackUnchanged)
{
    struct Case {
        std::vector<const char*> entries;
        const char* stored;
    };
    const Case cases[] = {
        {{"a", "b"}, "a;b"},
        {{"a;b", "c"}, "a\\;b;c"},
        {{"back\\slash", "end\\"}, "back\\\\slash;end\\\\"},
        {{"\\;", ";;", "x"}, "\\\\\\;;\\;\\;;x"},
        {{"one"}, "one"},
    };
    for (const Case& c : cases) {
        CSearchHistory history;
        for (const char* e : c.entries)
            history.Add(e);
        EXPECT_STREQ(history.Join(), c.stored);
        CSearchHistory again;
        again.Split(history.Join());
        ASSERT_EQ(again.Entries().size(), c.entries.size()) << c.stored;
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_STREQ(again.Entries()[i], c.entries[i]);
    }
    CSearchHistory empty;
    empty.Split("");
    EXPECT_TRUE(empty.Entries().empty());
}

TEST(SearchHistoryTest, TheHistoryAndTheSettingsGoRoundThroughTheUsersStore)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").c_str());
    {
        CTQXmlSettings store;
        OpenUserStore(store);
        CTQWinAppExt app(store);
        app.SetBaseKeyPath("Qevra");
        CSearchHistory history;
        for (const char* e : {"gain;mix", "c:\\path\\", "plain"})
            history.Add(e);
        history.Save(app);
        SearchSettings settings;
        settings.on = {true, false, true, false, false, true, false, true};
        settings.Save(app);
        store.Close();
    }
    CTQXmlSettings store;
    OpenUserStore(store);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    EXPECT_STREQ(app.GetProfileString("SearchBar", "History"), "gain\\;mix;c:\\\\path\\\\;plain");
    CSearchHistory history;
    history.Load(app);
    ASSERT_EQ(history.Entries().size(), 3u);
    EXPECT_STREQ(history.Entries()[0], "gain;mix");
    EXPECT_STREQ(history.Entries()[1], "c:\\path\\");
    SearchSettings settings;
    settings.Load(app);
    EXPECT_EQ(settings.ToValues(), (std::array<int, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
    // The editor settings read the same values.
    EditorSettings editor;
    editor.Load(app);
    EXPECT_EQ(editor.search, settings.ToValues());
    EXPECT_EQ(SearchSettings::FromValues(editor.search).on, settings.on);
}

}  // namespace
}  // namespace qev::editor
