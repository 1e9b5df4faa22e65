// The description cache reader: turns one cache into the content of a user
// catalog and keeps, for every class, the module that provides it, which is
// loaded with its first object. A module whose entry is stale is loaded as
// the cache is read. The reader never writes the cache.
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/paths.h"
#include "common/files/xml_part.h"
#include "common/files/xml_start_tag.h"
#include "common/files/xml_tree.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/cache_bitmap.h"
#include "kernel/catalogs/cache_index.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/dib_header.h"
#include "kernel/catalogs/user_catalog.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/property_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

using tqc::XmlElement;

// The catalog's default picture, until its cache names another.
constexpr std::uint32_t kUserCatalogBitmap = 103;

// A refusal of the cache by the reader's own rules, with what it found.
[[noreturn]] void Reject(const std::string& why) { throw CLogicExceptionImpl(why); }

XmlElement* RequiredElement(XmlElement* start, const char* name)
{
    XmlElement* element = tqc::XmlFindElement(start, name);
    if (element == nullptr)
        Reject(std::string("it has no ") + name + " element");
    return element;
}

// The text that starts the element; a required text must be there.
const tqc::XmlText& ElementText(const XmlElement* element, bool strict)
{
    if (strict && element->Text().empty())
        Reject("its element " + std::string(element->Name()) + " is empty");
    return element->Text();
}

std::string OptionalText(XmlElement* start, const char* name)
{
    const XmlElement* element = tqc::XmlFindElement(start, name);
    return element ? std::string(element->Text()) : std::string();
}

bool HasAttribute(const XmlElement* element, const char* name) { return element->FindAttribute(name) != nullptr; }

// The value of an attribute that must be there.
const tqc::XmlText& RequiredAttribute(const XmlElement* element, const char* name)
{
    const tqc::XmlText* value = element->FindAttribute(name);
    if (value == nullptr)
        Reject("its element " + std::string(element->Name()) + " has no attribute " + name);
    return *value;
}

// The first element of the name whose attribute ID has the value.
XmlElement* FindElementByID(XmlElement* root, const char* name, const std::string& id)
{
    for (XmlElement* element : tqc::XmlFindElements(root, name))
        if (const tqc::XmlText* value = element->FindAttribute("ID"); value && *value == id)
            return element;
    return nullptr;
}

// The cache's element tree, its file read whole whatever bytes its path
// holds; a cache that is missing, unreadable or not well formed is refused.
tqc::XmlTree ReadTree(const std::string& path)
{
    std::error_code failed;
    if (!std::filesystem::exists(path, failed))
        Reject("the file is missing");
    if (!std::filesystem::is_regular_file(path, failed))
        Reject("it is no regular file");
    try {
        return tqc::XmlTree::FromFile(path);
    } catch (const tqc::XmlSyntaxError& e) {
        Reject(std::string("it is not well formed, cut or damaged (") + e.what() + ")");
    }
}

// The value of a Base64 digit; kSpace, kPad or kNotDigit for any other byte.
constexpr std::uint8_t kNotDigit = 0xff;
constexpr std::uint8_t kSpace = 0xfe;
constexpr std::uint8_t kPad = 0xfd;
constexpr std::array<std::uint8_t, 256> kBase64Digits = [] {
    std::array<std::uint8_t, 256> digits{};
    digits.fill(kNotDigit);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        digits[static_cast<unsigned char>(alphabet[i])] = i;
    for (const char c : {' ', '\t', '\n', '\r'})
        digits[static_cast<unsigned char>(c)] = kSpace;
    digits[static_cast<unsigned char>('=')] = kPad;
    return digits;
}();

// The bytes of Base64 text as the cache writer makes it (MIME lines): white
// space anywhere is skipped; the digits come in groups of four, of which only
// the last may end in one or two '=', and the bits a padded group leaves over
// must be zero. Nothing for any other text.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text)
{
    // Written through a cursor into room for the most the text can hold.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::uint8_t* out = bytes.data();
    std::uint32_t group = 0;  // the digits of the group so far
    std::size_t digits = 0;   // in the group
    std::size_t padding = 0;
    std::uint8_t last = 0;    // the group's last digit
    for (const char c : text) {
        const std::uint8_t digit = kBase64Digits[static_cast<unsigned char>(c)];
        if (digit >= 64) {
            if (digit == kSpace)
                continue;
            if (digit != kPad)
                return std::nullopt;
            ++padding;
            continue;
        }
        if (padding != 0)
            return std::nullopt;
        group = (group << 6) | digit;
        last = digit;
        if (++digits == 4) {
            *out++ = static_cast<std::uint8_t>(group >> 16);
            *out++ = static_cast<std::uint8_t>(group >> 8);
            *out++ = static_cast<std::uint8_t>(group);
            group = 0;
            digits = 0;
        }
    }
    if (padding == 0) {
        if (digits != 0 || out == bytes.data())
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(out - bytes.data()));
        return bytes;
    }
    // One '=' after three digits, two after two; the bits they leave over are zero.
    if (padding > 2 || digits + padding != 4 || (last & (padding == 1 ? 0x3 : 0xf)) != 0)
        return std::nullopt;
    group <<= 6 * padding;
    *out++ = static_cast<std::uint8_t>(group >> 16);
    if (padding == 1)
        *out++ = static_cast<std::uint8_t>(group >> 8);
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

using SharedBitmap = std::shared_ptr<const CDeferredBitmap>;

// The text of an element that holds nothing but characters needing no
// decoding ("<Bitmap ID=\"1\">QUJD</Bitmap>"), as its tree would give it;
// nothing for any other element.
std::optional<std::string_view> PlainElementText(std::string_view element)
{
    if (element.empty() || element[0] != '<')
        return std::nullopt;
    const std::size_t at = tqc::XmlStartTagEnd(element, 0);
    const std::size_t end = element.rfind("</");
    if (at == std::string_view::npos || element[at - 1] == '/' || end == std::string_view::npos || end <= at)
        return std::nullopt;
    const std::string_view text = element.substr(at + 1, end - at - 1);
    for (const char c : text)
        if (c == '&' || c == '<' || c == '\r')
            return std::nullopt;
    return text;
}

