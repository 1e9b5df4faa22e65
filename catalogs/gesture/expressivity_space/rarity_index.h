#pragma once
// Rarity index ("rarityindex"): each scalar input discretised into bins of
// the given widths, and the rarity of its current bin rated against its own
// last M bins ("Rarity") or against the bins of the other inputs at the same
// instant ("Contrast"): -ln((1 - S / D) F + 1e-16), S the distances to the
// bins compared with, F the share of them in the same bin, D the largest S.
//
// Inputs:     rarityinput_i, rarityinput_ii, ... (double, n of them)
// Outputs:    rarityoutput_i, rarityoutput_ii, ... (double, n of them)
// Parameters: raritynumberinputid (int 1 .. 100, 2; design time),
//             raritytypeid (combo Rarity, Contrast; 0; design time),
//             datamemoryid (int, 50; design time; M >= 2),
//             bnlevelsid (double-matrix 1 x B of bin widths, 0.3 0.3 0.4)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/expressivity_space/rarity_measures.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CRarityIndex final : public CCatalogBlock {
public:
    explicit CRarityIndex(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultCount = 2;
    static constexpr std::int32_t kLargestCount = 100;
    static constexpr std::int32_t kRarity = 0;
    static constexpr std::int32_t kContrast = 1;
    static constexpr std::int32_t kDefaultType = kRarity;
    static constexpr std::int32_t kDefaultMemory = 50;
    static constexpr double kDefaultBins[] = {0.3, 0.3, 0.4};

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BuildIds();
    void CreatePins();
    void RemovePins();

    std::int32_t m_count = kDefaultCount;
    std::vector<std::string> m_inputIds;
    std::vector<std::string> m_outputIds;
    std::vector<IDouble*> m_inputs;
    std::vector<IDouble*> m_outputs;
    IInt* m_type = nullptr;
    IInt* m_memory = nullptr;
    IDatatype* m_binsDatatype = nullptr;
    std::vector<double> m_widths;
    std::vector<double> m_bins;
    std::vector<gesture::RarityHistory> m_histories;
};

}  // namespace Qev
