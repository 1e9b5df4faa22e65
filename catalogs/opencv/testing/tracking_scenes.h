#pragma once
// What the tests of the OpenCV module's tracking blocks share: the scenes
// they draw (bright squares on black, a smooth random texture moved by whole
// pixels), blobs over a mask, the points of a labelled set read back, and an
// output linked in a patch that never runs, for a block that works only
// while its output is linked.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"

namespace Qev::testing {

// Ten white 12 x 12 squares on black, on two rows of five.
inline std::vector<cv::Rect> TenSquares()
{
    std::vector<cv::Rect> squares;
    for (int i = 0; i < 10; ++i)
        squares.emplace_back(20 + 60 * (i % 5), 60 + 100 * (i / 5), 12, 12);
    return squares;
}

inline cv::Mat DrawSquares(const std::vector<cv::Rect>& squares, cv::Size size = {320, 240})
{
    cv::Mat frame = cv::Mat::zeros(size, CV_8U);
    for (const cv::Rect& square : squares)
        frame(square).setTo(255);
    return frame;
}

// A smooth random texture with corners everywhere.
inline cv::Mat Texture(cv::Size size, unsigned seed = 5)
{
    cv::Mat noise(size, CV_8U);
    cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat smooth;
    cv::GaussianBlur(noise, smooth, {0, 0}, 2.0);
    cv::normalize(smooth, smooth, 0, 255, cv::NORM_MINMAX);
    return smooth;
}

// The frame of `size` that shows the texture moved `shift` pixels right
// (the texture must be wider than the frame by the largest shift).
inline cv::Mat Shifted(const cv::Mat& texture, int shift, cv::Size size = {320, 240})
{
    const int margin = texture.cols - size.width;
    return texture(cv::Rect(margin - shift, 0, size.width, size.height)).clone();
}

inline void Show(IDatatype* image, const cv::Mat& frame) { frame.copyTo(MatOf(image)); }

// A blob of the image's size whose mask (255 inside) lies at (x, y).
inline Held<IDatatype> MakeBlob(cv::Size image, int x, int y, const cv::Mat& mask)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageWidth(image.width);
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageHeight(image.height);
    Held<IDatatype> blob(Services().CreateDatatype("base", "blob2d"));
    blob->Init(info.get());
    auto& shape = dynamic_cast<IBlob2D&>(*blob.get());
    shape.SetPosition(x, y);
    shape.SetSize(mask.cols, mask.rows);
    for (int row = 0; row < mask.rows; ++row)
        shape.SetRow(0, row, mask.cols, mask.ptr(row));
    return blob;
}

struct LabelledPoint {
    std::string label;
    double x, y;
    double weight;  // the point's reliability
};

// The set's points in its (label) order.
inline std::vector<LabelledPoint> PointsOf(IDatatype* value)
{
    auto& set = dynamic_cast<ILabelledSet&>(*value);
    std::vector<LabelledPoint> points;
    const Held<ILabelledSet::iterator_type> end(set.End());
    for (const Held<ILabelledSet::iterator_type> at(set.Begin()); !at->IsEqual(end.get()); at->Next()) {
        IDatatype* item = at->Get();
        LabelledPoint point{at->GetLabel(), 0, 0, item->GetReliability()};
        if (auto* real = dynamic_cast<IPoint2DDouble*>(item)) {
            point.x = real->GetX();
            point.y = real->GetY();
        } else {
            auto& whole = dynamic_cast<IPoint2DInt&>(*item);
            point.x = whole.GetX();
            point.y = whole.GetY();
        }
        points.push_back(point);
    }
    return points;
}

// The point of the label, or a test failure.
inline LabelledPoint PointOf(const std::vector<LabelledPoint>& points, const std::string& label)
{
    for (const LabelledPoint& point : points)
        if (point.label == label)
            return point;
    ADD_FAILURE() << "no " << label;
    return {};
}

// The block's output linked to a kernel delay block in a patch that is never
// run: the block sees a linked output while a test drives it.
class LinkedOutput {
public:
    LinkedOutput(DrivenBlock& block, const char* outputID)
    {
        m_patch.Patch().AddBlock(block.Block(), "driven");
        IBlock* sink = m_patch.Add("kernel", "delay", "sink");
        m_patch.Link(block.Block(), outputID, sink, "input");
    }

private:
    RunningPatch m_patch;
};

}  // namespace Qev::testing
