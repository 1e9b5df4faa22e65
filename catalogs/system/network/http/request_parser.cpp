#include "catalogs/system/network/http/request_parser.h"

#include "common/text/ascii.h"

namespace http::server {

namespace {

bool is_char(int c) { return c >= 0 && c <= 127; }
bool is_ctl(int c) { return (c >= 0 && c <= 31) || c == 127; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_separator(int c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':': case '\\': case '"':
    case '/': case '[': case ']': case '?': case '=': case '{': case '}': case ' ': case '\t':
        return true;
    default:
        return false;
    }
}
bool is_token(int c) { return is_char(c) && !is_ctl(c) && !is_separator(c); }
}  // namespace

void request_parser::reset()
{
    m_state = method_start;
    m_consumed = 0;
}

parse_result request_parser::parse(request& req, const char* begin, const char* end)
{
    for (; begin != end; ++begin) {
        if (++m_consumed > kMaxRequestBytes)
            return parse_result::bad;
        const parse_result result = consume(req, *begin);
        if (result != parse_result::indeterminate)
            return result;
    }
    return parse_result::indeterminate;
}

parse_result request_parser::consume(request& req, char byte)
{
    const int input = static_cast<unsigned char>(byte);
    switch (m_state) {
    case method_start:
        if (!is_token(input))
            return parse_result::bad;
        m_state = method;
        req.method.push_back(byte);
        return parse_result::indeterminate;
    case method:
        if (input == ' ') {
            m_state = uri;
            return parse_result::indeterminate;
        }
        if (!is_token(input))
            return parse_result::bad;
        req.method.push_back(byte);
        return parse_result::indeterminate;
    case uri:
        if (input == ' ') {
            m_state = http_version_h;
            return parse_result::indeterminate;
        }
        if (is_ctl(input))
            return parse_result::bad;
        req.uri.push_back(byte);
        return parse_result::indeterminate;
    case http_version_h:
        if (input != 'H')
            return parse_result::bad;
        m_state = http_version_t_1;
        return parse_result::indeterminate;
    case http_version_t_1:
        if (input != 'T')
            return parse_result::bad;
        m_state = http_version_t_2;
        return parse_result::indeterminate;
    case http_version_t_2:
        if (input != 'T')
            return parse_result::bad;
        m_state = http_version_p;
        return parse_result::indeterminate;
    case http_version_p:
        if (input != 'P')
            return parse_result::bad;
        m_state = http_version_slash;
        return parse_result::indeterminate;
    case http_version_slash:
        if (input != '/')
            return parse_result::bad;
        req.http_version_major = 0;
        req.http_version_minor = 0;
        m_state = http_version_major_start;
        return parse_result::indeterminate;
    case http_version_major_start:
    case http_version_major:
        if (m_state == http_version_major && input == '.') {
            m_state = http_version_minor_start;
            return parse_result::indeterminate;
        }
        if (!is_digit(input))
            return parse_result::bad;
        req.http_version_major = req.http_version_major * 10 + input - '0';
        m_state = http_version_major;
        return parse_result::indeterminate;
    case http_version_minor_start:
    case http_version_minor:
        if (m_state == http_version_minor && input == '\r') {
            m_state = expecting_newline_1;
            return parse_result::indeterminate;
        }
        if (!is_digit(input))
            return parse_result::bad;
        req.http_version_minor = req.http_version_minor * 10 + input - '0';
        m_state = http_version_minor;
        return parse_result::indeterminate;
    case expecting_newline_1:
        if (input != '\n')
            return parse_result::bad;
        m_state = header_line_start;
        return parse_result::indeterminate;
    case header_line_start:
        if (input == '\r') {
            m_state = expecting_newline_3;
            return parse_result::indeterminate;
        }
        if (!req.headers.empty() && (input == ' ' || input == '\t')) {
            m_state = header_lws;
            return parse_result::indeterminate;
        }
        if (!is_token(input))
            return parse_result::bad;
        req.headers.push_back({std::string(1, byte), std::string()});
        m_state = header_name;
        return parse_result::indeterminate;
    case header_lws:
        if (input == '\r') {
            m_state = expecting_newline_2;
            return parse_result::indeterminate;
        }
        if (input == ' ' || input == '\t')
            return parse_result::indeterminate;
        if (is_ctl(input))
            return parse_result::bad;
        m_state = header_value;
        req.headers.back().value.push_back(byte);
        return parse_result::indeterminate;
    case header_name:
        if (input == ':') {
            m_state = space_before_header_value;
            return parse_result::indeterminate;
        }
        if (!is_token(input))
            return parse_result::bad;
        req.headers.back().name.push_back(byte);
        return parse_result::indeterminate;
    case space_before_header_value:
        if (input != ' ')
            return parse_result::bad;
        m_state = header_value;
        return parse_result::indeterminate;
    case header_value:
        if (input == '\r') {
            m_state = expecting_newline_2;
            return parse_result::indeterminate;
        }
        if (is_ctl(input))
            return parse_result::bad;
        req.headers.back().value.push_back(byte);
        return parse_result::indeterminate;
    case expecting_newline_2:
        if (input != '\n')
            return parse_result::bad;
        m_state = header_line_start;
        return parse_result::indeterminate;
    case expecting_newline_3:
        return input == '\n' ? parse_result::good : parse_result::bad;
    }
    return parse_result::bad;
}

void frame_request_parser::reset()
{
    m_state = start;
    m_consumed = 0;
}

parse_result frame_request_parser::parse(request& req, const char* begin, const char* end)
{
    for (; begin != end; ++begin) {
        if (++m_consumed > kMaxRequestBytes)
            return parse_result::bad;
        const int input = static_cast<unsigned char>(*begin);
        if (m_state == start) {
            if (input != 'i')
                return parse_result::bad;
            m_state = digits;
        } else if (!is_digit(input)) {
            return parse_result::bad;
        }
        req.method.push_back(*begin);
    }
    return parse_result::good;
}

bool url_decode(const std::string& in, std::string& out)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 3 > in.size())
            return false;
        // Read as a hexadecimal number: the first digit must be one, the
        // second counts only when it is one too.
        const int high = tqc::ascii::HexValue(in[i + 1]);
        if (high < 0)
            return false;
        const int low = tqc::ascii::HexValue(in[i + 2]);
        out.push_back(static_cast<char>(low < 0 ? high : high * 16 + low));
        i += 2;
    }
    return true;
}

}  // namespace http::server
