#include "kernel/objects/message_capture.h"

#include <algorithm>

#include "qev/IEventDispatcher.h"

namespace Qev {

namespace {

thread_local CMessageCapture* t_innermost = nullptr;

}  // namespace

CMessageCapture::CMessageCapture(const IObject* source) : m_source(source), m_outer(t_innermost)
{
    t_innermost = this;
}

CMessageCapture::~CMessageCapture() { t_innermost = m_outer; }

void CMessageCapture::Hear(const IObject* source, std::int32_t level, const std::string& text)
{
    if (!t_innermost || level < MESSAGE_LEVEL_WARNING)
        return;
    std::string heard = text.substr(0, MOST_TEXT);
    while (!heard.empty() && (heard.back() == '\n' || heard.back() == '\r' || heard.back() == ' '))
        heard.pop_back();
    if (heard.empty())
        return;
    for (CMessageCapture* capture = t_innermost; capture; capture = capture->m_outer)
        if (capture->m_source == source && capture->m_heard.size() < MOST_TEXTS &&
            std::find(capture->m_heard.begin(), capture->m_heard.end(), heard) == capture->m_heard.end())
            capture->m_heard.push_back(heard);
}

}  // namespace Qev
