#pragma once
// The requests the video server reads: an HTTP/1.0 request (method, URI,
// version and headers; any method is served like GET, the headers are kept
// but not used) or a frame request ("i" and the decimal index of an input,
// with no terminator: the end of each chunk received ends it). Both parsers
// keep their state between the chunks of one connection.
//
// A request may be at most kMaxRequestBytes long: a longer one is bad, so
// that a peer sending endless header bytes holds no more than that.
#include <cstddef>
#include <string>
#include <vector>

#include "catalogs/system/network/http/reply.h"

namespace http::server {

inline constexpr std::size_t kMaxRequestBytes = 8192;

struct request {
    std::string method;  // the frame parser collects its text here
    std::string uri;
    int http_version_major = 0;
    int http_version_minor = 0;
    std::vector<header> headers;
};

enum class parse_result { good, bad, indeterminate };

class request_parser {
public:
    void reset();
    // Consumes the bytes up to the one that completes or spoils the request;
    // indeterminate when they run out first.
    parse_result parse(request& req, const char* begin, const char* end);

private:
    parse_result consume(request& req, char input);

    enum state {
        method_start,
        method,
        uri,
        http_version_h,
        http_version_t_1,
        http_version_t_2,
        http_version_p,
        http_version_slash,
        http_version_major_start,
        http_version_major,
        http_version_minor_start,
        http_version_minor,
        expecting_newline_1,
        header_line_start,
        header_lws,
        header_name,
        space_before_header_value,
        header_value,
        expecting_newline_2,
        expecting_newline_3
    } m_state = method_start;
    std::size_t m_consumed = 0;
};

class frame_request_parser {
public:
    void reset();
    // Good once the chunk is used up without a bad byte.
    parse_result parse(request& req, const char* begin, const char* end);

private:
    enum state { start, digits } m_state = start;
    std::size_t m_consumed = 0;
};

// Percent-decoding of a URI: "%" and two hexadecimal digits give that byte,
// everything else (also "+") is copied; false for a "%" without two digits.
bool url_decode(const std::string& in, std::string& out);

}  // namespace http::server
