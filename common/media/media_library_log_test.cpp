// The media libraries' messages routed through the process's one callback:
// FFmpeg's warnings and errors kept, each kind (context and form) once
// until the kinds are forgotten, whatever numbers a message carries; its
// informative and debug messages never kept; the newest waiting ones kept
// when many wait; nothing reaches the error output.
#include "common/media/media_library_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace media_library_log_test {

using namespace Qev::media;

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (const MediaLibraryMessage& message : TakeMediaLibraryMessages())
        texts.push_back((message.error ? "error " : "warning ") + message.text);
    return texts;
}

TEST(MediaLibraryLog, EachKindIsKeptOnceUntilTheKindsAreForgotten)
{
    RouteMediaLibraryLog();
    ForgetMediaLibraryMessageKinds();
    TakeMediaLibraryMessages();
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 100; ++frame) {
        av_log(nullptr, AV_LOG_ERROR, "error count: %d\n", frame);
        av_log(nullptr, AV_LOG_WARNING, "deprecated pixel format used\n");
        av_log(nullptr, AV_LOG_INFO, "frame %d\n", frame);
        av_log(nullptr, AV_LOG_DEBUG, "decoded %d\n", frame);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(MediaLibraryMessagesWaiting());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"error media: error count: 0",
                                                 "warning media: deprecated pixel format used"}));
    EXPECT_FALSE(MediaLibraryMessagesWaiting());
    av_log(nullptr, AV_LOG_ERROR, "error count: %d\n", 7);
    EXPECT_TRUE(Texts().empty()) << "said once";
    ForgetMediaLibraryMessageKinds();
    av_log(nullptr, AV_LOG_ERROR, "error count: %d\n", 8);
    EXPECT_EQ(Texts(), std::vector<std::string>{"error media: error count: 8"});
}

TEST(MediaLibraryLog, TheNewestWaitingAreKeptAndAnEmptyMessageIsNot)
{
    ForgetMediaLibraryMessageKinds();
    TakeMediaLibraryMessages();
    for (std::size_t k = 0; k < kMaxWaiting + 5; ++k)
        EXPECT_TRUE(
            KeepMediaLibraryMessage(AV_LOG_WARNING, "h264", "form " + std::to_string(k), "text " + std::to_string(k)));
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), kMaxWaiting);
    EXPECT_EQ(texts.front(), "warning h264: text 5");
    EXPECT_EQ(texts.back(), "warning h264: text " + std::to_string(kMaxWaiting + 4));
    EXPECT_FALSE(KeepMediaLibraryMessage(AV_LOG_ERROR, "h264", "empty", "\n"));
    EXPECT_FALSE(KeepMediaLibraryMessage(AV_LOG_VERBOSE, "h264", "verbose", "text"));
    ForgetMediaLibraryMessageKinds();
}

}  // namespace media_library_log_test
