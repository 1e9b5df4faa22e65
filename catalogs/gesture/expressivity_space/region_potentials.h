#pragma once
// The kinds of the region-depending potentials block, picked by its
// "PotentialType" from the kind table: 0 "Linear increment/decrement", 1
// "Linear occupation rates", 2 "Exponential occupation rates".
//
// A kind declares its parameters in the block's signature, makes the lab
// region potential at Init over the block's mask (the initial region values
// from the initialization matrix through the mask, from the initialization
// values for regions, or zeros), passes its parameter changes and the mask's
// on to it, and turns the block's list of cells or of region indexes into
// the outputs that are on at each execution. Its values are written and read
// as a short text (potential_parameters.h):
//   0 IncrementFactor, DecrementFactor   (1, 1)
//   1 InPercentage                       (true)
//   2 MaxValue, TimeConstant             (1, 1)
// "Reset" sets the region values of kinds 0 and 1 to those of the
// initialization matrix, or to zeros (also while the initialization values
// for regions are in use); the update count of kind 1 goes on. Kind 2 starts
// again as at Init: every region falling from 0.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "catalogs/gesture/expressivity_space/potential_parameters.h"
#include "catalogs/gesture/expressivity_space/strategy_table.h"
#include "catalogs/gesture/library/region_potential.h"
#include "qev/IList.h"

namespace Qev {

class CRegionDependingPotentialsImpl;

class CRegionDependingPotential : public CPotentialKind {
public:
    CRegionDependingPotential(CRegionDependingPotentialsImpl& owner, std::int32_t key,
                              std::span<const PotentialParameter> parameters);
    ~CRegionDependingPotential() override;

    // The lab potential from the current values; a lab refusal throws as the
    // logic exception of its text.
    bool Init();
    // The block's list into the region values and the outputs that are on;
    // false when there is no lab potential or the list is empty.
    bool Execute();
    void Done();
    virtual void OnChangedParameter(const std::string& id);

    KRLibs::CKR2DRegionDependingPotential* LabPotential() const { return m_lab.get(); }

protected:
    virtual std::unique_ptr<KRLibs::CKR2DRegionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                           std::int32_t regions, const int* mask,
                                                                           const double* initialValues) = 0;
    // The region values of the initialization matrix through the mask (the
    // last cell of a region in row order wins, regions without a cell 0),
    // those of the initialization values for regions when asked for and in
    // use, or none (empty).
    std::vector<double> InitialValues(bool withRegionValues) const;
    // The region values back to those of the initialization matrix, or zeros.
    void ResetLab();

    CRegionDependingPotentialsImpl* m_owner;
    std::unique_ptr<KRLibs::CKR2DRegionDependingPotential> m_lab;

private:
    void ExecuteOnRegions(IList& input, std::int32_t n);
    void ExecuteOnCells(IList& input, std::int32_t n);
    void WriteValues();
};

using RegionPotentialTable = gesture::StrategyTable<CRegionDependingPotentialsImpl, CRegionDependingPotential>;
// The rows of the kind table.
std::span<const RegionPotentialTable::Row> RegionPotentialRows();

}  // namespace Qev
