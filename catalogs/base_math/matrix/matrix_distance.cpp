#include "catalogs/base_math/matrix/matrix_distance.h"

#include <cmath>

#include "sdk/block_limits.h"

namespace Qev {

using namespace math;

namespace {
// The side of the largest square matrix of doubles that one buffer holds.
constexpr std::int32_t kLargestDimension = 11585;
static_assert(limits::FitsBuffer(std::uint64_t{kLargestDimension} * kLargestDimension, sizeof(double)) &&
              !limits::FitsBuffer(std::uint64_t{kLargestDimension + 1} * (kLargestDimension + 1), sizeof(double)));
}  // namespace

CMatrixDistance::CMatrixDistance(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CMatrixDistance::InitSignature()
{
    RegisterParameter(pin_info("ParamDim")
                          .name("Distance")
                          .description("Dimension of the distance matrix")
                          .type_catalog_id(kKernel)
                          .type_class_id("int")
                          .bounds(BOUNDED_MEMORY, kLargestDimension));
    m_dimension = GetParameterDatatype<IInt>("ParamDim");
    RegisterKernelOutput(pin_info("OutputMatrix").name("DistanceMatrix").description("Output Distance Matrix"),
                         kDoubleMatrix);
}

void CMatrixDistance::CheckSignature()
{
    m_dimension = GetParameterDatatype<IInt>("ParamDim");
    GetOutputSignature("OutputMatrix");
}

bool CMatrixDistance::OnInit()
{
    try {
        m_dimension = GetParameterDatatype<IInt>("ParamDim");
        m_size = m_dimension->GetValue();
        if (m_size < 0) {
            NotifyError("Distance: the dimension of the matrix must not be negative, it is %d.\n", m_size);
            return false;
        }
        m_output = GetOutputDatatype<IDoubleMatrix>("OutputMatrix");
        InitMatrix(m_output, kDoubleMatrix, {m_size, m_size});
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        if (!scheduling->GetEventBasedActivationInfo()->GetEventIDs()->Contains(kKernel, "patch-start"))
            scheduling->GetEventBasedActivationInfo()->AddKernelEvent(kKernel, "patch-start");
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMatrixDistance::OnExecute()
{
    try {
        double* items = MatrixView<double>(m_output).GetData();
        const auto size = static_cast<std::size_t>(m_size);
        for (std::size_t i = 0; i < size; ++i)
            for (std::size_t j = 0; j < size; ++j)
                items[i * size + j] = std::sqrt(static_cast<double>(j * j + i * i));
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CMatrixDistance::OnDone() { m_output = nullptr; }

}  // namespace Qev
