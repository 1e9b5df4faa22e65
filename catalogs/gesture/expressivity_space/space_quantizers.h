#pragma once
// The quantizers of the hit cell detector: objects that do the detector's
// work over a lab quantizer, chosen by the block's "QuantAlg" from the
// quantizer table (one row: 0 "Linear uniform", CUniformQuantizer).
//
// A quantizer reads the block's grid parameters, its input and output lists,
// the item class of the input list and the block's clock. Execute turns each
// input point into a cell, a 1 x 2 int-matrix (row along y, column along x),
// rebuilding the output list; a lab failure ends it at once as a logic
// exception of the lab's text (the cells made so far kept, the input not
// cleared, no time stamped). OnChangingParameter passes a new range bound
// to the lab quantizer before the change is applied (a refusal throws, and
// the block refuses the change); OnChangedParameter passes on the clipping
// flag and, for the uniform kind, the numbers of cells.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "catalogs/gesture/expressivity_space/strategy_table.h"
#include "catalogs/gesture/library/quantizer_2d.h"
#include "qev/IDatatype.h"

namespace Qev {

class CHitCellDetectorImpl;

class CGPQuantizer {
public:
    CGPQuantizer(CHitCellDetectorImpl& owner, std::int32_t key) : m_owner(&owner), m_key(key) {}
    CGPQuantizer(const CGPQuantizer&) = delete;
    CGPQuantizer& operator=(const CGPQuantizer&) = delete;
    virtual ~CGPQuantizer() = default;

    std::int32_t Key() const { return m_key; }

    virtual void InitSignature() {}
    virtual void CheckSignature() {}
    virtual void DoneSignature() {}
    // True when the lab quantizer exists.
    virtual bool Init() { return m_lab != nullptr; }
    virtual bool Execute();
    virtual void Done() {}
    virtual bool OnChangingParameter(const std::string& id, IDatatype* value);
    virtual void OnChangedParameter(const std::string& id);

protected:
    CHitCellDetectorImpl* m_owner;
    std::int32_t m_key;
    std::unique_ptr<KRLibs::IKR2DQuantizer> m_lab;
};

class CUniformQuantizer final : public CGPQuantizer {
public:
    // The lab quantizer over the owner's parameters of this moment; a refusal
    // of the lab's throws as the logic exception of its text.
    CUniformQuantizer(CHitCellDetectorImpl& owner, std::int32_t key);
    ~CUniformQuantizer() override;

    void OnChangedParameter(const std::string& id) override;
};

using QuantizerTable = gesture::StrategyTable<CHitCellDetectorImpl, CGPQuantizer>;
// The rows of the quantizer table.
std::span<const QuantizerTable::Row> QuantizerRows();

}  // namespace Qev
