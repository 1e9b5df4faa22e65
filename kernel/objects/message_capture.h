#pragma once
// What one source posts while a thread's code calls it: a change of a block's
// parameter made for a remote client hears the block's own messages of that
// change (why it refused the value, what it keeps instead), whichever thread
// makes the change. The event dispatcher hands every message it fires to the
// captures of the posting thread; a capture hears those of its source, at
// Warning and above, each text once and cut to a bounded length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qev {

class IObject;

class CMessageCapture {
public:
    explicit CMessageCapture(const IObject* source);
    ~CMessageCapture();
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    // The texts heard so far, without the line ends they came with.
    const std::vector<std::string>& Heard() const { return m_heard; }

    // From the event dispatcher, on the posting thread, for every message.
    static void Hear(const IObject* source, std::int32_t level, const std::string& text);

private:
    static constexpr std::size_t MOST_TEXTS = 8;
    static constexpr std::size_t MOST_TEXT = 1000;

    const IObject* m_source;
    CMessageCapture* m_outer;
    std::vector<std::string> m_heard;
};

}  // namespace Qev
