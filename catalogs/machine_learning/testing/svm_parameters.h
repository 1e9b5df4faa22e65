#pragma once
// For the tests and benchmarks of the SVM blocks: the parameters of SVM
// Train's defaults (C-SVC, RBF kernel, cache 40 MB, epsilon 0.001, C 1,
// shrinking) with the gamma given, as LIBSVM takes them.
#include <libsvm/svm.h>

namespace Qev::ml::testing {

inline svm_parameter DefaultParameters(double gamma)
{
    svm_parameter p{};
    p.svm_type = C_SVC;
    p.kernel_type = RBF;
    p.degree = 3;
    p.gamma = gamma;
    p.cache_size = 40;
    p.eps = 0.001;
    p.C = 1;
    p.nu = 0.5;
    p.p = 0.1;
    p.shrinking = 1;
    return p;
}

}  // namespace Qev::ml::testing
