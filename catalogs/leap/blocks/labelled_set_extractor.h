#pragma once
// What the three labelled-set extractors of the catalog share: a labelled
// set of hands, pointables or gestures in, one labelled set per feature out,
// each entry labelled with its item's id as decimal text ("-7"), so that a
// later block picks the items of interest by label.
//
// Every feature has a bool parameter (default true, design time only) that
// declares its output or removes it; an output declared again goes after the
// others, with the texts the feature gives for a re-added output. Every
// parameter change announces the block's signature anew. Init refuses, with
// an error that names the class needed, an input whose init info does not
// name the block's class of this catalog (or that has none). Each execution clears the active outputs, stores one new
// value per item and feature (an item of the same id later in label order
// replaces the earlier one) and stamps every active output; an item of
// another class ends the execution there, the entries stored so far kept and
// the outputs not stamped.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogs/leap/blocks/feature_values.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

struct Feature {
    const char* parameterID;
    const char* parameterName;
    const char* parameterDescription;
    const char* outputID;
    const char* outputName;
    const char* outputDescription;
    // The texts of the output when its parameter turns true again.
    const char* readdedName;
    const char* readdedDescription;
    // What an entry holds (a set of points is a 3D geometric labelled set).
    FeatureKind kind;
};

struct ExtractorPins {
    const char* inputID;
    const char* inputName;
    const char* inputDescription;
    // The element class of the input ("Hand", ...), of catalog "leap_catalog".
    const char* elementClassID;
    std::span<const Feature> features;
    // Whether each stored entry also stamps its output (the gesture
    // extractor's outputs then keep the time of their last entry when an
    // execution ends early).
    bool stampEachEntry;
};

class CLabelledSetExtractor : public CCatalogBlock {
public:
    CLabelledSetExtractor(const OBJECT_CREATIONCTX* context, const ExtractorPins& pins);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    // The item's id and its features, one value per feature of the table in
    // its order (only those of the kinds the features name are read); the
    // cast exception for an item of another class.
    virtual std::int32_t ReadItem(IDatatype* item, std::vector<FeatureValue>& values) = 0;

private:
    void Store(const Feature& feature, ILabelledSet& output, const FeatureValue& value, const char* label);

    const ExtractorPins& m_pins;
    std::vector<IBool*> m_activations;
    ILabelledSet* m_input = nullptr;
    // Per feature, its output while it is active (null otherwise).
    std::vector<ILabelledSet*> m_outputs;
    std::vector<FeatureValue> m_values;
};

}  // namespace Qev::leap
