#include "tools/query/class_walk.h"

#include <stdexcept>

#include "qev/IClassKinds.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/ILabelledCollection.h"
#include "qev/IObjectClassReference.h"
#include "qev/IPatchModelServices.h"
#include "qev/IPatchStorage.h"

namespace Qev::query {

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// What Instantiate throws for a class whose instance cannot be made.
struct not_made {
    std::string reason;
};

template <class Class>
void CollectEach(IObjectClassCollection<Class>* classes, std::uint32_t kind, ICatalog* catalog,
                 const class_filter& filter, descriptor_list& descriptors, unmade_list& unmade,
                 const std::function<void(Class&, class_descriptor&)>& fill)
{
    if (classes == nullptr)
        return;
    const std::string catalogID = Text(catalog->GetID());
    const std::int32_t size = classes->GetSize();
    for (std::int32_t i = 0; i < size; ++i) {
        counted_ref<Class> objectClass(classes->GetAt(i));
        if (!objectClass)
            continue;
        class_descriptor descriptor;
        descriptor.kind = kind;
        descriptor.classID = Text(objectClass->GetID());
        descriptor.catalogID = catalogID;
        if (!filter.Matches(kind, descriptor.catalogID, descriptor.classID))
            continue;
        descriptor.className = Text(objectClass->GetName());
        descriptor.description = Text(objectClass->GetDescription());
        descriptor.catalogName = Text(catalog->GetName());
        try {
            fill(*objectClass.get(), descriptor);
        } catch (const not_made& failure) {
            unmade.push_back({descriptor.catalogID, descriptor.classID, failure.reason});
            continue;
        }
        descriptors.push_back(std::move(descriptor));
    }
}

// The texts and bitmap of the kinds that have details, notes and a bitmap.
void FillClassTexts(const IObjectClass& objectClass, class_descriptor& descriptor)
{
    descriptor.details = Text(objectClass.GetDetails());
    descriptor.notes = Text(objectClass.GetNotes());
    descriptor.bitmap = objectClass.GetBitmap();
}

// Makes one object through the creator and releases it at once: the class
// shows that it can be instantiated (and fails here when it cannot).
template <class Object, class Create>
void Instantiate(bool enabled, const class_descriptor& descriptor, Create create)
{
    if (!enabled)
        return;
    try {
        counted_ref<Object> object(create(descriptor.catalogID.c_str(), descriptor.classID.c_str()));
        if (!object)
            throw not_made{"no object was made"};
    } catch (const IException& exception) {
        throw not_made{Text(exception.GetDescription())};
    } catch (const std::exception& exception) {
        throw not_made{exception.what()};
    }
}

IPatchModelServices& ModelServices(IKernelServices* services)
{
    auto* model = dynamic_cast<IPatchModelServices*>(services);
    if (model == nullptr)
        throw std::runtime_error("The kernel services do not give the patch model's services");
    return *model;
}

void AddSignatureMetadata(const catalog_list& catalogs, ISignedObjectClass& objectClass,
                          class_descriptor& descriptor)
{
    descriptor.isSigned = true;
    if (IObjectClassCollection<IObjectClass>* authors = objectClass.GetAuthors()) {
        for (std::int32_t i = 0; i < authors->GetSize(); ++i) {
            const IObjectClass* author = authors->GetAt(i);
            if (author != nullptr)
                descriptor.authors.push_back(
                    {Text(author->GetID()), Text(author->GetName()), Text(author->GetDescription())});
        }
    }
    ICollection<ICategoryItemReference>* categories = objectClass.GetCategories();
    if (categories == nullptr)
        return;
    for (std::int32_t i = 0; i < categories->GetSize(); ++i) {
        const ICategoryItemReference* item = categories->GetAt(i);
        if (item == nullptr)
            continue;
        category_reference reference{Text(item->GetCatalogID()), Text(item->GetClassID()), Text(item->GetItemID()),
                                     {}, {}, {}};
        if (ICategoryClass* category = catalogs.FindCategory(reference.catalogID, reference.classID)) {
            reference.catalogName = Text(category->GetCatalog() ? category->GetCatalog()->GetName() : nullptr);
            reference.categoryName = Text(category->GetName());
            if (ILabelledCollection<ICategoryItem>* items = category->GetItems();
                items != nullptr && items->Contains(reference.itemID.c_str()))
                reference.itemText = Text(items->GetItem(reference.itemID.c_str())->GetName());
        }
        descriptor.categories.push_back(std::move(reference));
    }
}

void AddSupportedInterfaces(const catalog_list& catalogs, IDatatypeClass& datatype, class_descriptor& descriptor)
{
    descriptor.isSigned = true;
    const IObjectClassReferenceCollection* interfaces = datatype.GetInterfaces();
    if (interfaces == nullptr)
        return;
    for (std::int32_t i = 0; i < interfaces->GetCount(); ++i) {
        const IObjectClassReference* pair = interfaces->GetAt(i);
        if (pair == nullptr)
            continue;
        interface_reference reference{Text(pair->GetCatalogID()), Text(pair->GetClassID()), {}, {}};
        reference.catalogName = reference.catalogID;
        reference.interfaceName = reference.classID;
        if (ISignedObjectClass* found = catalogs.FindDatatypeInterface(reference.catalogID, reference.classID)) {
            if (found->GetCatalog() != nullptr)
                reference.catalogName = Text(found->GetCatalog()->GetName());
            reference.interfaceName = Text(found->GetName());
        }
        descriptor.interfaces.push_back(std::move(reference));
    }
}

void AddCategoryItems(const ICategoryClass& category, class_descriptor& descriptor)
{
    descriptor.isSigned = true;
    const ILabelledCollection<ICategoryItem>* items = category.GetItems();
    if (items == nullptr)
        return;
    counted_ref<ILabelledBidirectionalIteratorBase<ICategoryItem>> it(items->Begin());
    counted_ref<ILabelledBidirectionalIteratorBase<ICategoryItem>> end(items->End());
    for (; !it->IsEqual(end.get()); it->Next()) {
        const ICategoryItem* item = it->GetConst();
        descriptor.items.push_back({Text(it->GetLabel()), Text(item ? item->GetName() : nullptr),
                                    Text(item ? item->GetDescription() : nullptr)});
    }
}

}  // namespace

