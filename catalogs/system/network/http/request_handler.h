#pragma once
// What the video server answers: the latest frame of an input (GET /N.jpg,
// or the frame request "iN"), or a file under the document root. Frames are
// deposited from any thread and copied under one lock, so that a reply never
// mixes two frames and the depositing thread never waits for a client.
//
// Files are served only from a document root that is set; the requested file
// must lie under it once both are made canonical (links followed), else the
// request is answered as a missing file (404).
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/network/http/reply.h"
#include "catalogs/system/network/http/request_parser.h"

namespace http::server {

class request_handler {
public:
    request_handler(const std::string& doc_root, int input_count);
    request_handler(const request_handler&) = delete;
    request_handler& operator=(const request_handler&) = delete;

    void handle_request(const request& req, reply& rep);
    void handle_frame_request(const std::string& text, reply& rep);
    // 400 for an index without a frame or outside the inputs.
    void get_frame_reply(int index, reply& rep);
    // The server keeps its own copy; an index outside the inputs is ignored.
    void set_frame(int index, const void* bytes, std::size_t length);

private:
    void serve_file(const std::string& path, const std::string& extension, reply& rep);

    const std::string m_docRoot;
    std::mutex m_lock;
    std::vector<std::vector<char>> m_frames;
    std::vector<bool> m_hasFrame;
};

}  // namespace http::server
