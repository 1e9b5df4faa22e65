#pragma once
// RandomNumbersGenerator ("RandomGenerator"): writes one random number per
// new value of SyncIn, from one of ten distributions. Each distribution
// brings its parameters, which are in the signature while it is selected;
// the block's private data keeps the parameter values of every distribution
// used, so that switching back restores them and a saved patch comes back as
// it was saved. Each block draws from a source of its own, seeded at each
// Init with its own seed. An Integer output is the sample truncated toward
// zero (saturated at the int limits; 0 for not a number).
//
// Input:      SyncIn (any datatype)
// Output:     RandomOutput (double, or int)
// Parameters: OutputType (combo Real, Integer; design time only)
//             Distribution (combo Beta, Bilateral exponential, Cauchy,
//             Exponential, Gaussian, Linear, Poisson, Triangular, Uniform,
//             Weibull; Uniform; design time only)
//             and the selected distribution's own (see random_distribution_sets.h)
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"
#include "catalogs/base/krlibs/random_distributions.h"
#include "kernel/patch/counted.h"

namespace Qev {

class CRandomGeneratorPrivateData;

class CRandomGenerator final : public base::CBaseBlock {
public:
    explicit CRandomGenerator(const OBJECT_CREATIONCTX* context);
    ~CRandomGenerator() override;

    static constexpr std::int32_t kDistributionCount = 10;
    static constexpr std::int32_t kDefaultDistribution = 8;
    static constexpr const char* kNotAvailable = "NotAvailable";

    ISerialize* GetPrivateData() override;
    const ISerialize* GetPrivateData() const override;

    // The private data's text form: the ten parameter texts joined with ";"
    // (escaped with "\"); the current distribution's text is taken first.
    std::string SavedTexts();
    // False, keeping the texts, for a text of other than ten parts.
    bool LoadTexts(const std::string& text);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Select(std::int32_t index);
    void DeclareDistributionParameters();
    void RemoveDistributionParameters();
    std::vector<double> ParameterValues();
    void SetParameterValues(const std::vector<double>& values);
    // The values given to the sampler; a value it refuses is a logic
    // exception with its text.
    void Apply(const std::vector<double>& values);
    std::string SaveParametersAsText();
    void LoadParametersFromText(const std::string& text);
    void DeclareOutput(bool integer);

    IInt* m_outputTypeParameter = nullptr;
    IInt* m_distribution = nullptr;
    IDouble* m_realOutput = nullptr;
    IInt* m_intOutput = nullptr;
    std::int32_t m_outputType = 0;
    std::unique_ptr<KRLibs::CKRRandomGeneratorBaseImpl> m_sampler;
    std::int32_t m_index = kDefaultDistribution;
    std::array<std::string, kDistributionCount> m_texts;
    counted<CRandomGeneratorPrivateData> m_privateData;
};

}  // namespace Qev
