#pragma once
// The kinds of the position-depending potentials block, picked by its
// "PotentialType" from the kind table: 0 "Linear increment/decrement", 1
// "Polynomial", 2 "Occupation rates", 3 "Gaussian", 4 "Logarithmic".
//
// A kind declares its parameters in the block's signature, makes the lab
// potential of the grid at Init (from the initialization matrix or zeros),
// passes its parameter changes on to it, and turns the block's list of cells
// into the output matrix at each execution. Its values are written and read
// as a short text in the C locale (doubles at single precision with six
// decimals, bools and ints as integers, each field after a blank):
//   0 IncrementFactor, DecrementFactor              (1, 1)
//   1 N, K                                           (2, 1)
//   2 InPercentage, OnWindow, WindowSize             (false, false, 250)
//   3 StdDevX, StdDevY, Rho, UseCustAmpl, CustAmpl   (1, 1, 0, false, 1)
//   4 Amplitude, A, UseCustDist, CustDist            (1, 1, false, 100)
// "NotAvailable", or a text without all the fields, gives the defaults.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "catalogs/gesture/expressivity_space/potential_parameters.h"
#include "catalogs/gesture/expressivity_space/strategy_table.h"
#include "catalogs/gesture/library/position_potential.h"
#include "qev/IDatatype.h"

namespace Qev {

class CPositionDependingPotentialsBlock;

class CPositionDependingPotential : public CPotentialKind {
public:
    CPositionDependingPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key,
                                std::span<const PotentialParameter> parameters);
    ~CPositionDependingPotential() override;

    // The lab potential of the grid from the current values, over the
    // initial values (rows x columns, row by row) or zeros; a lab refusal
    // throws as the logic exception of its text.
    bool Init(const double* initialValues);
    // The block's cells into the potential and the output; false when there
    // is no lab potential or no cell.
    bool Execute();
    void Done();
    virtual void OnChangedParameter(const std::string& id);

    KRLibs::IKR2DPositionDependingPotential* LabPotential() const { return m_lab.get(); }

protected:
    virtual std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows,
                                                                                std::int32_t columns,
                                                                                const double* initialValues) = 0;
    template <class Lab>
    Lab* Typed() const
    {
        return static_cast<Lab*>(m_lab.get());
    }
    // The lab potential back to the initialization matrix's values or zeros.
    void ResetLab();
    // One more execution asked of the engine.
    void RequestActivation();

    CPositionDependingPotentialsBlock* m_owner;
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> m_lab;
};

using PositionPotentialTable = gesture::StrategyTable<CPositionDependingPotentialsBlock, CPositionDependingPotential>;
// The rows of the kind table.
std::span<const PositionPotentialTable::Row> PositionPotentialRows();

}  // namespace Qev
