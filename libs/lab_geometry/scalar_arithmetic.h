#pragma once
// The implementation of IScalarArithOp that the 2D and 3D objects share: each of
// its operations converts its argument as the instance does and hands it to one
// operation of the object that visits the vertices.
#include "libs/lab_geometry/lab_interfaces.h"

namespace KRLibs {
namespace detail {
enum class ScalarOp;
}  // namespace detail

template <typename T>
class CKRScalarArithmetic : public IScalarArithOp {
 public:
  void Add(double s) override;
  void Add(int s) override;
  void Subtract(double s) override;
  void Subtract(int s) override;
  void InverseSubtract(double s) override;
  void InverseSubtract(int s) override;
  void Multiply(double s) override;
  void Multiply(int s) override;
  void Divide(double s) override;
  void Divide(int s) override;
  void InverseDivide(double s) override;
  void InverseDivide(int s) override;
  void LimitToMaximum(double s) override;
  void LimitToMaximum(int s) override;
  void LimitToMinimum(double s) override;
  void LimitToMinimum(int s) override;
  void Set(double s) override;
  void Set(int s) override;

 protected:
  ~CKRScalarArithmetic() = default;
  // Applies the operation with the converted scalar to every vertex visited.
  virtual void ApplyScalarOp(detail::ScalarOp op, T s) = 0;
};

extern template class CKRScalarArithmetic<int>;
extern template class CKRScalarArithmetic<double>;

}  // namespace KRLibs