// The author, company, licence and category references of one class, resolved
// once every class of the cache is read.
struct ClassReferences {
    std::vector<std::string> authors;
    std::string company;
    std::string licence;
    std::vector<std::array<std::string, 3>> categories;
};

// What the common part of a class element gives.
struct ClassTexts {
    std::string id;
    std::string name;
    std::string description;
    std::string details;
    std::string notes;
    SharedBitmap bitmap;  // from the bitmap table
};

}  // namespace

HBITMAP DecodeCacheBitmap(const std::string& text)
{
    const std::optional<std::vector<std::uint8_t>> decoded = DecodeBase64(text);
    if (!decoded)
        return nullptr;
    const std::vector<std::uint8_t>& bytes = *decoded;
    if (bytes.size() < dib::kHeaderSize)
        return nullptr;
    const std::int64_t width = dib::Width(bytes.data());
    const std::int64_t height = dib::Height(bytes.data());
    const std::uint64_t bitCount = dib::BitCount(bytes.data());
    const std::uint64_t imageSize = dib::ImageSize(bytes.data());
    const std::uint64_t announced = dib::AnnouncedSize(bytes.data());
    if (width <= 0 || height == 0 || bitCount == 0 || announced > bytes.size())
        return nullptr;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (stride * rows > imageSize)
        return nullptr;
    auto picture = tqc::draw::CTQBitmap::decode(std::span(bytes.data(), static_cast<std::size_t>(announced)));
    if (!picture)
        return nullptr;
    return new HBITMAP__{std::move(*picture)};
}

class CUserCatalogImpl::CacheReader {
public:
    CacheReader(CUserCatalogImpl& catalog, const std::string& catalogsFolder, bool lenient)
        : m_catalog(catalog), m_folder(catalogsFolder), m_lenient(lenient)
    {
    }

    // The whole cache, at once; the files of the modules it names in `named`.
    void Read(const std::string& cacheFileName, std::vector<std::string>& named);

    // The parts of a cache read in turn (the tree lives as long as the reader
    // is used): the root's checks, the language (null: the cache describes
    // none, and nothing else is read), the bitmaps, the catalog's texts and
    // the modules; the authors, companies, licences and categories; one kind
    // of class, with its references resolved once the records are read.
    XmlElement* ReadHead(const tqc::XmlTree& document);
    void ReadRecords(XmlElement* language);
    void ReadKind(XmlElement* language, std::size_t kind);
    void ResolveKind(std::size_t kind);

    // The language the catalog is read in (null when the cache has none).
    XmlElement* Language(const tqc::XmlTree& document) const { return ChooseLanguage(document.Root()); }
    void ReadBitmaps(XmlElement* root);
    // The Bitmap elements of a cache read in part: their ranges, and the bytes
    // those lie in while a part is read (empty otherwise).
    void SetPictureRanges(const std::vector<CacheIndex::Range>& ranges)
    {
        for (const CacheIndex::Range& range : ranges)
            m_pictureRanges[range.name] = {range.offset, range.length};
    }
    void SetPictureBytes(std::string_view bytes) { m_pictureBytes = bytes; }

    // Whether the Modules element's records all match their files; the
    // files of its modules in `paths` (as far as it got).
    bool ModulesCurrent(XmlElement* modules, std::vector<std::string>& paths) const;
    // The catalog properties of every module of the element.
    void ReadModuleProperties(XmlElement* modules);

private:
    SharedBitmap Bitmap(const std::string& id);
    void ReadModules(XmlElement* root);
    void ReadCatalogProperties(XmlElement* module);
    bool BindModule(const std::string& path, ModuleEntry& entry);
    std::optional<ClassTexts> ReadClassTexts(XmlElement* element, bool withModule, bool strictName,
                                             ModuleEntry** module);
    ClassReferences ReadReferences(XmlElement* element, bool strict);
    template <class C, class F>
    void ReadClassElements(XmlElement* language, const char* kind, bool strict, F&& make);
    void ReadPlainObjectClasses(XmlElement* language, const char* kind,
                                void (CCatalogImpl::*add)(IObjectClass*), std::map<std::string, IObjectClass*>& table);
    void ReadCategoryClasses(XmlElement* language);
    template <class I>
    void ResolveClassReferences(IObjectClassCollection<I>* classes, const char* kind);
    void Notify(std::int32_t level, const char* format, const std::string& a, const std::string& b = {});
    void NoteMissingRecord(const char* format, const std::string& name);
    XmlElement* ChooseLanguage(XmlElement* root) const;

    CUserCatalogImpl& m_catalog;
    const std::string m_folder;
    const bool m_lenient;
    // Where the files of the modules read are noted (null: nowhere).
    std::vector<std::string>* m_named = nullptr;
    // The pictures by ID, made from their Bitmap elements when a class first
    // names them (and decoded when a class's picture is first asked for): the
    // elements of the tree read, or, for a cache read in part, those whose
    // ranges its index gives in the bytes of the part being read.
    std::map<std::string, SharedBitmap> m_bitmaps;
    std::map<std::string, const XmlElement*> m_bitmapElements;
    std::map<std::string, std::pair<std::size_t, std::size_t>> m_pictureRanges;
    std::string_view m_pictureBytes;
    std::map<std::string, std::shared_ptr<ModuleEntry>> m_loadedModules;  // by module id
    std::map<std::string, std::map<std::string, ClassReferences>> m_references;  // kind -> class id -> record
    std::map<std::string, IObjectClass*> m_authors;
    std::map<std::string, IObjectClass*> m_companies;
    std::map<std::string, IObjectClass*> m_licences;
    MissingRecordNotes m_notedMissingRecords;
};

void CUserCatalogImpl::CacheReader::Notify(std::int32_t level, const char* format, const std::string& a,
                                           const std::string& b)
{
    NotifyEventDispatcherMessage(m_catalog.m_kernel.dispatcher, m_catalog.m_kernel.messageSource, level, format,
                                 a.c_str(), b.c_str());
}

