#pragma once
// The class kinds with data of their own: block classes with their pin texts,
// composite datatype classes, converter classes, device classes, and category
// classes with their items.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "kernel/objects/labelled_collection_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "qev/IClassKinds.h"

namespace Qev {

// The names and descriptions of a block's inputs, outputs and parameters, by pin
// id (exact, case-sensitive match); the last text set for an id wins and an id
// without entry answers null.
class CBlockClassImpl : public CSignedObjectClassImpl<IBlockClass> {
public:
    CBlockClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description);
    ~CBlockClassImpl() override;

    // The class texts can be edited through the interface.
    void SetName(const char* text) override { CClassTexts::SetName(text); }
    void SetDescription(const char* text) override { CClassTexts::SetDescription(text); }
    void SetDetails(const char* text) override { CClassTexts::SetDetails(text); }
    void SetNotes(const char* text) override { CClassTexts::SetNotes(text); }
    using CClassTexts::SetBitmap;
    HBITMAP SetBitmap(HBITMAP bitmap) override { return CClassTexts::SetBitmap(bitmap); }

    void SetInputName(const char* pinID, const char* text) override;
    const char* GetInputName(const char* pinID) const override;
    void SetInputDescription(const char* pinID, const char* text) override;
    const char* GetInputDescription(const char* pinID) const override;
    void SetOutputName(const char* pinID, const char* text) override;
    const char* GetOutputName(const char* pinID) const override;
    void SetOutputDescription(const char* pinID, const char* text) override;
    const char* GetOutputDescription(const char* pinID) const override;
    void SetParameterName(const char* pinID, const char* text) override;
    const char* GetParameterName(const char* pinID) const override;
    void SetParameterDescription(const char* pinID, const char* text) override;
    const char* GetParameterDescription(const char* pinID) const override;

private:
    enum Table { kInputNames, kInputDescriptions, kOutputNames, kOutputDescriptions, kParameterNames,
                 kParameterDescriptions, kTableCount };
    using TextMap = std::map<std::string, std::string>;

    void SetText(Table table, const char* pinID, const char* text);
    const char* GetText(Table table, const char* pinID) const;

    TextMap m_texts[kTableCount];
};

// A datatype made of other datatypes; its member classes start empty.
class CCompositeDatatypeClassImpl : public CDatatypeClassImplBase<ICompositeDatatypeClass> {
public:
    using MemberCollection = CLabelledCollectionImpl<ILabelledCollection<IDatatypeClass>>;

    CCompositeDatatypeClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description);

    ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() override { return &m_members; }
    const ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() const override { return &m_members; }

private:
    MemberCollection m_members;
};

class CDatatypeConverterClassImpl : public CSignedObjectClassImpl<IDatatypeConverterClass> {
public:
    // Both catalog ids come before both class ids.
    CDatatypeConverterClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description,
                                const char* sourceCatalogID, const char* destCatalogID, const char* sourceClassID,
                                const char* destClassID, std::int32_t precisionDelta);

    const char* GetSourceCatalogID() const override { return m_sourceCatalogID.c_str(); }
    const char* GetSourceClassID() const override { return m_sourceClassID.c_str(); }
    const char* GetDestCatalogID() const override { return m_destCatalogID.c_str(); }
    const char* GetDestClassID() const override { return m_destClassID.c_str(); }
    std::int32_t GetPrecisionDelta() const override { return m_precisionDelta; }

private:
    std::string m_sourceCatalogID;
    std::string m_sourceClassID;
    std::string m_destCatalogID;
    std::string m_destClassID;
    std::int32_t m_precisionDelta;
};

class CDeviceClassImpl : public CSignedObjectClassImpl<IDeviceClass> {
public:
    CDeviceClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description, bool shared);

    bool IsShared() const override { return m_shared; }

private:
    bool m_shared;
};

class CCategoryItemImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<ICategoryItem>>> {
public:
    CCategoryItemImpl(const char* name, const char* description);

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }

private:
    std::string m_name;
    std::string m_description;
};

class CCategoryClassImpl : public CObjectClassImpl<ICategoryClass> {
public:
    using ItemCollection = CLabelledCollectionImpl<ILabelledCollection<ICategoryItem>>;
    // Item id -> (name, description).
    using ItemTexts = std::map<std::string, std::pair<std::string, std::string>>;

    CCategoryClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description);
    ~CCategoryClassImpl() override;

    ILabelledCollection<ICategoryItem>* GetItems() const override { return m_items; }

    // Replaces every item by the items of the map, in item id order.
    void SetItems(const ItemTexts& items);

private:
    ItemCollection* m_items;
};

}  // namespace Qev
