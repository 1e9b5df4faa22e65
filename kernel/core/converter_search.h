#pragma once
// The search for datatype converters over the loaded catalogs: a single
// converter for a conversion (the direct lookup), or a chain of converters
// through intermediate datatypes (the chain search), by precision class. Both
// remember their answers in memo tables, so that a repeated query costs a few
// map lookups.
//
// A conversion query is (source catalog id, source class id, destination
// catalog id, destination class id); a converter class declares the same four
// ids, an empty one matching any id, and a precision delta (0, 1 or 2). A
// search reports the precision class under which it succeeded: 2, 1, 0, or 3
// when nothing was found.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qev/ICatalog.h"
#include "qev/ICollection.h"

namespace Qev {

struct ConversionQuery {
    std::string sourceCatalogID;
    std::string sourceClassID;
    std::string destCatalogID;
    std::string destClassID;

    // All four ids are non-empty.
    bool IsComplete() const;
    auto operator<=>(const ConversionQuery&) const = default;
};

// (catalog id, class id) of a converter class.
using ConverterID = std::pair<std::string, std::string>;
// First converter first.
using ConverterChain = std::vector<ConverterID>;

inline constexpr int PRECISION_NONE = 3;

class CConverterSearch {
public:
    // maxDepth is asked each time a chain step needs it (the kernel property
    // "max_conversion_depth").
    CConverterSearch(IObjectClassCollection<ICatalog>& catalogs, std::function<int()> maxDepth);

    // The chain search at the top level: first without intermediate datatypes,
    // then with them, each with the precision classes 2, 1, 0. The precision
    // class found (3 for none) is written to precision.
    bool FindChain(const ConversionQuery& query, int& precision, ConverterChain& chain);
    // One converter for the whole conversion, wildcards allowed, precision
    // classes 2, 1, 0.
    bool FindDirect(const ConversionQuery& query, int& precision, ConverterID& converter);

    // Forgets every remembered answer (the loaded catalogs changed).
    void Clear();

private:
    using Precision = std::size_t;  // 0, 1, 2
    template <class V>
    using PerPrecision = std::array<V, 3>;

    bool Direct(const ConversionQuery& query, Precision k, bool wildcards, ConverterID& converter);
    bool Chain(const ConversionQuery& query, Precision k, int depth, bool intermediates, ConverterChain& chain);
    bool ChainThrough(const ConversionQuery& query, Precision k, int depth, bool intermediates,
                      ConverterChain& chain);
    template <class Visit>
    void ForEachConverterClass(Visit&& visit);
    void Remember(Precision k, const ConversionQuery& query, const ConverterChain& chain);

    IObjectClassCollection<ICatalog>& m_catalogs;
    std::function<int()> m_maxDepth;

    // Searches may come from several threads (a user interface and a remote
    // client both make links): one search at a time.
    std::recursive_mutex m_lock;
    PerPrecision<std::map<ConversionQuery, ConverterChain>> m_chains;
    PerPrecision<std::map<ConversionQuery, ConverterID>> m_completeDirect;
    PerPrecision<std::map<ConversionQuery, ConverterID>> m_partialDirect;
    PerPrecision<std::set<ConversionQuery>> m_chainFailures;
    PerPrecision<std::set<ConversionQuery>> m_directFailures;          // without wildcards
    PerPrecision<std::set<ConversionQuery>> m_wildcardDirectFailures;  // with wildcards
};

}  // namespace Qev