void CUserCatalogImpl::CacheReader::NoteMissingRecord(const char* format, const std::string& name)
{
    // A class without its record only lacks a text to show: said once, at
    // Debug, however many classes name it.
    MissingRecordNotes& noted =
        m_catalog.m_kernel.notedMissingRecords ? *m_catalog.m_kernel.notedMissingRecords : m_notedMissingRecords;
    if (noted.Note(std::string(format) + '\n' + name))
        Notify(MESSAGE_LEVEL_DEBUG, format, name);
}

XmlElement* CUserCatalogImpl::CacheReader::ChooseLanguage(XmlElement* root) const
{
    auto text = &CUserCatalogImpl::LanguageElementID;
    const LANGID language = GetModuleLanguage();
    XmlElement* chosen = FindElementByID(root, "Language", text(language));
    if (chosen == nullptr && language != LANGUAGE_ENGLISH)
        chosen = FindElementByID(root, "Language", text(LANGUAGE_ENGLISH));
    if (chosen == nullptr)
        chosen = tqc::XmlFindElement(root, "Language");
    return chosen;
}

void CUserCatalogImpl::CacheReader::ReadBitmaps(XmlElement* root)
{
    for (XmlElement* element : tqc::XmlFindElements(root, "Bitmap")) {
        const std::string id(RequiredAttribute(element, "ID"));
        if (id.empty() || element->Text().empty())
            continue;
        m_bitmapElements[id] = element;
    }
}

SharedBitmap CUserCatalogImpl::CacheReader::Bitmap(const std::string& id)
{
    if (const auto made = m_bitmaps.find(id); made != m_bitmaps.end())
        return made->second;
    std::string text;
    if (const auto element = m_bitmapElements.find(id); element != m_bitmapElements.end()) {
        text = element->second->Text();
    } else if (const auto range = m_pictureRanges.find(id);
               range != m_pictureRanges.end() && !m_pictureBytes.empty()) {
        const std::string_view bytes = m_pictureBytes.substr(range->second.first, range->second.second);
        if (const std::optional<std::string_view> plain = PlainElementText(bytes))
            text = *plain;
        else if (const std::optional<tqc::XmlTree> picture = tqc::XmlTree::FromPlainText(bytes.data(), bytes.size()))
            text = picture->Root()->Text();
    }
    if (text.empty())
        return nullptr;
    return m_bitmaps[id] = std::make_shared<const CDeferredBitmap>(std::move(text), &DecodeCacheBitmap);
}

namespace {

// The file record of a Module element; nothing when it has none (or one that
// is not two decimal numbers).
std::optional<ModuleFileRecord> RecordOf(const XmlElement* element)
{
    const tqc::XmlText* size = element->FindAttribute(kModuleFileSizeAttribute);
    const tqc::XmlText* time = element->FindAttribute(kModuleFileTimeAttribute);
    if (size == nullptr || time == nullptr)
        return std::nullopt;
    ModuleFileRecord record;
    const auto [sizeEnd, sizeError] = std::from_chars(size->data(), size->data() + size->size(), record.size);
    const auto [timeEnd, timeError] = std::from_chars(time->data(), time->data() + time->size(), record.time);
    if (sizeError != std::errc() || timeError != std::errc() || sizeEnd != size->data() + size->size() ||
        timeEnd != time->data() + time->size())
        return std::nullopt;
    return record;
}

}  // namespace

// Loads the module at once, as every module was before the cache recorded
// its file; false when it cannot be loaded.
bool CUserCatalogImpl::CacheReader::BindModule(const std::string& path, ModuleEntry& entry)
{
    try {
        counted_ref<CUserDll> module(new CUserDll(path, QEV_USERDLL_BASIC, "0"));
        entry.module = module;
        m_catalog.m_modules.push_back(module);
        // Catalog properties come from the English signature; the first
        // module that declares a property keeps it.
        if (IDllSignature* english = module->GetDllSignature(LANGUAGE_ENGLISH)) {
            for (std::int32_t s = 0; s < english->GetPropertySetCount(); ++s) {
                IPropertyCollection* set = english->GetPropertySetAt(s);
                for (std::int32_t p = 0; p < set->GetSize(); ++p) {
                    IProperty* property = set->GetAt(p);
                    if (!m_catalog.HasProperty(set->GetName(), property->GetName()))
                        m_catalog.SetProperty(set->GetName(), property);
                }
            }
            english->ClearClassInfos();
        }
        for (std::int32_t i = 0; i < module->GetDllLanguageIDCount(); ++i)
            if (IDllSignature* signature = module->GetDllSignature(module->GetDllLanguageID(i)))
                signature->ClearClassInfos();
        return true;
    } catch (const IException&) {
        return false;  // the module's classes are left out
    }
}

// The catalog properties a module's entry holds; the first module that
// declares a property keeps it, as when they come from its signature. A
// property of a type the kernel does not know is left out.
void CUserCatalogImpl::CacheReader::ReadCatalogProperties(XmlElement* module)
{
    for (XmlElement* child = module->FirstChild(); child; child = child->NextSibling()) {
        if (!child->Is(kModuleCatalogPropertyElement))
            continue;
        const std::string set(RequiredAttribute(child, "Set"));
        const std::string name(RequiredAttribute(child, "Name"));
        const tqc::XmlText& typeText = RequiredAttribute(child, "Type");
        std::int32_t type = -1;
        const auto [end, error] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), type);
        if (error != std::errc() || end != typeText.data() + typeText.size() ||
            !property_detail::VisitType(type, [](auto) {}) || m_catalog.HasProperty(set.c_str(), name.c_str()))
            continue;
        try {
            const counted_ref<CPropertyImpl> property(new CPropertyImpl(type, name.c_str(), child->Text().c_str()));
            m_catalog.SetProperty(set.c_str(), property.get());
        } catch (const IException&) {
            // Not a type of the kernel's.
        }
    }
}

void CUserCatalogImpl::CacheReader::ReadModules(XmlElement* root)
{
    for (XmlElement* element : tqc::XmlFindElements(root, "Module")) {
        const std::string id(RequiredAttribute(element, "ID"));
        const std::string path = ResolveStoredModulePath(m_folder, std::string(RequiredAttribute(element, "FileName")));
        if (m_named)
            m_named->push_back(path);
        auto entry = std::make_shared<ModuleEntry>();
        entry->path = path;
        const std::optional<ModuleFileRecord> recorded = RecordOf(element);
        const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(path);
        const bool current = recorded && file && *recorded == *file;
        if (file && !current)
            m_catalog.m_staleModules.push_back(path);
        if (current)
            ReadCatalogProperties(element);
        if (current || BindModule(path, *entry))
            m_loadedModules[id] = entry;
    }
}

