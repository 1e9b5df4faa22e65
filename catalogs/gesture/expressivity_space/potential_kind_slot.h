#pragma once
// The current potential kind of a potentials block and the values of every
// kind: the kind made from the block's kind table by its key, declared in a
// new signature or bound in a loaded one, replaced when "PotentialType"
// changes (the values of the kind left kept, those of the kind chosen
// brought back), and the texts of all the kinds in key order for the block's
// private data, joined with ";" (escape "\"), "NotAvailable" for a kind never
// used.
//
// Kind: InitSignature, CheckSignature, DoneSignature, RemoveParameters,
// Execute, Done, GetParametersAsText and SetParametersFromText. The keys of the table
// are 0 .. Count - 1.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "catalogs/gesture/expressivity_space/potential_parameters.h"
#include "catalogs/gesture/expressivity_space/strategy_table.h"
#include "qev/IException.h"
#include "sdk/block_text_private_data.h"

namespace Qev {

template <class Owner, class Kind, std::size_t Count>
class CPotentialKindSlot {
public:
    using Table = gesture::StrategyTable<Owner, Kind>;

    CPotentialKindSlot(std::span<const typename Table::Row> rows, Owner* owner) : m_table(rows, owner)
    {
        m_texts.fill(kKindTextNotAvailable);
    }

    const Table& Kinds() const { return m_table; }
    Kind* Current() const { return m_kind.get(); }
    std::int32_t Key() const { return m_key; }
    static bool Names(std::int32_t key) { return key >= 0 && key < static_cast<std::int32_t>(Count); }

    // A new signature: the kind of the key with its defaults.
    void Declare(std::int32_t key)
    {
        m_kind = m_table.Create(key);
        m_key = key;
        if (m_kind)
            m_kind->InitSignature();
    }
    // A loaded signature: the kind of the key bound to its parameters, which
    // take the saved values of the kind; false, without a kind, for a key no
    // kind has.
    bool Bind(std::int32_t key)
    {
        m_kind.reset();
        if (Names(key))
            m_kind = m_table.Create(key);
        if (!m_kind)
            return false;
        m_kind->CheckSignature();
        m_key = key;
        m_kind->SetParametersFromText(m_texts[static_cast<std::size_t>(key)]);
        return true;
    }
    // The kind left (its model done while the block runs, its parameters
    // removed) and the kind of the key declared with the values it last had.
    void Change(std::int32_t key, bool running)
    {
        if (m_kind) {
            m_texts[static_cast<std::size_t>(m_key)] = m_kind->GetParametersAsText();
            if (running)
                m_kind->Done();
            m_kind->RemoveParameters();
            m_kind->DoneSignature();
            m_kind.reset();
        }
        if (Names(key))
            m_kind = m_table.Create(key);
        if (m_kind) {
            m_kind->InitSignature();
            m_kind->SetParametersFromText(m_texts[static_cast<std::size_t>(key)]);
            m_key = key;
        }
    }
    // The current kind's execution; an exception of the object model goes
    // to the handler.
    template <class OnFailure>
    void Execute(OnFailure&& failed)
    {
        if (!m_kind)
            return;
        try {
            m_kind->Execute();
        } catch (const IException& e) {
            failed(e);
        }
    }
    void Done()
    {
        if (m_kind)
            m_kind->Done();
    }
    void Release()
    {
        if (m_kind)
            m_kind->DoneSignature();
    }
    void Destroy() { m_kind.reset(); }

    // The private data's text: the current kind's values taken first.
    std::string SavedTexts()
    {
        if (m_kind)
            m_texts[static_cast<std::size_t>(m_key)] = m_kind->GetParametersAsText();
        return JoinBlockTexts(m_texts);
    }
    // False, keeping the texts, for a text of another number of fields.
    bool LoadTexts(const std::string& text) { return SplitBlockTexts(text, m_texts); }

private:
    Table m_table;
    std::unique_ptr<Kind> m_kind;
    std::int32_t m_key = 0;
    std::array<std::string, Count> m_texts;
};

}  // namespace Qev
