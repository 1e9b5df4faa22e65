#include "kernel/objects/dll_signature_impl.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <vector>

#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/registrant_infos.h"

namespace Qev {

namespace {

// Module-wide state, constant-initialised so that static declarations of any
// translation unit may use it during the module's static initialisation.
char* g_catalogID = nullptr;
CDllSignatureImpl** g_signatures = nullptr;
std::int32_t g_signatureCount = 0;
bool g_registered = false;

// Over the module-wide state above and the registration: the kernel may make
// the first objects of a module from several threads at once, and none may
// see the signatures half made or half described. Recursive: the registration
// makes signatures, and a signature deleted with the others deletes its
// companions. Never destroyed and off the heap, as the state it guards: a
// signature may still be deleted by the module's last static destructors, and
// a module that is unloaded leaves nothing behind it.
std::recursive_mutex& ModuleLock()
{
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* lock = new (storage) std::recursive_mutex();
    return *lock;
}

LANGID Low16(std::int32_t language) { return static_cast<LANGID>(language & 0xFFFF); }

// The signature for a language by the language rule: its own, else English,
// else the first listed one.
CDllSignatureImpl* ChooseSignature(std::int32_t language)
{
    if (CDllSignatureImpl* signature = FindDllSignature(language))
        return signature;
    if (Low16(language) != LANGUAGE_ENGLISH)
        if (CDllSignatureImpl* signature = FindDllSignature(LANGUAGE_ENGLISH))
            return signature;
    return g_signatureCount > 0 ? g_signatures[0] : nullptr;
}

// ---- Registration ----------------------------------------------------------------

template <class R>
const std::vector<R*>& Registrants()
{
    static const std::vector<R*> none;
    const std::vector<R*>* list = registrant_list<R>::instances;
    return list ? *list : none;
}

// Every language the module declares, once each in the order met: those of the
// listed signatures, then those of the registrants' language entries.
std::vector<LANGID> DeclaredLanguages()
{
    std::vector<LANGID> languages;
    const auto add = [&](LANGID language) {
        if (std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
    };
    for (std::int32_t i = 0; i < g_signatureCount; ++i)
        add(g_signatures[i]->GetLanguageID());
    registrant_kinds::for_each([&]<class R>() {
        for (const R* registrant : Registrants<R>())
            for (const auto& entry : registrant->get_languages())
                add(Low16(entry.get_language()));
    });
    return languages;
}

void StoreCatalogProperty(CDllSignatureImpl* signature, const std::string& set, const catalog_property& property)
{
    const char* setName = set.c_str();
    const char* name = property.name.c_str();
    switch (property.type) {
    case 0:
        signature->SetPropertyBool(setName, name, boost::get<std::int64_t>(property.value) != 0);
        break;
    case 1:
        signature->SetPropertyInt(setName, name,
                                  static_cast<std::int32_t>(boost::get<std::int64_t>(property.value) & 0xFFFFFFFF));
        break;
    case 2:
        signature->SetPropertyInt64(setName, name, boost::get<std::int64_t>(property.value));
        break;
    case 3:
        signature->SetPropertyFloat(setName, name, static_cast<float>(boost::get<double>(property.value)));
        break;
    case 4:
        signature->SetPropertyDouble(setName, name, boost::get<double>(property.value));
        break;
    case 5:
        // No conversion is defined for this code: reading its value fails.
        throw boost::bad_get();
    case 6:
        signature->SetPropertyTime(
            setName, name, boost::get<boost::posix_time::time_duration>(property.value).total_microseconds() * 10);
        break;
    default:
        throw std::runtime_error("Unknown property_type (object_class_properties<catalog_class_registrant>)");
    }
}

void RegisterCatalogs(LANGID language)
{
    for (catalog_class_registrant* registrant : Registrants<catalog_class_registrant>()) {
        CDllSignatureImpl* signature = GetDllSignatureForLanguage(language);
        const auto& entry = registrant->FindLanguage(language);
        signature->SetCatalogInfo(registrant->get_id(), entry.get_name(), entry.get_description(),
                                  entry.get_bitmap(), language);
        for (const std::string& set : registrant->property_set_names())
            for (const catalog_property& property : registrant->get_property_set(set).get_properties())
                StoreCatalogProperty(signature, set, property);
    }
}

// Whether a registrant is listed in the signature of a language: always when
// it falls back to its first entry, else only when it has an entry of the
// language.
template <class R>
bool ListedIn(const R& registrant, LANGID language)
{
    if (registrant.get_language_fallback())
        return true;
    for (const auto& entry : registrant.get_languages())
        if (entry.is_language(language))
            return true;
    return false;
}

template <class Info, class R, class C>
void RegisterKind(IObjectClassCollection<C>* collection, LANGID language)
{
    for (R* registrant : Registrants<R>())
        if (ListedIn(*registrant, language))
            collection->Add(new Info(registrant, language));
}

void RegisterClasses(CDllSignatureImpl* signature, LANGID language)
{
    RegisterKind<block_class_info_impl, block_class_registrant>(signature->GetBlockClassInfos(), language);
    RegisterKind<datatype_class_info_impl, datatype_class_registrant>(signature->GetDatatypeClassInfos(), language);
    RegisterKind<datatype_converter_class_info_impl, datatype_converter_class_registrant>(
        signature->GetDatatypeConverterClassInfos(), language);
    RegisterKind<datatype_interface_class_info_impl, datatype_interface_class_registrant>(
        signature->GetDatatypeInterfaceClassInfos(), language);
    RegisterKind<patch_storage_class_info_impl, patch_storage_class_registrant>(
        signature->GetPatchStorageClassInfos(), language);
    RegisterKind<device_class_info_impl, device_class_registrant>(signature->GetDeviceClassInfos(), language);
    RegisterKind<device_enumerator_class_info_impl, device_enumerator_class_registrant>(
        signature->GetDeviceEnumeratorInfos(), language);
    RegisterKind<author_info_impl, author_registrant>(signature->GetAuthorInfos(), language);
    RegisterKind<company_info_impl, company_registrant>(signature->GetCompanyInfos(), language);
    RegisterKind<licence_info_impl, licence_registrant>(signature->GetLicenceInfos(), language);
    RegisterKind<category_info_impl, category_registrant>(signature->GetCategoryClassInfos(), language);
}

// The languages whose signatures hold the registrant-side infos.
std::vector<LANGID>& RegisteredLanguages()
{
    static std::vector<LANGID> languages;
    return languages;
}

// Lists the registrant-side infos (and the catalog registrants' texts) in a
// signature of its own language, once.
void RegisterInto(CDllSignatureImpl* signature)
{
    const LANGID language = signature->GetLanguageID();
    std::vector<LANGID>& done = RegisteredLanguages();
    if (std::find(done.begin(), done.end(), language) != done.end())
        return;
    done.push_back(language);  // before anything is made: a failed registration is not tried again
    RegisterCatalogs(language);
    RegisterClasses(signature, language);
}

// The signature that answers a request in a language, by the language rule
// after registration. The registrants are listed in the first language asked
// for; when the rule later chooses another signature (one that a declaration
// made, such as a short catalog declaration in English), they are listed there
// too, so that every signature handed out holds the module's classes.
CDllSignatureImpl* SignatureFor(std::int32_t language)
{
    std::lock_guard guard(ModuleLock());
    RegisterPendingClasses(language);
    CDllSignatureImpl* signature = ChooseSignature(language);
    if (signature)
        RegisterInto(signature);
    return signature;
}

// ---- Creation ---------------------------------------------------------------------

// No info class of this kind: the lookup never matches it.
struct no_info {
    IObject* Create(const OBJECT_CREATIONCTX*) const { return nullptr; }
};

template <class Info>
IObject* CreateWith(Info* info, const OBJECT_CREATIONCTX* context)
{
    return info->Create(context);
}

IObject* CreateInitInfoWith(CDatatypeClassInfoImpl* info, const OBJECT_CREATIONCTX* context)
{
    return info->CreateInitInfo(context);
}

IObject* CreateInitInfoWith(datatype_class_info_impl* info, const OBJECT_CREATIONCTX* context)
{
    return info->CreateInitInfo(context);
}

template <class Info, class C>
Info* As(C* info)
{
    if constexpr (std::is_same_v<Info, no_info>)
        return nullptr;
    else
        return dynamic_cast<Info*>(info);
}

// The steps every creation entry point follows. `create` makes the object from
// the explicit or the registrant-side info that the class id names.
template <class Result, class Explicit, class Registrant, class C, class Create>
Result* CreateObject(IObjectClassCollection<C>* (CDllSignatureImpl::*collection)(), const char* classID,
                     const OBJECT_CREATIONCTX* context, Create&& create)
{
    IObject* created = nullptr;
    try {
        const std::int32_t language = context ? context->language : LANGUAGE_ENGLISH;
        CDllSignatureImpl* signature = SignatureFor(language);
        if (!signature)
            return nullptr;
        IObjectClassCollection<C>* infos = (signature->*collection)();
        // A class listed in English alone is made in any language.
        if (!infos->Contains(classID) && Low16(language) != LANGUAGE_ENGLISH) {
            if (CDllSignatureImpl* english = SignatureFor(LANGUAGE_ENGLISH))
                infos = (english->*collection)();
        }
        C* info = infos->GetAt(infos->IndexOf(classID));
        if (Explicit* explicitInfo = As<Explicit>(info))
            created = create(explicitInfo, context);
        else if (Registrant* registrantInfo = As<Registrant>(info))
            created = create(registrantInfo, context);
        else
            throw CCastExceptionImpl();
        if (!created)
            return nullptr;
        if (Result* result = dynamic_cast<Result*>(created))
            return result;
        created->Destroy();
        return nullptr;
    } catch (const ICollectionException&) {
    } catch (const ICastException&) {
    }
    if (created)
        created->Destroy();
    return nullptr;
}

template <class Result, class Explicit, class Registrant, class C>
Result* CreateObject(IObjectClassCollection<C>* (CDllSignatureImpl::*collection)(), const char* classID,
                     const OBJECT_CREATIONCTX* context)
{
    return CreateObject<Result, Explicit, Registrant>(
        collection, classID, context, [](auto* info, const OBJECT_CREATIONCTX* ctx) { return CreateWith(info, ctx); });
}

}  // namespace

// ---- CDllSignatureImpl ----------------------------------------------------------------

CDllSignatureImpl::CDllSignatureImpl()
{
    CreateCollections();
    AddRef();
}

CDllSignatureImpl::CDllSignatureImpl(const char* catalogID, const char* name, const char* description,
                                     std::int32_t bitmapID, std::int32_t language)
    : m_language(Low16(language)), m_bitmapID(bitmapID), m_declaration(true)
{
    GetDllSignatureForLanguage(language)->SetCatalogInfo(catalogID, name, description, bitmapID, language);
    AddRef();
}

CDllSignatureImpl::CDllSignatureImpl(const char* catalogID, std::int32_t language)
    : CDllSignatureImpl(catalogID, nullptr, nullptr, 0, language)
{
}

CDllSignatureImpl::~CDllSignatureImpl()
{
    delete[] g_catalogID;
    g_catalogID = nullptr;
    if (m_declaration)
        DestroyDllSignatures(this);
    ReleaseCollection(m_storages);
    ReleaseCollection(m_categories);
    ReleaseCollection(m_licences);
    ReleaseCollection(m_authors);
    ReleaseCollection(m_companies);
    ReleaseCollection(m_clocks);
    ReleaseCollection(m_enumerators);
    ReleaseCollection(m_devices);
    ReleaseCollection(m_converters);
    ReleaseCollection(m_interfaces);
    ReleaseCollection(m_layouts);
    ReleaseCollection(m_domains);
    ReleaseCollection(m_datatypes);
    ReleaseCollection(m_subpatches);
    ReleaseCollection(m_blocks);
}

template <class C>
void CDllSignatureImpl::ReplaceCollection(IObjectClassCollection<C>*& slot)
{
    IObjectClassCollection<C>* fresh = new collection<C>();
    fresh->AddRef();
    IObjectClassCollection<C>* old = slot;
    slot = fresh;
    if (old)
        old->Release();
}

template <class C>
void CDllSignatureImpl::ReleaseCollection(IObjectClassCollection<C>*& slot)
{
    if (slot)
        slot->Release();
    slot = nullptr;
}

template <class F>
void CDllSignatureImpl::ForEachCollection(F&& f)
{
    f(m_blocks);
    f(m_subpatches);
    f(m_datatypes);
    f(m_domains);
    f(m_layouts);
    f(m_interfaces);
    f(m_converters);
    f(m_devices);
    f(m_enumerators);
    f(m_clocks);
    f(m_companies);
    f(m_authors);
    f(m_licences);
    f(m_categories);
    f(m_storages);
}

void CDllSignatureImpl::CreateCollections()
{
    ForEachCollection([](auto*& slot) { ReplaceCollection(slot); });
}

void CDllSignatureImpl::SetCatalogInfo(const char* catalogID, const char* name, const char* description,
                                       std::int32_t bitmapID, std::int32_t language)
{
    if (!g_catalogID)
        g_catalogID = DuplicateString(catalogID);
    m_bitmapID = bitmapID;
    m_language = Low16(language);
    m_name = name ? name : "";
    m_description = description ? description : "";
}

void CDllSignatureImpl::ClearClassInfos()
{
    ForEachCollection([](auto* infos) {
        if (!infos)
            return;
        for (std::int32_t i = 0; i < infos->GetCount(); ++i)
            infos->GetAt(i)->Clear();
    });
}

const char* CDllSignatureImpl::GetCatalogID() const { return g_catalogID; }

IBlock* CDllSignatureImpl::CreateBlock(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IBlock, CBlockClassInfoImpl, block_class_info_impl>(&CDllSignatureImpl::GetBlockClassInfos,
                                                                            classID, context);
}

ISubpatchBlock* CDllSignatureImpl::CreateSubpatch(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<ISubpatchBlock, CSubpatchClassInfoImpl, no_info>(&CDllSignatureImpl::GetSubpatchClassInfos,
                                                                         classID, context);
}

IDatatype* CDllSignatureImpl::CreateDatatype(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDatatype, CDatatypeClassInfoImpl, datatype_class_info_impl>(
        &CDllSignatureImpl::GetDatatypeClassInfos, classID, context);
}

IDatatypeInitInfo* CDllSignatureImpl::CreateDatatypeInitInfo(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDatatypeInitInfo, CDatatypeClassInfoImpl, datatype_class_info_impl>(
        &CDllSignatureImpl::GetDatatypeClassInfos, classID, context,
        [](auto* info, const OBJECT_CREATIONCTX* ctx) { return CreateInitInfoWith(info, ctx); });
}

bool CDllSignatureImpl::DatatypeHasInitInfo(const char* classID)
{
    try {
        CDllSignatureImpl* signature = SignatureFor(LANGUAGE_ENGLISH);
        if (!signature)
            return false;
        IObjectClassCollection<IDatatypeClassInfo>* infos = signature->GetDatatypeClassInfos();
        IDatatypeClassInfo* info = infos->GetAt(infos->IndexOf(classID));
        if (!dynamic_cast<CDatatypeClassInfoImpl*>(info) && !dynamic_cast<datatype_class_info_impl*>(info))
            throw CCastExceptionImpl();
        return info->HasInitInfo();
    } catch (const IException&) {
        return false;
    }
}

IDatatypeDomain* CDllSignatureImpl::CreateDatatypeDomain(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDatatypeDomain, CDatatypeDomainClassInfoImpl, no_info>(
        &CDllSignatureImpl::GetDatatypeDomainClassInfos, classID, context);
}

IDatatypeLayout* CDllSignatureImpl::CreateDatatypeLayout(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDatatypeLayout, CDatatypeLayoutClassInfoImpl, no_info>(
        &CDllSignatureImpl::GetDatatypeLayoutClassInfos, classID, context);
}

IDatatypeConverter* CDllSignatureImpl::CreateDatatypeConverter(const char* classID,
                                                               const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDatatypeConverter, CDatatypeConverterClassInfoImpl, datatype_converter_class_info_impl>(
        &CDllSignatureImpl::GetDatatypeConverterClassInfos, classID, context);
}

IDevice* CDllSignatureImpl::CreateDevice(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDevice, CDeviceClassInfoImpl, device_class_info_impl>(
        &CDllSignatureImpl::GetDeviceClassInfos, classID, context);
}

IDeviceEnumerator* CDllSignatureImpl::CreateDeviceEnumerator(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IDeviceEnumerator, CDeviceEnumeratorInfoImpl, device_enumerator_class_info_impl>(
        &CDllSignatureImpl::GetDeviceEnumeratorInfos, classID, context);
}

IClock* CDllSignatureImpl::CreateClock(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IClock, CClockClassInfoImpl, no_info>(&CDllSignatureImpl::GetClockClassInfos, classID,
                                                              context);
}

IPatchStorage* CDllSignatureImpl::CreatePatchStorage(const char* classID, const OBJECT_CREATIONCTX* context)
{
    return CreateObject<IPatchStorage, no_info, patch_storage_class_info_impl>(
        &CDllSignatureImpl::GetPatchStorageClassInfos, classID, context);
}

// ---- Explicit infos that need the signature ------------------------------------------

CDatatypeClassInfoImpl::CDatatypeClassInfoImpl(const char* id, const char* name, const char* description,
                                               const STRING_ARRAY* authors, const char* company, const char* licence,
                                               OBJECT_FACTORY factory, OBJECT_FACTORY initInfoFactory,
                                               const CLASS_ID_PAIR_ARRAY* interfaces, std::int32_t bitmapID,
                                               std::int32_t language, const char* details, const char* notes)
    : CSignedObjectClassInfoImpl(id, name, description, authors, company, licence, factory, bitmapID, language,
                                 details, notes),
      m_initInfoFactory(initInfoFactory)
{
    if (interfaces)
        for (std::int32_t i = 0; i < interfaces->count; ++i)
            m_interfaces.Add(interfaces->items[i].catalogID, interfaces->items[i].classID);
    List(language, &CDllSignatureImpl::GetDatatypeClassInfos);
}

CDatatypeConverterClassInfoImpl::CDatatypeConverterClassInfoImpl(
    const char* id, const char* name, const char* description, const STRING_ARRAY* authors, const char* company,
    const char* licence, const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
    const char* destClassID, OBJECT_FACTORY factory, std::int32_t precisionDelta, std::int32_t bitmapID,
    std::int32_t language, const char* details, const char* notes)
    : CSignedObjectClassInfoImpl(id, name, description, authors, company, licence, factory, bitmapID, language,
                                 details, notes),
      m_sourceCatalogID(sourceCatalogID),
      m_sourceClassID(sourceClassID),
      m_destCatalogID(destCatalogID),
      m_destClassID(destClassID),
      m_precisionDelta(precisionDelta)
{
    List(language, &CDllSignatureImpl::GetDatatypeConverterClassInfos);
}

void CDatatypeConverterClassInfoImpl::Clear()
{
    CSignedObjectClassInfoImpl::Clear();
    m_sourceCatalogID.clear();
    m_sourceClassID.clear();
    m_destCatalogID.clear();
    m_destClassID.clear();
}

CDeviceEnumeratorInfoImpl::CDeviceEnumeratorInfoImpl(const char* id, bool flag, OBJECT_FACTORY factory)
    : CEnumeratorInfoImpl(id, factory), m_flag(flag)
{
    List(LANGUAGE_ENGLISH, &CDllSignatureImpl::GetDeviceEnumeratorInfos);
}

// ---- Module functions ----------------------------------------------------------------

CDllSignatureImpl* FindDllSignature(std::int32_t language)
{
    std::lock_guard guard(ModuleLock());
    for (std::int32_t i = 0; i < g_signatureCount; ++i)
        if (g_signatures[i]->GetLanguageID() == Low16(language))
            return g_signatures[i];
    return nullptr;
}

CDllSignatureImpl* GetDllSignatureForLanguage(std::int32_t language)
{
    std::lock_guard guard(ModuleLock());
    if (CDllSignatureImpl* signature = FindDllSignature(language))
        return signature;
    auto* signature = new CDllSignatureImpl();
    signature->SetLanguageID(Low16(language));
    auto** signatures = new CDllSignatureImpl*[static_cast<std::size_t>(g_signatureCount) + 1];
    std::copy(g_signatures, g_signatures + g_signatureCount, signatures);
    signatures[g_signatureCount] = signature;
    delete[] g_signatures;
    g_signatures = signatures;
    ++g_signatureCount;
    return signature;
}

CDllSignatureImpl* GetDllSignatureWithFallback(std::int32_t language)
{
    return SignatureFor(language);
}

std::int32_t GetDllSignatureCount()
{
    std::lock_guard guard(ModuleLock());
    return g_signatureCount;
}

std::int32_t GetDllSignatureLanguageID(std::int32_t index)
{
    std::lock_guard guard(ModuleLock());
    if (!g_signatures || index < 0 || index >= g_signatureCount)
        return 0;
    return g_signatures[index]->GetLanguageID();
}

void DestroyDllSignatures(CDllSignatureImpl* spared)
{
    std::lock_guard guard(ModuleLock());
    if (!g_signatures)
        return;
    CDllSignatureImpl** signatures = g_signatures;
    const std::int32_t count = g_signatureCount;
    g_signatures = nullptr;
    g_signatureCount = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (signatures[i] && signatures[i] != spared)
            delete signatures[i];
    delete[] signatures;
}

void RegisterPendingClasses(std::int32_t language)
{
    std::lock_guard guard(ModuleLock());
    if (g_registered)
        return;
    g_registered = true;
    // One signature per declared language, so that the module describes itself
    // in each (a module that declares none, in the language asked for).
    std::vector<LANGID> languages = DeclaredLanguages();
    if (languages.empty())
        languages.push_back(Low16(language));
    for (const LANGID registration : languages)
        RegisterInto(GetDllSignatureForLanguage(registration));
}

}  // namespace Qev
