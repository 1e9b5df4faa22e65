#pragma once
// MatrixProgress - double ("MatrixProgressDouble") and MatrixProgress - int
// ("MatrixProgressInt"): modify a copy of the input matrix step by step, as
// the fields of a parameter string direct.
//
// Parameters: parameter_string (string, fields separated by ";"; a blank
//             opens and closes a quoted part; each field read as an int)
//             time_single, time_multiple (time, default 0.01 s)
// Input:      input_matrix (the matrix)
// Outputs:    output_matrix (the modified copy), output_bool (the single
//             time has passed, or the sequence has ended), output_type (0
//             idle or single spike, 1 multiple spikes)
//
// No field: idle, the copy as it stands. One field: a single spike, whose
// timer runs once. Two fields: nothing happens. Three or more (r; p1; ...;
// pk): multiple spikes; the first step clears column r, each later one moves
// the 1 in row r from column p(i-1) to p(i), one step per time_multiple;
// after pk the cell (r, pk) is cleared and output_bool becomes true. Rows and
// columns count from 1; cells outside the matrix are not written. Intervals
// are measured on a monotonic clock.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"
#include "qev/IDateDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace math {

// The fields of a progress string: separated by ";", a blank quoting; an
// empty string has none.
std::vector<std::string> SplitProgressFields(const std::string& text);

}  // namespace math

template <class M, class MI, class S>
class CMatrixProgressImpl final : public math::CMatrixBlock {
public:
    explicit CMatrixProgressImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    using Item = std::conditional_t<std::is_same_v<S, IInt>, int, double>;
    using Clock = std::chrono::steady_clock;
    // An instant, or none yet (earlier than any instant).
    using Instant = std::optional<Clock::time_point>;
    static constexpr TIME kDefaultTime = 100000;  // 0.01 s
    static constexpr double kTicksPerSecond = 10000000.0;

    void TakeParameters();
    void Publish(bool matrix, bool flag, bool type);
    void SetCell(std::int32_t row, std::int32_t column, Item value);
    std::int32_t Field(std::size_t index) const;

    IString* m_parameterString = nullptr;
    ITime* m_singleTime = nullptr;
    ITime* m_multipleTime = nullptr;
    // Taken in Init.
    IDatatype* m_input = nullptr;
    IDatatype* m_outputMatrix = nullptr;
    IBool* m_outputBool = nullptr;
    IInt* m_outputType = nullptr;
    counted<M> m_work;
    math::Shape m_shape;
    bool m_multipleStart = true;
    bool m_singleRunning = false;
    bool m_executed = false;
    bool m_firstExecute = true;
    Instant m_last;
    Instant m_reference;
    std::int32_t m_singleSeconds = 0;
    std::vector<std::string> m_fields;
    std::size_t m_step = 1;
};

extern template class CMatrixProgressImpl<IDoubleMatrix, IDoubleMatrixInitInfo, IDouble>;
extern template class CMatrixProgressImpl<IIntMatrix, IIntMatrixInitInfo, IInt>;

}  // namespace Qev