std::optional<ClassTexts> CUserCatalogImpl::CacheReader::ReadClassTexts(XmlElement* element, bool withModule,
                                                                        bool strictName, ModuleEntry** module)
{
    if (withModule) {
        const auto found = m_loadedModules.find(std::string(RequiredAttribute(element, "Module")));
        if (found == m_loadedModules.end())
            return std::nullopt;
        *module = found->second.get();
    }
    ClassTexts texts;
    texts.id = RequiredAttribute(element, "ID");
    if (HasAttribute(element, "BitmapID")) {
        texts.bitmap = Bitmap(std::string(RequiredAttribute(element, "BitmapID")));
    }
    texts.name = ElementText(RequiredElement(element, "Name"), strictName);
    texts.description = OptionalText(element, "Descr");
    texts.details = OptionalText(element, "Details");
    texts.notes = OptionalText(element, "Notes");
    return texts;
}

ClassReferences CUserCatalogImpl::CacheReader::ReadReferences(XmlElement* element, bool strict)
{
    ClassReferences references;
    for (XmlElement* tag : tqc::XmlFindElements(RequiredElement(element, "AuthorTags"), "AuthorTag"))
        references.authors.emplace_back(ElementText(tag, true));
    references.company = ElementText(RequiredElement(element, "CompanyTag"), strict);
    references.licence = ElementText(RequiredElement(element, "LicenceTag"), strict);
    if (XmlElement* items = tqc::XmlFindElement(element, "CategoryItems")) {
        for (XmlElement* item : tqc::XmlFindElements(items, "CategoryItem")) {
            if (!HasAttribute(item, "CatalogID") || !HasAttribute(item, "ClassID") ||
                !HasAttribute(item, "ID"))
                continue;
            references.categories.push_back({std::string(RequiredAttribute(item, "CatalogID")),
                                             std::string(RequiredAttribute(item, "ClassID")),
                                             std::string(RequiredAttribute(item, "ID"))});
        }
    }
    return references;
}

