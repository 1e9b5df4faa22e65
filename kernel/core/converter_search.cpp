#include "kernel/core/converter_search.h"

#include "kernel/core/generic_datatypes.h"

namespace Qev {

namespace {

std::string TextOf(const char* text) { return text ? text : ""; }

ConversionQuery DeclaredQuery(const IDatatypeConverterClass& converter)
{
    return {TextOf(converter.GetSourceCatalogID()), TextOf(converter.GetSourceClassID()),
            TextOf(converter.GetDestCatalogID()), TextOf(converter.GetDestClassID())};
}

// Equal, or at least one of the two is a wildcard.
bool Matches(const std::string& declared, const std::string& asked)
{
    return declared.empty() || asked.empty() || declared == asked;
}

bool MatchesWithWildcards(const ConversionQuery& declared, const ConversionQuery& query)
{
    return Matches(declared.sourceCatalogID, query.sourceCatalogID) &&
           Matches(declared.sourceClassID, query.sourceClassID) && Matches(declared.destCatalogID, query.destCatalogID) &&
           Matches(declared.destClassID, query.destClassID);
}

template <class Collection, class Visit>
bool AnyOf(Collection* collection, Visit&& visit)
{
    if (!collection)
        return false;
    const std::int32_t count = collection->GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        if (visit(collection->GetAt(i)))
            return true;
    return false;
}

ConverterChain Followed(ConverterChain chain, const ConverterID& last)
{
    chain.push_back(last);
    return chain;
}

}  // namespace

bool ConversionQuery::IsComplete() const
{
    return !sourceCatalogID.empty() && !sourceClassID.empty() && !destCatalogID.empty() && !destClassID.empty();
}

CConverterSearch::CConverterSearch(IObjectClassCollection<ICatalog>& catalogs, std::function<int()> maxDepth)
    : m_catalogs(catalogs), m_maxDepth(std::move(maxDepth))
{
}

void CConverterSearch::Clear()
{
    std::lock_guard lock(m_lock);
    for (Precision k = 0; k < 3; ++k) {
        m_chains[k].clear();
        m_completeDirect[k].clear();
        m_partialDirect[k].clear();
        m_chainFailures[k].clear();
        m_directFailures[k].clear();
        m_wildcardDirectFailures[k].clear();
    }
}

bool CConverterSearch::FindChain(const ConversionQuery& query, int& precision, ConverterChain& chain)
{
    std::lock_guard lock(m_lock);
    for (const bool intermediates : {false, true})
        for (const Precision k : {Precision{2}, Precision{1}, Precision{0}})
            if (Chain(query, k, 0, intermediates, chain)) {
                precision = static_cast<int>(k);
                return true;
            }
    precision = PRECISION_NONE;
    return false;
}

bool CConverterSearch::FindDirect(const ConversionQuery& query, int& precision, ConverterID& converter)
{
    std::lock_guard lock(m_lock);
    for (const Precision k : {Precision{2}, Precision{1}, Precision{0}})
        if (Direct(query, k, true, converter)) {
            precision = static_cast<int>(k);
            return true;
        }
    precision = PRECISION_NONE;
    return false;
}

template <class Visit>
void CConverterSearch::ForEachConverterClass(Visit&& visit)
{
    AnyOf(&m_catalogs, [&](ICatalog* catalog) {
        return catalog && AnyOf(catalog->GetDatatypeConverterClasses(), visit);
    });
}

bool CConverterSearch::Direct(const ConversionQuery& query, Precision k, bool wildcards, ConverterID& converter)
{
    auto& remembered = query.IsComplete() ? m_completeDirect[k] : m_partialDirect[k];
    if (query.IsComplete() || wildcards) {
        const auto found = remembered.find(query);
        if (found != remembered.end()) {
            converter = found->second;
            return true;
        }
    }
    auto& failures = wildcards ? m_wildcardDirectFailures[k] : m_directFailures[k];
    if (failures.count(query))
        return false;

    const IDatatypeConverterClass* match = nullptr;
    const auto scan = [&](bool withWildcards) {
        ForEachConverterClass([&](IDatatypeConverterClass* candidate) {
            if (!candidate || candidate->GetPrecisionDelta() != static_cast<std::int32_t>(k))
                return false;
            const ConversionQuery declared = DeclaredQuery(*candidate);
            const bool partial = !declared.IsComplete();
            const bool matched = withWildcards ? partial && MatchesWithWildcards(declared, query)
                                               : (wildcards || !partial) && declared == query;
            if (matched)
                match = candidate;
            return matched;
        });
    };
    scan(false);
    if (!match && wildcards)
        scan(true);

    if (!match) {
        failures.insert(query);
        return false;
    }
    const ICatalog* catalog = match->GetCatalog();
    converter = {catalog ? TextOf(catalog->GetID()) : std::string(), TextOf(match->GetID())};
    remembered.emplace(query, converter);
    return true;
}

void CConverterSearch::Remember(Precision k, const ConversionQuery& query, const ConverterChain& chain)
{
    m_chains[k].insert_or_assign(query, chain);
}

bool CConverterSearch::Chain(const ConversionQuery& query, Precision k, int depth, bool intermediates,
                             ConverterChain& chain)
{
    // A remembered chain serves only when it fits in the steps left: it may
    // have been found at the top, with more steps allowed.
    const int maxDepth = m_maxDepth();
    if (const auto found = m_chains[k].find(query);
        found != m_chains[k].end() && depth + static_cast<int>(found->second.size()) <= maxDepth) {
        chain = found->second;
        return true;
    }
    if (m_chainFailures[k].count(query))
        return false;
    if (depth >= maxDepth)
        return false;

    const bool wildcards = depth == 0;
    ConverterID converter;
    for (const Precision direct : {Precision{2}, k}) {
        if (Direct(query, direct, wildcards, converter)) {
            chain = {converter};
            Remember(direct, query, chain);
            return true;
        }
        if (k == 2)
            break;
    }
    if (!intermediates)
        return false;
    if (ChainThrough(query, k, depth, intermediates, chain))
        return true;

    // A failure is remembered only when the whole depth was available: an inner
    // step, with fewer steps left, says nothing about the query at the top.
    if (depth == 0)
        m_chainFailures[k].insert(query);
    chain.clear();
    return false;
}

bool CConverterSearch::ChainThrough(const ConversionQuery& query, Precision k, int depth, bool intermediates,
                                    ConverterChain& chain)
{
    // The way to the intermediate datatype, first with precision class 2, then
    // (for k below 2) with k; the chain is remembered under the class of its
    // last converter unless every part of it was of class 2.
    const auto through = [&](const ConversionQuery& toIntermediate, const ConverterID& last, Precision lastClass) {
        for (const Precision way : {Precision{2}, k}) {
            ConverterChain head;
            if (Chain(toIntermediate, way, depth + 1, intermediates, head)) {
                Remember(way, toIntermediate, head);
                chain = Followed(std::move(head), last);
                Remember(way == 2 && lastClass == 2 ? 2 : k, query, chain);
                return true;
            }
            if (k == 2)
                break;
        }
        return false;
    };

    return AnyOf(&m_catalogs, [&](ICatalog* catalog) {
        if (!catalog)
            return false;
        const std::string catalogID = TextOf(catalog->GetID());
        return AnyOf(catalog->GetDatatypeClasses(), [&](IDatatypeClass* intermediate) {
            if (!intermediate || IsGenericDatatypeClass(intermediate))
                return false;
            const std::string classID = TextOf(intermediate->GetID());
            if (catalogID == query.sourceCatalogID && classID == query.sourceClassID)
                return false;
            const ConversionQuery lastStep{catalogID, classID, query.destCatalogID, query.destClassID};
            const ConversionQuery toIntermediate{query.sourceCatalogID, query.sourceClassID, catalogID, classID};
            ConverterID last;
            if (Direct(lastStep, 2, false, last) && through(toIntermediate, last, 2))
                return true;
            return k != 2 && Direct(lastStep, k, false, last) && through(toIntermediate, last, k);
        });
    });
}

}  // namespace Qev
