#include "common/files/program_messages.h"

#include <exception>

namespace tqc {

namespace {

const char* const FALLBACK_TEXT = "qev_message ";

}  // namespace

program_messages::program_messages(std::string catalogName, int messageSet, std::span<const key> keys)
    : m_name(std::move(catalogName)), m_set(messageSet)
{
    for (const auto& [name, number] : keys)
        m_facet.RegisterKey(name, number);
}

program_messages::scoped_catalog::scoped_catalog(program_messages& messages, const std::locale& locale)
    : m_messages(messages), m_value(messages.m_facet.open(messages.m_name, locale))
{
    if (m_value >= 0)
        m_messages.m_current = m_value;
}

program_messages::scoped_catalog::scoped_catalog(program_messages& messages, const std::string& localeName)
    : m_messages(messages), m_value(messages.m_facet.OpenForLocaleName(messages.m_name, localeName))
{
    if (m_value >= 0)
        m_messages.m_current = m_value;
}

program_messages::scoped_catalog::~scoped_catalog()
{
    if (m_value < 0)
        return;
    m_messages.m_facet.close(m_value);
    if (m_messages.m_current == m_value)
        m_messages.m_current = -1;
}

std::string program_messages::fetch(int id, bool& failed)
{
    failed = false;
    try {
        return m_facet.get(m_current, m_set, id, std::string());
    } catch (const std::exception& error) {
        failed = true;
        return std::string(FALLBACK_TEXT) + " [exception: " + error.what() + "]";
    } catch (...) {
        failed = true;
        return FALLBACK_TEXT;
    }
}

std::string program_messages::text(int id)
{
    bool failed = false;
    return fetch(id, failed);
}

namespace {

// The fallback text as a format that shows it as it is and takes any
// arguments.
boost::format FallbackFormat(const std::string& text)
{
    std::string literal;
    for (const char c : text)
        literal += c == '%' ? std::string("%%") : std::string(1, c);
    boost::format result(literal);
    result.exceptions(boost::io::all_error_bits ^ boost::io::too_many_args_bit);
    return result;
}

}  // namespace

boost::format program_messages::format(int id)
{
    bool failed = false;
    const std::string text = fetch(id, failed);
    if (failed)
        return FallbackFormat(text);
    // A catalog's text that is no valid format gives the fallback text, with
    // why, as a text that cannot be fetched does.
    try {
        boost::format result(text);
        if (text.empty())
            result.exceptions(boost::io::all_error_bits ^ boost::io::too_many_args_bit);
        return result;
    } catch (const boost::io::format_error& error) {
        return FallbackFormat(std::string(FALLBACK_TEXT) + std::to_string(id) + " [exception: " + error.what() + "]");
    }
}

}  // namespace tqc