// Reads every class element of a kind below the language. `make` builds the
// class object from the element and the common texts and adds it to the
// catalog (or leaves it out).
namespace {

// "block class" for "BlockClass": the kind as a message names it.
std::string KindText(const char* kind)
{
    std::string text;
    for (const char* c = kind; *c; ++c) {
        if (std::isupper(static_cast<unsigned char>(*c)) && !text.empty())
            text += ' ';
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return text;
}

}  // namespace

template <class C, class F>
void CUserCatalogImpl::CacheReader::ReadClassElements(XmlElement* language, const char* kind, bool strict, F&& make)
{
    strict = strict && !m_lenient;
    const std::vector<XmlElement*> elements = tqc::XmlFindElements(language, kind);
    // A class id that a second module registers again is that module's: the
    // module table has always made its objects through the later element,
    // and the catalog lists that element's class alone, so that a class
    // found by id is the class its objects are made of.
    std::map<std::string, XmlElement*> taken;
    for (XmlElement* element : elements) {
        if (!HasAttribute(element, "ID") || !HasAttribute(element, "Module"))
            continue;
        if (m_loadedModules.count(std::string(RequiredAttribute(element, "Module"))) != 0)
            taken[std::string(RequiredAttribute(element, "ID"))] = element;
    }
    for (XmlElement* element : elements) {
        ModuleEntry* module = nullptr;
        const std::optional<ClassTexts> texts = ReadClassTexts(element, true, strict, &module);
        if (!texts)
            continue;
        if (XmlElement* winner = taken[texts->id]; winner != element) {
            const std::string& used = m_loadedModules[std::string(RequiredAttribute(winner, "Module"))]->path;
            NotifyEventDispatcherWarning(m_catalog.m_kernel.dispatcher, m_catalog.m_kernel.messageSource,
                                         MESSAGE_CLASS_REGISTERED_AGAIN, KindText(kind).c_str(), m_catalog.GetID(),
                                         texts->id.c_str(), module->path.c_str(), used.c_str(), used.c_str());
            continue;
        }
        {
            std::lock_guard table(m_catalog.m_tableLock);
            m_catalog.m_moduleTable[{kind, texts->id}] =
                m_loadedModules[std::string(RequiredAttribute(element, "Module"))];
        }
        m_references[kind][texts->id] = ReadReferences(element, strict);
        counted_ref<C> created(make(element, *texts));
        if (!created)
            continue;
        if (texts->bitmap)
            created->SetDeferredBitmap(texts->bitmap);
        created->SetDetails(texts->details.c_str());
        created->SetNotes(texts->notes.c_str());
    }
}

void CUserCatalogImpl::CacheReader::ReadPlainObjectClasses(XmlElement* language, const char* kind,
                                                           void (CCatalogImpl::*add)(IObjectClass*),
                                                           std::map<std::string, IObjectClass*>& table)
{
    for (XmlElement* element : tqc::XmlFindElements(language, kind)) {
        const ClassTexts texts = *ReadClassTexts(element, false, false, nullptr);
        // Each module of the catalog records the authors, companies and
        // licences it names; one named by several modules is listed once.
        if (table.count(texts.id) != 0)
            continue;
        counted_ref<CPlainObjectClassImpl> created(
            new CPlainObjectClassImpl(&m_catalog, texts.id.c_str(), texts.name.c_str(), texts.description.c_str()));
        created->SetDetails(texts.details.c_str());
        created->SetNotes(texts.notes.c_str());
        (m_catalog.*add)(created.get());
        table[texts.id] = created.get();
        if (texts.bitmap)
            created->SetDeferredBitmap(texts.bitmap);
    }
}

void CUserCatalogImpl::CacheReader::ReadCategoryClasses(XmlElement* language)
{
    for (XmlElement* element : tqc::XmlFindElements(language, "CategoryClass")) {
        const ClassTexts texts = *ReadClassTexts(element, false, false, nullptr);
        CCategoryClassImpl::ItemTexts items;
        if (XmlElement* list = tqc::XmlFindElement(element, "CategoryItems"))
            for (XmlElement* item : tqc::XmlFindElements(list, "CategoryItem"))
                items[std::string(RequiredAttribute(item, "ID"))] = {std::string(RequiredAttribute(item, "Name")),
                                                                     std::string(RequiredAttribute(item, "Descr"))};
        counted_ref<CCategoryClassImpl> created(
            new CCategoryClassImpl(&m_catalog, texts.id.c_str(), texts.name.c_str(), texts.description.c_str()));
        created->SetDetails(texts.details.c_str());
        created->SetNotes(texts.notes.c_str());
        created->SetItems(items);
        m_catalog.AddCategoryClass(created.get());
        if (texts.bitmap)
            created->SetDeferredBitmap(texts.bitmap);
    }
}

template <class I>
void CUserCatalogImpl::CacheReader::ResolveClassReferences(IObjectClassCollection<I>* classes, const char* kind)
{
    auto& table = m_references[kind];
    for (std::int32_t i = 0; i < classes->GetCount(); ++i) {
        auto* signedClass = dynamic_cast<CSignedObjectClassImpl<I>*>(classes->GetAt(i));
        const auto record = table.find(classes->GetAt(i)->GetID());
        if (signedClass == nullptr || record == table.end())
            continue;
        const ClassReferences& references = record->second;
        for (const std::string& author : references.authors) {
            const auto found = m_authors.find(author);
            if (found != m_authors.end())
                signedClass->Authors().Add(found->second);
            else
                NoteMissingRecord(MESSAGE_AUTHOR_MISSING, author);
        }
        // A lenient cache names no company or licence with an empty text.
        const auto company = m_companies.find(references.company);
        if (company != m_companies.end())
            signedClass->SetCompany(company->second);
        else if (!m_lenient || !references.company.empty())
            NoteMissingRecord(MESSAGE_COMPANY_MISSING, references.company);
        const auto licence = m_licences.find(references.licence);
        if (licence != m_licences.end())
            signedClass->SetLicence(licence->second);
        else if (!m_lenient || !references.licence.empty())
            NoteMissingRecord(MESSAGE_LICENCE_MISSING, references.licence);
        for (const auto& [catalogID, classID, itemID] : references.categories) {
            counted_ref<CCategoryItemReferenceImpl> reference(
                new CCategoryItemReferenceImpl(catalogID.c_str(), classID.c_str(), itemID.c_str()));
            signedClass->GetCategories()->Add(reference.get());
        }
    }
}

XmlElement* CUserCatalogImpl::CacheReader::ReadHead(const tqc::XmlTree& document)
{
    XmlElement* dom = document.Root();

    XmlElement* root = RequiredElement(dom, "Catalog");
    if (RequiredAttribute(root, "ID") != m_catalog.GetID())
        Reject("it describes the catalog \"" + std::string(RequiredAttribute(root, "ID")) + "\"");
    if (tqc::CompareVersions(RequiredAttribute(root, "Version").c_str(), "1.0") > 0)
        Reject("its version " + std::string(RequiredAttribute(root, "Version")) + " is newer than this kernel reads");
    XmlElement* language = ChooseLanguage(dom);
    if (language == nullptr)
        return nullptr;
    ReadBitmaps(dom);
    m_catalog.SetName(ElementText(RequiredElement(root, "CatalogName"), !m_lenient).c_str());
    m_catalog.SetDescription(ElementText(RequiredElement(root, "CatalogDescr"), !m_lenient).c_str());
    if (HasAttribute(language, "BitmapID")) {
        if (const SharedBitmap bitmap = Bitmap(std::string(RequiredAttribute(language, "BitmapID"))))
            m_catalog.SetDeferredBitmap(bitmap);
    }
    ReadModules(dom);
    return language;
}

void CUserCatalogImpl::CacheReader::ReadRecords(XmlElement* language)
{
    ReadPlainObjectClasses(language, "AuthorClass", &CCatalogImpl::AddAuthorClass, m_authors);
    ReadPlainObjectClasses(language, "CompanyClass", &CCatalogImpl::AddCompanyClass, m_companies);
    ReadPlainObjectClasses(language, "LicenceClass", &CCatalogImpl::AddLicenceClass, m_licences);
    ReadCategoryClasses(language);

}

void CUserCatalogImpl::CacheReader::ReadKind(XmlElement* language, std::size_t kind)
{
    CCatalogImpl* catalog = &m_catalog;
    // Block and subpatch classes need their libraries text; without one the
    // class is left out with an error notice.
    auto libraryClass = [&](auto* created, XmlElement* element, const ClassTexts& texts, auto add) {
        const XmlElement* libraries = tqc::XmlFindElement(element, "Libraries");
        if (libraries == nullptr || libraries->Text().empty()) {
            Notify(MESSAGE_LEVEL_ERROR, MESSAGE_BLOCK_MISSES_LIBRARY, m_catalog.GetID(), texts.id);
            return false;
        }
        (catalog->*add)(created, libraries->Text().c_str());
        return true;
    };
    switch (kind) {
    case 0:
        ReadClassElements<CBlockClassImpl>(language, kBlockClass, false,
            [&](XmlElement* element, const ClassTexts& t) -> CBlockClassImpl* {
                auto* c = new CBlockClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
                counted_ref<CBlockClassImpl> held(c);
                if (!libraryClass(c, element, t, &CCatalogImpl::AddBlockClass))
                    return nullptr;
                return c;
            });
        break;
    case 1:
        ReadClassElements<CSignedClassImpl>(language, kSubpatchClass, false,
            [&](XmlElement* element, const ClassTexts& t) -> CSignedClassImpl* {
                auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
                counted_ref<CSignedClassImpl> held(c);
                if (!libraryClass(c, element, t, &CCatalogImpl::AddSubpatchClass))
                    return nullptr;
                return c;
            });
        break;
    case 2:
        ReadClassElements<CDatatypeClassImpl>(language, kDatatypeClass, true,
            [&](XmlElement* element, const ClassTexts& t) {
                auto* c = new CDatatypeClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
                counted_ref<CDatatypeClassImpl> held(c);
                if (XmlElement* interfaces = tqc::XmlFindElement(element, "Interfaces"))
                    for (XmlElement* entry : tqc::XmlFindElements(interfaces, "Interface"))
                        if (HasAttribute(entry, "Catalog") && HasAttribute(entry, "ID"))
                            c->GetInterfaces()->Add(RequiredAttribute(entry, "Catalog").c_str(),
                                                    RequiredAttribute(entry, "ID").c_str());
                catalog->AddDatatypeClass(c);
                return c;
            });
        break;
    case 3:
        ReadClassElements<CDatatypeConverterClassImpl>(language, kDatatypeConverterClass, true,
            [&](XmlElement* element, const ClassTexts& t) {
                XmlElement* source = RequiredElement(element, "SourceDatatype");
                XmlElement* dest = RequiredElement(element, "DestDatatype");
                std::int32_t delta = 2;
                if (HasAttribute(element, "PrecisionDelta")) {
                    const std::string text(RequiredAttribute(element, "PrecisionDelta"));
                    char* end = nullptr;
                    const long value = std::strtol(text.c_str(), &end, 10);
                    if (!text.empty() && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX)
                        delta = static_cast<std::int32_t>(value);
                }
                auto* c = new CDatatypeConverterClassImpl(
                    catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(),
                    RequiredAttribute(source, "CatalogID").c_str(), RequiredAttribute(dest, "CatalogID").c_str(),
                    RequiredAttribute(source, "ClassID").c_str(), RequiredAttribute(dest, "ClassID").c_str(), delta);
                counted_ref<CDatatypeConverterClassImpl> held(c);
                catalog->AddDatatypeConverterClass(c);
                return c;
            });
        break;
    case 4:
        ReadClassElements<CSignedClassImpl>(language, kDatatypeInterfaceClass, false,
            [&](XmlElement*, const ClassTexts& t) {
                auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
                counted_ref<CSignedClassImpl> held(c);
                catalog->AddDatatypeInterfaceClass(c);
                return c;
            });
        break;
    case 5:
        ReadClassElements<CDeviceClassImpl>(language, kDeviceClass, true, [&](XmlElement* element, const ClassTexts& t) {
            const bool shared = HasAttribute(element, "Shared") && RequiredAttribute(element, "Shared") == "1";
            auto* c = new CDeviceClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(), shared);
            counted_ref<CDeviceClassImpl> held(c);
            catalog->AddDeviceClass(c);
            return c;
        });
        break;
    case 6:
        ReadClassElements<CSignedClassImpl>(language, kClockClass, false, [&](XmlElement*, const ClassTexts& t) {
            auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CSignedClassImpl> held(c);
            catalog->AddClockClass(c);
            return c;
        });
        break;
    case 7:
        ReadClassElements<CPatchStorageClassImpl>(language, kPatchStorageClass, true,
            [&](XmlElement* element, const ClassTexts& t) {
                auto flag = [&](const char* name) {
                    return HasAttribute(element, name) && RequiredAttribute(element, name) == "1";
                };
                const tqc::XmlText extensions =
                    HasAttribute(element, "FileExtensions") ? RequiredAttribute(element, "FileExtensions") : tqc::XmlText();
                auto* c = new CPatchStorageClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(),
                                                     extensions.c_str(), flag("TextFormat"), flag("CanLoad"),
                                                     flag("CanSave"));
                counted_ref<CPatchStorageClassImpl> held(c);
                catalog->AddPatchStorageClass(c);
                return c;
            });
        break;
    default:
        break;
    }
}

