#include "libs/lab_geometry/scalar_arithmetic.h"

#include "libs/lab_geometry/detail/arithmetic.h"

namespace KRLibs {

#define KR_SCALAR_OPERATION(Name)                                        \
  template <typename T>                                                  \
  void CKRScalarArithmetic<T>::Name(double s) {                          \
    ApplyScalarOp(detail::ScalarOp::Name, detail::ScalarArgument<T>(s)); \
  }                                                                      \
  template <typename T>                                                  \
  void CKRScalarArithmetic<T>::Name(int s) {                             \
    ApplyScalarOp(detail::ScalarOp::Name, detail::ScalarArgument<T>(s)); \
  }
KR_SCALAR_OPERATION(Add)
KR_SCALAR_OPERATION(Subtract)
KR_SCALAR_OPERATION(InverseSubtract)
KR_SCALAR_OPERATION(Multiply)
KR_SCALAR_OPERATION(Divide)
KR_SCALAR_OPERATION(InverseDivide)
KR_SCALAR_OPERATION(LimitToMaximum)
KR_SCALAR_OPERATION(LimitToMinimum)
KR_SCALAR_OPERATION(Set)
#undef KR_SCALAR_OPERATION

template class CKRScalarArithmetic<int>;
template class CKRScalarArithmetic<double>;

}  // namespace KRLibs
