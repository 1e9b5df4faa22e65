#pragma once
// The distributions of the random generator, in the order of its
// "Distribution" combo: name, picture, parameters and sampler. The bounded
// distributions list "MinOutput" and "MaxOutput" first; the sampler draws
// between the smaller and the larger of them. A parameter set's text form
// holds its values in single precision, "%f" each ("%d" for an integer),
// separated by blanks.
//
// Beta (142): MinOutput 0, MaxOutput 1, A 0.4 (> 0), B 0.6 (> 0)
// Bilateral exponential (141): Lambda 1 (> 0)
// Cauchy (143): Alpha 1 (> 0)
// Exponential (140): Lambda 1 (> 0)
// Gaussian (144): Mean 0, StdDev 1 (> 0), Precision 12 (int, > 0; the sampler takes 12 or more)
// Linear (147), Triangular (139), Uniform (122): MinOutput 0, MaxOutput 1
// Poisson (145): Lambda 2 (> 0)
// Weibull (146): S 2, T 0.5 (> 0)
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "catalogs/base/krlibs/random_distributions.h"

namespace Qev::base {

struct DistributionParameter {
    const char* id;
    int name;         // string ids
    int description;
    bool integer;
    bool positive;    // a domain above 0
    double defaultValue;
};

struct Distribution {
    const char* name;
    std::uint32_t bitmap;
    std::vector<DistributionParameter> parameters;
    std::unique_ptr<KRLibs::CKRRandomGeneratorBaseImpl> (*create)();
    // Gives the values (in the order of the parameters) to the sampler.
    void (*apply)(KRLibs::CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values);
};

const std::vector<Distribution>& Distributions();

}  // namespace Qev::base