void CUserCatalogImpl::CacheReader::ResolveKind(std::size_t kind)
{
    // The catalog's own collections: the getters would read the part again.
    CCatalogImpl& catalog = m_catalog;
    switch (kind) {
    case 0: ResolveClassReferences(catalog.CCatalogImpl::GetBlockClasses(), kBlockClass); break;
    case 1: ResolveClassReferences(catalog.CCatalogImpl::GetSubpatchClasses(), kSubpatchClass); break;
    case 2: ResolveClassReferences(catalog.CCatalogImpl::GetDatatypeClasses(), kDatatypeClass); break;
    case 3:
        ResolveClassReferences(catalog.CCatalogImpl::GetDatatypeConverterClasses(), kDatatypeConverterClass);
        break;
    case 4:
        ResolveClassReferences(catalog.CCatalogImpl::GetDatatypeInterfaceClasses(), kDatatypeInterfaceClass);
        break;
    case 5: ResolveClassReferences(catalog.CCatalogImpl::GetDeviceClasses(), kDeviceClass); break;
    case 6: ResolveClassReferences(catalog.CCatalogImpl::GetClockClasses(), kClockClass); break;
    case 7: ResolveClassReferences(catalog.CCatalogImpl::GetPatchStorageClasses(), kPatchStorageClass); break;
    default: break;
    }
}

void CUserCatalogImpl::CacheReader::Read(const std::string& cacheFileName, std::vector<std::string>& named)
{
    const std::string path = tqc::CombinePath(m_folder.c_str(), cacheFileName.c_str()).GetString();
    const tqc::XmlTree document = ReadTree(path);
    m_named = &named;
    XmlElement* language = ReadHead(document);
    m_named = nullptr;
    if (language == nullptr) {
        // A cache of no language binds nothing, and still names its modules.
        for (XmlElement* element : tqc::XmlFindElements(document.Root(), "Module"))
            if (const tqc::XmlText* stored = element->FindAttribute("FileName"))
                named.push_back(ResolveStoredModulePath(m_folder, std::string(*stored)));
        return;
    }
    for (std::size_t kind = 0; kind < kKindCount; ++kind)
        ReadKind(language, kind);
    ReadRecords(language);
    // In the order the references were always resolved.
    for (const std::size_t kind : {0, 1, 2, 5, 6, 7, 3, 4})
        ResolveKind(kind);
}

bool CUserCatalogImpl::CacheReader::ModulesCurrent(XmlElement* modules, std::vector<std::string>& paths) const
{
    for (XmlElement* element : tqc::XmlFindElements(modules, "Module")) {
        RequiredAttribute(element, "ID");
        const std::string& path = paths.emplace_back(
            ResolveStoredModulePath(m_folder, std::string(RequiredAttribute(element, "FileName"))));
        const std::optional<ModuleFileRecord> recorded = RecordOf(element);
        const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(path);
        if (!recorded || !file || *recorded != *file)
            return false;
    }
    return true;
}

