#include "catalogs/system/network/http/request_handler.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace http::server {

namespace {

constexpr std::size_t kFileBlock = 512;

// A whole decimal int (sign allowed), nothing before or after it.
bool read_int(const std::string& text, int& value)
{
    if (text.empty() || text[0] == ' ' || text[0] == '\t')
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The file of `relative` under `root`, or empty when it would lie outside it
// (both made canonical, links followed).
std::filesystem::path contained(const std::string& root, const std::string& relative)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(root), error);
    if (error)
        return {};
    const fs::path file = fs::weakly_canonical(base / fs::path(relative).relative_path(), error);
    if (error)
        return {};
    const fs::path inside = file.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
        return {};
    return file;
}

}  // namespace

request_handler::request_handler(const std::string& doc_root, int input_count)
    : m_docRoot(doc_root),
      m_frames(static_cast<std::size_t>(input_count > 0 ? input_count : 0)),
      m_hasFrame(m_frames.size(), false)
{
}

void request_handler::handle_request(const request& req, reply& rep)
{
    std::string path;
    if (!url_decode(req.uri, path) || path.empty() || path[0] != '/' || path.find("..") != std::string::npos) {
        rep = reply::stock_reply(reply::bad_request);
        return;
    }
    if (path.back() == '/')
        path += "index.html";
    const std::size_t last_slash = path.find_last_of('/');
    const std::size_t last_dot = path.find_last_of('.');
    std::string extension;
    std::string base_name;
    if (last_dot != std::string::npos && last_dot > last_slash) {
        extension = path.substr(last_dot + 1);
        base_name = path.substr(last_slash + 1, last_dot - last_slash - 1);
    }
    if (extension == "jpg") {
        int index = 0;
        if (!read_int(base_name, index)) {
            rep = reply::stock_reply(reply::bad_request);
            return;
        }
        get_frame_reply(index, rep);
        return;
    }
    serve_file(path, extension, rep);
}

void request_handler::serve_file(const std::string& path, const std::string& extension, reply& rep)
{
    const std::filesystem::path file = m_docRoot.empty() ? std::filesystem::path() : contained(m_docRoot, path);
    std::ifstream in;
    // A regular file only: a FIFO in the served folder would hold the
    // server's thread until some writer opened it.
    std::error_code error;
    if (!file.empty() && std::filesystem::is_regular_file(file, error))
        in.open(file, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        rep = reply::stock_reply(reply::not_found);
        return;
    }
    rep.status = reply::ok;
    rep.content.clear();
    char block[kFileBlock];
    while (in.read(block, sizeof(block)) || in.gcount() > 0)
        rep.content.append(block, static_cast<std::size_t>(in.gcount()));
    rep.set_content_headers(mime_types::extension_to_type(extension));
}

void request_handler::handle_frame_request(const std::string& text, reply& rep)
{
    int index = 0;
    if (text.empty() || text[0] != 'i' || !read_int(text.substr(1), index)) {
        rep = reply::stock_reply(reply::bad_request);
        return;
    }
    get_frame_reply(index, rep);
}

void request_handler::get_frame_reply(int index, reply& rep)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        found = index >= 0 && static_cast<std::size_t>(index) < m_frames.size() && m_hasFrame[index];
        if (found) {
            const std::vector<char>& frame = m_frames[static_cast<std::size_t>(index)];
            rep.content.assign(frame.data(), frame.size());
        }
    }
    if (!found) {
        rep = reply::stock_reply(reply::bad_request);
        return;
    }
    rep.status = reply::ok;
    rep.set_content_headers(mime_types::extension_to_type("jpg"));
}

void request_handler::set_frame(int index, const void* bytes, std::size_t length)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size())
        return;
    std::vector<char> frame(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + length);
    std::lock_guard<std::mutex> hold(m_lock);
    m_frames[static_cast<std::size_t>(index)].swap(frame);
    m_hasFrame[static_cast<std::size_t>(index)] = true;
}

}  // namespace http::server