bool class_filter::Matches(std::uint32_t kind, const std::string& catalogID, const std::string& classID) const
{
    return (kind & mask) != 0 && boost::regex_match(catalogID, catalogPattern) &&
           boost::regex_match(classID, classPattern);
}

catalog_list::catalog_list(IKernelServices* services) : m_services(services)
{
    if (services == nullptr)
        throw std::runtime_error("No kernel services");
    const auto* kernelCatalogs = dynamic_cast<const IKernelCatalogs*>(services);
    if (kernelCatalogs == nullptr)
        throw std::runtime_error("The kernel does not list its catalogs");
    IObjectClassCollection<ICatalog>* catalogs = kernelCatalogs->GetCatalogs();
    for (std::int32_t i = 0; catalogs != nullptr && i < catalogs->GetSize(); ++i)
        if (ICatalog* catalog = catalogs->GetAt(i))
            m_catalogs.emplace_back(catalog);
}

ICatalog* catalog_list::FindCatalog(const std::string& catalogID) const
{
    for (const counted_ref<ICatalog>& catalog : m_catalogs)
        if (Text(catalog->GetID()) == catalogID)
            return catalog.get();
    return nullptr;
}

ISignedObjectClass* catalog_list::FindDatatypeInterface(const std::string& catalogID,
                                                        const std::string& classID) const
{
    ICatalog* catalog = FindCatalog(catalogID);
    IObjectClassCollection<ISignedObjectClass>* classes = catalog ? catalog->GetDatatypeInterfaceClasses() : nullptr;
    return classes != nullptr && classes->Contains(classID.c_str()) ? classes->GetByID(classID.c_str()) : nullptr;
}

ICategoryClass* catalog_list::FindCategory(const std::string& catalogID, const std::string& classID) const
{
    ICatalog* catalog = FindCatalog(catalogID);
    IObjectClassCollection<ICategoryClass>* classes = catalog ? catalog->GetCategoryClasses() : nullptr;
    return classes != nullptr && classes->Contains(classID.c_str()) ? classes->GetByID(classID.c_str()) : nullptr;
}