void CUserCatalogImpl::CacheReader::ReadModuleProperties(XmlElement* modules)
{
    for (XmlElement* element : tqc::XmlFindElements(modules, "Module"))
        ReadCatalogProperties(element);
}

// What a catalog read in part keeps: the cache's index as it was when the
// catalog was made, the reader, and the tree of the whole cache once a part
// has had to be read from it.
struct CUserCatalogImpl::Deferred {
    Deferred(CUserCatalogImpl& catalog, const std::string& folder, const std::string& file, bool lenient)
        : fileName(file), path(tqc::CombinePath(folder.c_str(), file.c_str()).GetString()),
          reader(catalog, folder, lenient)
    {
    }

    const std::string fileName;
    const std::string path;
    CacheIndex index;
    CacheReader reader;
    std::recursive_mutex lock;  // one part is read at a time
    bool reading = false;       // by the thread that holds the lock
    std::atomic<bool> done[kKindCount + 1] = {};
    bool described = false;     // the common part found a language
    std::optional<tqc::XmlTree> tree;
    std::atomic<std::size_t> read{0};
    // The file as its index was matched: while it is the same, its bytes are not hashed again.
    std::array<long long, 5> identity{};
};

namespace {

// A file's bytes, mapped for as long as the object lives; empty when it is no
// regular file or cannot be mapped.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return;
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return;
        struct stat status {};
        if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
            void* bytes = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                                 descriptor, 0);
            if (bytes != MAP_FAILED) {
                m_bytes = static_cast<const char*>(bytes);
                m_size = static_cast<std::size_t>(status.st_size);
            }
        }
        m_identity = {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
                      static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
                      static_cast<long long>(status.st_mtim.tv_nsec)};
        ::close(descriptor);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile()
    {
        if (m_bytes)
            ::munmap(const_cast<char*>(m_bytes), m_size);
    }

    std::string_view Bytes() const { return {m_bytes ? m_bytes : "", m_size}; }
    // What tells the file from one written since: its device, inode, size and time.
    using Identity = std::array<long long, 5>;
    const Identity& FileIdentity() const { return m_identity; }

private:
    Identity m_identity{};
    const char* m_bytes = nullptr;
    std::size_t m_size = 0;
};

// The text of the cache without the class containers of every kind but
// `keep` (none: nullptr) and without its Bitmap elements.
std::string CacheWithout(std::string_view rest, const CacheIndex& index, const char* keep)
{
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    const std::string kept = keep ? std::string(keep) + "es" : std::string();
    for (const CacheIndex::Range& range : index.containers) {
        const bool classes = std::any_of(std::begin(CUserCatalogImpl::kKinds), std::end(CUserCatalogImpl::kKinds),
                                         [&](const char* kind) { return range.name == std::string(kind) + "es"; });
        if (classes && range.name != kept)
            cuts.emplace_back(range.offset, range.length);
    }
    for (const CacheIndex::Range& range : index.pictures)
        cuts.emplace_back(range.offset, range.length);
    std::sort(cuts.begin(), cuts.end());
    std::string text;
    std::size_t at = 0;
    for (const auto& [offset, length] : cuts) {
        if (offset < at)
            return std::string(rest);  // not an index this writer makes: the whole text
        text.append(rest.substr(at, offset - at));
        at = offset + length;
    }
    text.append(rest.substr(at));
    return text;
}

}  // namespace

bool CUserCatalogImpl::Defer(const std::string& catalogsFolder, const std::string& cacheFileName)
{
    auto deferred = std::make_unique<Deferred>(*this, catalogsFolder, cacheFileName, false);
    const MappedFile file(deferred->path);
    std::optional<IndexedCache> cache = MatchCacheIndex(file.Bytes());
    // A class registered again is reported as the catalog is made.
    if (!cache || cache->index.modulesLength == 0 || cache->index.registeredAgain != 0)
        return false;
    deferred->index = std::move(cache->index);
    deferred->identity = file.FileIdentity();
    const std::string_view rest = cache->rest;
    std::vector<std::string> named;
    try {
        // The root's own checks, on its start tag alone.
        const std::size_t at = rest.find("<Catalog");
        const std::size_t close = rest.find('>', at);
        if (at == std::string_view::npos || close == std::string_view::npos || rest[close - 1] == '/')
            return false;
        const std::string start = std::string(rest.substr(at, close + 1 - at)) + "</Catalog>";
        const std::optional<tqc::XmlTree> head = tqc::XmlTree::FromPlainText(start.data(), start.size());
        if (!head || !head->Root()->Is("Catalog") || RequiredAttribute(head->Root(), "ID") != GetID() ||
            tqc::CompareVersions(RequiredAttribute(head->Root(), "Version").c_str(), "1.0") > 0)
            return false;
        const std::string_view modulesText = rest.substr(deferred->index.modulesOffset, deferred->index.modulesLength);
        const std::optional<tqc::XmlTree> modules =
            tqc::XmlTree::FromPlainText(modulesText.data(), modulesText.size());
        // A stale module is loaded as the whole cache is read.
        if (!modules || !modules->Root()->Is("Modules") || !deferred->reader.ModulesCurrent(modules->Root(), named))
            return false;
        deferred->reader.ReadModuleProperties(modules->Root());
    } catch (const IException&) {
        return false;  // refused when read whole
    }
    m_namedModules = std::move(named);
    deferred->reader.SetPictureRanges(deferred->index.pictures);
    m_deferred = std::move(deferred);
    return true;
}

std::size_t CUserCatalogImpl::KindIndex(const std::string& kind)
{
    for (std::size_t i = 0; i < kKindCount; ++i)
        if (kind == kKinds[i])
            return i;
    return kCommonPart;
}

