#pragma once
// The matrix graphs as blocks: in display windows, run by a matrix on
// "input", and over images, run by an image on "input_image". An overlay
// plots a copy of the last matrix delivered to "input" (zeros until the
// first), taken when the matrix is delivered, on whatever thread delivers it.
#include <mutex>
#include <vector>

#include "catalogs/graphs/graph_display.h"
#include "catalogs/graphs/graph_overlay.h"
#include "catalogs/graphs/matrix_value_vs_index.h"
#include "catalogs/graphs/matrix_value_vs_value.h"

namespace Qev {

// A matrix kind in a window.
template <class K>
class CMatrixGraphDisplay : public CGraphDisplay<K> {
public:
    explicit CMatrixGraphDisplay(const OBJECT_CREATIONCTX* context) : CGraphDisplay<K>(context)
    {
        this->ActivateOn({"input"});
    }
};

// The copy of the matrix an overlay plots: as many values as the last
// delivered matrix had, in its shape.
class CMatrixSnapshot {
public:
    void Zeros(std::int32_t rows, std::int32_t columns);
    // Takes the values of the matrix (its shape, when it has another).
    void CopyFrom(const IMatrix<double>& matrix);
    void Clear();
    CBaseMatrixGraph::MatrixData Data() const;

private:
    std::vector<double> m_values;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
};

// A matrix kind over images.
template <class K>
class CMatrixGraphOverlay : public CGraphOverlay<K> {
public:
    explicit CMatrixGraphOverlay(const OBJECT_CREATIONCTX* context) : CGraphOverlay<K>(context), m_delivery(*this) {}

    // A value delivered to "input": the snapshot takes it (other pins are
    // ignored, and so is a value after Done).
    void OnMatrixDelivered(IInputPinSignature* input, IDatatype* value)
    {
        if (!input || std::string(input->GetID()) != "input")
            return;
        auto* matrix = dynamic_cast<IMatrix<double>*>(value);
        const std::lock_guard lock(m_snapshot_mutex);
        if (m_taking && matrix)
            m_snapshot.CopyFrom(*matrix);
    }

protected:
    // The snapshot's lock comes before the graph's: every way in to the kind
    // takes it first.
    void OnChangedParameter(const std::string& id) override
    {
        const std::lock_guard lock(m_snapshot_mutex);
        CGraphOverlay<K>::OnChangedParameter(id);
    }
    bool OnInit() override
    {
        const std::lock_guard lock(m_snapshot_mutex);
        // Zeros of the input's shape until a matrix is delivered.
        const auto* input = this->template GetInputDatatype<IMatrix<double>>("input");
        m_snapshot.Zeros(input->GetRows(), input->GetCols());
        if (!CGraphOverlay<K>::OnInit())
            return false;
        this->GetInputSignature("input")->SetCallback(&m_delivery);
        m_taking = true;
        return true;
    }
    bool OnExecute() override
    {
        const std::lock_guard lock(m_snapshot_mutex);
        return CGraphOverlay<K>::OnExecute();
    }
    void OnDone() override
    {
        {
            const std::lock_guard lock(m_snapshot_mutex);
            m_taking = false;
            if (this->Signature().GetInputs()->Contains("input"))
                this->GetInputSignature("input")->SetCallback(nullptr);
            m_snapshot.Clear();
        }
        CGraphOverlay<K>::OnDone();
    }
    CBaseMatrixGraph::MatrixData GetMatrixData() const override { return m_snapshot.Data(); }

private:
    class Delivery final : public IInputPinSignature::ICallback {
    public:
        explicit Delivery(CMatrixGraphOverlay& owner) : m_owner(owner) {}
        void OnInputValue(IInputPinSignature* input, IDatatype* value) override
        {
            m_owner.OnMatrixDelivered(input, value);
        }

    private:
        CMatrixGraphOverlay& m_owner;
    };

    Delivery m_delivery;
    mutable std::recursive_mutex m_snapshot_mutex;
    CMatrixSnapshot m_snapshot;
    bool m_taking = false;
};

class CMatrixValueVsIndexDisplay final : public CMatrixGraphDisplay<CMatrixValueVsIndex> {
public:
    using CMatrixGraphDisplay::CMatrixGraphDisplay;
};
class CMatrixValueVsIndexOverlay final : public CMatrixGraphOverlay<CMatrixValueVsIndex> {
public:
    using CMatrixGraphOverlay::CMatrixGraphOverlay;
};
class CMatrixValueVsValueDisplay final : public CMatrixGraphDisplay<CMatrixValueVsValue> {
public:
    using CMatrixGraphDisplay::CMatrixGraphDisplay;
};
class CMatrixValueVsValueOverlay final : public CMatrixGraphOverlay<CMatrixValueVsValue> {
public:
    using CMatrixGraphOverlay::CMatrixGraphOverlay;
};

}  // namespace Qev
