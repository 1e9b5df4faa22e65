#pragma once
// *DeconcatenateMatrix ("matrix_deconcatenate"): cuts the input matrix into
// consecutive bands of whole columns (by column) or whole rows (by row), one
// output per band, each band as wide (or high) as its size parameter; what
// the bands leave over is ignored.
//
// Parameters (all design time only):
//   type (combo Double, Integer): the element type of the input and outputs
//   mode (combo by column, by row; picture 114 or 115)
//   num_outputs (int >= 1, default 1)
//   parameter_index1 .. parameter_index<n> (int >= 1, default 1): the band sizes
// Input:  input (the matrix)
// Outputs: output1 .. output<n> (the bands)
//
// A band that does not fit posts "Column size out of bound\n" or "Row size
// out of bound\n" and fails the activation; the bands before it are written.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixDeconcatenate final : public math::CMatrixBlock {
public:
    explicit CMatrixDeconcatenate(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Type : std::int32_t { kDouble = 0, kInteger = 1 };
    enum Mode : std::int32_t { kByColumn = 0, kByRow = 1 };
    static constexpr std::int32_t kDefaultSize = 1;
    static constexpr std::uint32_t kByColumnBitmap = 114;
    static constexpr std::uint32_t kByRowBitmap = 115;

    const char* ClassID() const;
    void RegisterInputPin(const char* classID);
    void RegisterOutputPin(std::int32_t k, const char* classID);
    void RegisterSizeParameter(std::int32_t k);
    void Retype(const char* classID);
    void Resize(const char* classID, std::int32_t count);
    template <class T>
    bool Cut();

    IInt* m_type = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_count = nullptr;
    std::int32_t m_declaredCount = 0;
    // Taken in Init.
    IDatatype* m_input = nullptr;
    std::vector<IDatatype*> m_outputs;
    std::vector<std::int32_t> m_sizes;
    math::Shape m_inputShape;
    std::int32_t m_cutMode = kByColumn;
    math::Element m_element = math::Element::Double;
};

}  // namespace Qev