void CUserCatalogImpl::ReadPart(std::size_t part) const
{
    Deferred* deferred = m_deferred.get();
    if (deferred == nullptr || (part < kKindCount && deferred->index.Count(kKinds[part]) == 0) ||
        deferred->done[part].load(std::memory_order_acquire))
        return;
    std::lock_guard guard(deferred->lock);
    // A notice sent while a part is read that asks the catalog again gets what is read so far.
    if (deferred->reading)
        return;
    deferred->reading = true;
    CacheReader& reader = deferred->reader;
    auto readOne = [&](std::size_t one) {
        if (deferred->done[one].load(std::memory_order_acquire))
            return;
        ++deferred->read;
        try {
            // The part's text alone while the cache is the one indexed;
            // otherwise the whole tree of the cache as it is now.
            const MappedFile file(deferred->path);
            const std::optional<IndexedCache> cache =
                deferred->tree ? std::nullopt
                               : MatchCacheIndex(file.Bytes(), file.FileIdentity() != deferred->identity);
            std::optional<tqc::XmlTree> piece;
            if (cache && cache->index.hash == deferred->index.hash && cache->index.ranges) {
                const std::string text =
                    CacheWithout(cache->rest, cache->index, one == kCommonPart ? nullptr : kKinds[one]);
                piece = tqc::XmlTree::FromPlainText(text.data(), text.size());
            }
            if (!piece && !deferred->tree) {
                deferred->tree.emplace(ReadTree(deferred->path));
                reader.ReadBitmaps(deferred->tree->Root());
            }
            const tqc::XmlTree& document = piece ? *piece : *deferred->tree;
            reader.SetPictureBytes(piece ? cache->rest : std::string_view());
            if (one == kCommonPart) {
                XmlElement* language = reader.ReadHead(document);
                if (language)
                    reader.ReadRecords(language);
                deferred->described = language != nullptr;
            } else if (XmlElement* language = deferred->described ? reader.Language(document) : nullptr) {
                reader.ReadKind(language, one);
                reader.ResolveKind(one);
            }
            reader.SetPictureBytes({});
        } catch (const IException& e) {
            reader.SetPictureBytes({});
            NotifyEventDispatcherError(m_kernel.dispatcher, m_kernel.messageSource, MESSAGE_USER_CATALOG_LOAD_FAILED,
                                       GetID(), deferred->fileName.c_str(), e.GetDescription());
        } catch (const tqc::XmlPartUnavailable& e) {
            reader.SetPictureBytes({});
            NotifyEventDispatcherError(m_kernel.dispatcher, m_kernel.messageSource, MESSAGE_USER_CATALOG_LOAD_FAILED,
                                       GetID(), deferred->fileName.c_str(), e.what());
        }
        deferred->done[one].store(true, std::memory_order_release);
    };
    readOne(kCommonPart);
    if (part != kCommonPart)
        readOne(part);
    deferred->reading = false;
}

void CUserCatalogImpl::EndNotices()
{
    std::unique_lock<std::recursive_mutex> guard;
    if (m_deferred)
        guard = std::unique_lock(m_deferred->lock);  // not while a part is read
    m_kernel.dispatcher = nullptr;
}

std::size_t CUserCatalogImpl::ReadParts() const { return m_deferred ? m_deferred->read.load() : 0; }

#define QEV_USER_CATALOG_GETTER(Result, Getter, Part)                                                    \
    Result CUserCatalogImpl::Getter()                                                                   \
    {                                                                                                   \
        ReadPart(Part);                                                                                 \
        return CCatalogImpl::Getter();                                                                  \
    }
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IBlockClass>*, GetBlockClasses, 0)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<ISignedObjectClass>*, GetSubpatchClasses, 1)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IDatatypeClass>*, GetDatatypeClasses, 2)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IDatatypeConverterClass>*, GetDatatypeConverterClasses, 3)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<ISignedObjectClass>*, GetDatatypeInterfaceClasses, 4)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IDeviceClass>*, GetDeviceClasses, 5)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<ISignedObjectClass>*, GetClockClasses, 6)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IPatchStorageClass>*, GetPatchStorageClasses, 7)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IObjectClass>*, GetAuthorClasses, kCommonPart)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IObjectClass>*, GetCompanyClasses, kCommonPart)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<IObjectClass>*, GetLicenceClasses, kCommonPart)
QEV_USER_CATALOG_GETTER(IObjectClassCollection<ICategoryClass>*, GetCategoryClasses, kCommonPart)
#undef QEV_USER_CATALOG_GETTER

ILibrary* CUserCatalogImpl::GetLibrary()
{
    ReadPart(0);
    ReadPart(1);
    return CCatalogImpl::GetLibrary();
}

#define QEV_USER_CATALOG_TEXT(Result, Getter)                                                           \
    Result CUserCatalogImpl::Getter() const                                                             \
    {                                                                                                   \
        ReadPart(kCommonPart);                                                                          \
        return CCatalogImpl::Getter();                                                                  \
    }
QEV_USER_CATALOG_TEXT(const char*, GetName)
QEV_USER_CATALOG_TEXT(const char*, GetDescription)
QEV_USER_CATALOG_TEXT(HBITMAP, GetBitmap)
QEV_USER_CATALOG_TEXT(const char*, GetDetails)
QEV_USER_CATALOG_TEXT(const char*, GetNotes)
#undef QEV_USER_CATALOG_TEXT

CUserCatalogImpl::CUserCatalogImpl(const CatalogKernel& kernel, const std::string& catalogID,
                                   const std::string& catalogsFolder, const std::string& cacheFileName,
                                   bool lenient)
    : CCatalogImpl(kernel.services, catalogID, "", ""), m_kernel(kernel)
{
    SetBitmap(kUserCatalogBitmap);
    try {
        // The caches of modules of the older kind carry no index.
        if (!lenient && Defer(catalogsFolder, cacheFileName))
            return;
        CacheReader(*this, catalogsFolder, lenient).Read(cacheFileName, m_namedModules);
    } catch (const tqc::XmlPartUnavailable& e) {
        // A cache the plain reader declines, and no XML part to read it.
        throw CLogicExceptionImpl(std::string(e.what()));
    }
}

CUserCatalogImpl::~CUserCatalogImpl()
{
    // The modules go before the class collections; the objects they made have
    // been ended through this catalog by then.
    m_deferred.reset();
    m_moduleTable.clear();
    m_modules.clear();
}

}  // namespace Qev
