#pragma once
// What the three feature blocks of the catalog share: one hand, pointable or
// gesture in, each of its features on an output of its own (3D points and
// vectors of catalog "base", kernel doubles, ints and strings, kernel lists
// of strings), its id as decimal text ("-7") always.
//
// Each feature has a bool parameter (design time only) that declares its
// outputs or removes them; an output declared again goes after the others,
// with the texts the table gives for a re-added output. Only a change of an
// activation parameter announces the signature anew. Init takes the input as
// the block's item and every present output; each execution overwrites and
// stamps the present outputs from the item. An exception ends the execution
// there, the outputs written so far keeping their new values.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogs/leap/blocks/feature_values.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric3D.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

struct ItemParameter {
    const char* id;
    const char* name;
    const char* description;
    bool value;
};

struct ItemOutput {
    const char* id;
    const char* name;
    const char* description;
    // The description when its parameter turns true again.
    const char* readdedDescription;
    FeatureKind kind;
    // The index of its activation parameter; -1 for the id, always present.
    std::int32_t parameter;
};

struct ItemPins {
    const char* inputID;
    const char* inputName;
    const char* inputDescription;
    const char* inputClassID;  // of catalog "leap_catalog"
    std::span<const ItemParameter> parameters;
    // The id output first.
    std::span<const ItemOutput> outputs;
    // Whether the id output is stamped after the features (else at once).
    bool stampIDLast;
};

class CItemFeatures : public CCatalogBlock {
public:
    CItemFeatures(const OBJECT_CREATIONCTX* context, const ItemPins& pins);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    // Takes the input as the block's item (the cast exception for another
    // kind).
    virtual void TakeItem(IDatatype* input) = 0;
    virtual void DropItem() = 0;
    // The item's id, and its features, one value per output of the table
    // after the id, in its order.
    virtual std::int32_t ReadItem(std::vector<FeatureValue>& values) = 0;

private:
    struct Output {
        FeatureKind kind = FeatureKind::Double;
        IGeometricPoint3DDouble* point = nullptr;
        IVector3DDouble* vector = nullptr;
        IDouble* number = nullptr;
        IInt* integer = nullptr;
        IString* text = nullptr;
        IList* list = nullptr;
        IDatatype* datatype = nullptr;
    };
    bool Active(const ItemOutput& output) const;
    pin_info OutputInfo(const ItemOutput& output, const char* description) const;
    void Write(Output& output, const FeatureValue& value);

    const ItemPins& m_pins;
    std::vector<IBool*> m_activations;
    // Per output of the table, what Init took (no datatype for an absent one).
    std::vector<Output> m_outputs;
    std::vector<FeatureValue> m_values;
    counted<IString> m_entry;  // the value appended to the list outputs
};

}  // namespace Qev::leap