void CollectCatalog(const catalog_list& catalogs, ICatalog* catalog, const class_filter& filter,
                    const instantiation_flags& instantiate, descriptor_list& descriptors, unmade_list& unmade)
{
    IKernelServices* services = catalogs.services();
    IPatchModelServices& model = ModelServices(services);
    const auto simple = [](auto&, class_descriptor&) {};

    CollectEach<IBlockClass>(catalog->GetBlockClasses(), KIND_BLOCK, catalog, filter, descriptors, unmade,
                             [&](IBlockClass& blockClass, class_descriptor& descriptor) {
                                 Instantiate<IBlock>(instantiate.blocks, descriptor,
                                                     [&](const char* c, const char* k) {
                                                         return services->CreateBlock(c, k);
                                                     });
                                 FillClassTexts(blockClass, descriptor);
                                 AddSignatureMetadata(catalogs, blockClass, descriptor);
                             });
    CollectEach<IDatatypeClass>(catalog->GetDatatypeClasses(), KIND_DATATYPE, catalog, filter, descriptors, unmade,
                                [&](IDatatypeClass& datatype, class_descriptor& descriptor) {
                                    Instantiate<IDatatype>(instantiate.datatypes, descriptor,
                                                           [&](const char* c, const char* k) {
                                                               return services->CreateDatatype(c, k);
                                                           });
                                    FillClassTexts(datatype, descriptor);
                                    AddSupportedInterfaces(catalogs, datatype, descriptor);
                                });
    CollectEach<IObjectClass>(catalog->GetAuthorClasses(), KIND_AUTHOR, catalog, filter, descriptors, unmade, simple);
    CollectEach<IObjectClass>(catalog->GetCompanyClasses(), KIND_COMPANY, catalog, filter, descriptors, unmade, simple);
    CollectEach<IObjectClass>(catalog->GetLicenceClasses(), KIND_LICENCE, catalog, filter, descriptors, unmade, simple);
    CollectEach<ICategoryClass>(catalog->GetCategoryClasses(), KIND_CATEGORY, catalog, filter, descriptors, unmade,
                                [](ICategoryClass& category, class_descriptor& descriptor) {
                                    AddCategoryItems(category, descriptor);
                                });
    CollectEach<IDatatypeDomainClass>(catalog->GetDatatypeDomainClasses(), KIND_DOMAIN, catalog, filter,
                                      descriptors, unmade, [&](IDatatypeDomainClass& domain, class_descriptor& descriptor) {
                                          Instantiate<IDatatypeDomain>(instantiate.domains, descriptor,
                                                                       [&](const char* c, const char* k) {
                                                                           return services->CreateDatatypeDomain(c, k);
                                                                       });
                                          FillClassTexts(domain, descriptor);
                                      });
    CollectEach<IDatatypeLayoutClass>(catalog->GetDatatypeLayoutClasses(), KIND_LAYOUT, catalog, filter,
                                      descriptors, unmade, [&](IDatatypeLayoutClass& layout, class_descriptor& descriptor) {
                                          Instantiate<IDatatypeLayout>(instantiate.layouts, descriptor,
                                                                       [&](const char* c, const char* k) {
                                                                           return model.CreateDatatypeLayout(c, k);
                                                                       });
                                          FillClassTexts(layout, descriptor);
                                      });
    CollectEach<IDeviceClass>(catalog->GetDeviceClasses(), KIND_DEVICE, catalog, filter, descriptors, unmade, simple);
    CollectEach<IPatchStorageClass>(catalog->GetPatchStorageClasses(), KIND_STORAGE, catalog, filter, descriptors, unmade,
                                    [&](IPatchStorageClass& storage, class_descriptor& descriptor) {
                                        Instantiate<IPatchStorage>(instantiate.storages, descriptor,
                                                                   [&](const char* c, const char* k) {
                                                                       return model.CreatePatchStorage(c, k);
                                                                   });
                                        FillClassTexts(storage, descriptor);
                                    });
    CollectEach<ISignedObjectClass>(catalog->GetDatatypeInterfaceClasses(), KIND_DATATYPE_INTERFACE, catalog,
                                    filter, descriptors, unmade, simple);
    CollectEach<IDatatypeConverterClass>(catalog->GetDatatypeConverterClasses(), KIND_DATATYPE_CONVERTER, catalog,
                                         filter, descriptors, unmade, simple);
}

descriptor_comparator ComparatorForKey(const std::string& key)
{
    const auto byText = [](std::string class_descriptor::*field) -> descriptor_comparator {
        return [field](const class_descriptor& a, const class_descriptor& b) {
            // std::string compares as unsigned characters, a prefix first.
            const int order = (a.*field).compare(b.*field);
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        };
    };
    if (key == "type")
        return [](const class_descriptor& a, const class_descriptor& b) {
            return a.kind < b.kind ? -1 : (a.kind > b.kind ? 1 : 0);
        };
    if (key == "catalog")
        return byText(&class_descriptor::catalogID);
    if (key == "catalog_name")
        return byText(&class_descriptor::catalogName);
    if (key == "class")
        return byText(&class_descriptor::classID);
    if (key == "class_name")
        return byText(&class_descriptor::className);
    return {};
}

void SortDescriptors(descriptor_list& descriptors, const std::vector<descriptor_comparator>& keys)
{
    std::stable_sort(descriptors.begin(), descriptors.end(), [&keys](const auto& a, const auto& b) {
        for (const descriptor_comparator& key : keys)
            if (const int order = key(a, b); order != 0)
                return order < 0;
        return false;
    });
}

}  // namespace Qev::query
