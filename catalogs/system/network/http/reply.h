#pragma once
// The reply of the video server's HTTP/1.0 and frame protocols: a status, its
// headers in order and the content. The status lines and the fixed HTML
// bodies of the error replies are the server's own texts; a status the server
// does not know is written as 500.
#include <string>
#include <vector>

#include <boost/asio/buffer.hpp>

namespace http::server {

struct header {
    std::string name;
    std::string value;
};

struct reply {
    enum status_type {
        ok = 200,
        created = 201,
        accepted = 202,
        no_content = 204,
        multiple_choices = 300,
        moved_permanently = 301,
        moved_temporarily = 302,
        not_modified = 304,
        bad_request = 400,
        unauthorized = 401,
        forbidden = 403,
        not_found = 404,
        internal_server_error = 500,
        not_implemented = 501,
        bad_gateway = 502,
        service_unavailable = 503
    };

    int status = ok;
    std::vector<header> headers;
    std::string content;

    // The status line ("HTTP/1.0 200 OK\r\n") and the fixed body of a status.
    static const std::string& status_line(int status);
    static const std::string& status_body(int status);

    // The status with its fixed body, headers exactly Content-Length then
    // Content-Type "text/html".
    static reply stock_reply(int status);

    // Content-Length (the content's byte count) then Content-Type.
    void set_content_headers(const std::string& type);

    // The status line, each header as "name: value\r\n", an empty line and
    // the content; the buffers refer to this reply, which must outlive them.
    std::vector<boost::asio::const_buffer> to_buffers() const;
    // The content alone.
    std::vector<boost::asio::const_buffer> content_buffers() const;
};

namespace mime_types {
// The type of an extension (exact, case-sensitive); "text/plain" for any other.
std::string extension_to_type(const std::string& extension);
}  // namespace mime_types

}  // namespace http::server
