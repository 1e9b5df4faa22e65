#include "catalogs/opencv/object_detector.h"

#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Qev::opencv {

namespace {

class CCascadeDetector final : public IObjectDetector {
public:
    bool Load(const std::string& path) override
    {
        // Never a FIFO, a device or a folder: OpenCV would open it as a file
        // (and wait on a FIFO for a writer).
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        // Loaded apart: a classifier that fails to load forgets what it had.
        cv::CascadeClassifier fresh;
        try {
            if (!fresh.load(path))
                return false;
        } catch (const cv::Exception&) {
            // A file that is no XML, YAML or JSON document.
            return false;
        }
        const std::lock_guard lock(m_lock);
        m_cascade = fresh;
        return true;
    }
    bool IsLoaded() const override
    {
        const std::lock_guard lock(m_lock);
        return !m_cascade.empty();
    }
    void Forget() override
    {
        const std::lock_guard lock(m_lock);
        m_cascade = cv::CascadeClassifier();
    }
    void Detect(const cv::Mat& image, const DetectionSettings& settings, std::vector<cv::Rect>& found) override
    {
        // A scale past kLargestScale scans as kLargestScale does: once, at the
        // window's own size, the next window being past every image. Past
        // it OpenCV's window sizes leave its integers (an infinite scale made
        // it fill 2 GB with scales before it was refused).
        const double scale = std::min(settings.scale, kLargestScale);
        const std::lock_guard lock(m_lock);
        m_cascade.detectMultiScale(image, found, scale, settings.minNeighbours, settings.flags, cv::Size(), cv::Size());
    }

private:
    // A new file may be loaded while the patch runs, on another thread than
    // the detection.
    mutable std::mutex m_lock;
    cv::CascadeClassifier m_cascade;
};

}  // namespace

std::unique_ptr<IObjectDetector> MakeCascadeDetector() { return std::make_unique<CCascadeDetector>(); }

}  // namespace Qev::opencv
