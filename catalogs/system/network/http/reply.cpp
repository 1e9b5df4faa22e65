#include "catalogs/system/network/http/reply.h"

#include <map>

namespace http::server {

namespace {

struct status_texts {
    std::string line;
    std::string body;
};

status_texts texts(int code, const char* reason, const char* heading)
{
    const std::string number = std::to_string(code);
    status_texts t;
    t.line = "HTTP/1.0 " + number + " " + reason + "\r\n";
    if (code != reply::ok)
        t.body = std::string("<html><head><title>") + reason + "</title></head><body><h1>" + number + " " + heading +
                 "</h1></body></html>";
    return t;
}

// Built when the module loads.
const std::map<int, status_texts> g_statuses = {
    {reply::ok, texts(200, "OK", "OK")},
    {reply::created, texts(201, "Created", "Created")},
    {reply::accepted, texts(202, "Accepted", "Accepted")},
    // The heading of 204 reads "204 Content".
    {reply::no_content, texts(204, "No Content", "Content")},
    {reply::multiple_choices, texts(300, "Multiple Choices", "Multiple Choices")},
    {reply::moved_permanently, texts(301, "Moved Permanently", "Moved Permanently")},
    {reply::moved_temporarily, texts(302, "Moved Temporarily", "Moved Temporarily")},
    {reply::not_modified, texts(304, "Not Modified", "Not Modified")},
    {reply::bad_request, texts(400, "Bad Request", "Bad Request")},
    {reply::unauthorized, texts(401, "Unauthorized", "Unauthorized")},
    {reply::forbidden, texts(403, "Forbidden", "Forbidden")},
    {reply::not_found, texts(404, "Not Found", "Not Found")},
    {reply::internal_server_error, texts(500, "Internal Server Error", "Internal Server Error")},
    {reply::not_implemented, texts(501, "Not Implemented", "Not Implemented")},
    {reply::bad_gateway, texts(502, "Bad Gateway", "Bad Gateway")},
    {reply::service_unavailable, texts(503, "Service Unavailable", "Service Unavailable")},
};

const status_texts& texts_of(int status)
{
    const auto found = g_statuses.find(status);
    return found != g_statuses.end() ? found->second : g_statuses.at(reply::internal_server_error);
}

const char kSeparator[] = {':', ' '};
const char kLineEnd[] = {'\r', '\n'};

}  // namespace

const std::string& reply::status_line(int status) { return texts_of(status).line; }
const std::string& reply::status_body(int status) { return texts_of(status).body; }

reply reply::stock_reply(int status)
{
    reply r;
    r.status = status;
    r.content = status_body(status);
    r.set_content_headers("text/html");
    return r;
}

void reply::set_content_headers(const std::string& type)
{
    headers.clear();
    headers.push_back({"Content-Length", std::to_string(content.size())});
    headers.push_back({"Content-Type", type});
}

std::vector<boost::asio::const_buffer> reply::to_buffers() const
{
    std::vector<boost::asio::const_buffer> buffers;
    buffers.reserve(3 + 4 * headers.size());
    buffers.push_back(boost::asio::buffer(status_line(status)));
    for (const header& h : headers) {
        buffers.push_back(boost::asio::buffer(h.name));
        buffers.push_back(boost::asio::buffer(kSeparator));
        buffers.push_back(boost::asio::buffer(h.value));
        buffers.push_back(boost::asio::buffer(kLineEnd));
    }
    buffers.push_back(boost::asio::buffer(kLineEnd));
    buffers.push_back(boost::asio::buffer(content));
    return buffers;
}

std::vector<boost::asio::const_buffer> reply::content_buffers() const { return {boost::asio::buffer(content)}; }

namespace mime_types {

std::string extension_to_type(const std::string& extension)
{
    static const std::map<std::string, std::string> kTypes = {{"gif", "image/gif"},   {"htm", "text/html"},
                                                              {"html", "text/html"}, {"jpg", "image/jpeg"},
                                                              {"png", "image/png"}};
    const auto found = kTypes.find(extension);
    return found != kTypes.end() ? found->second : "text/plain";
}

}  // namespace mime_types

}  // namespace http::server
