// PFinder made by the kernel from the module: its model, variance and mask
// against the update formulas on a 3 x 3 fixture over three frames in each
// update mode, and bit for bit against the image operations' sequence on
// larger noisy frames; its worked examples as a table, the dynamic outputs,
// the reset and the refusal of colour images.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "sdk/testing/run_state.h"

namespace pfinder_test {

using namespace Qev;
using namespace Qev::testing;

using Frame = std::vector<float>;  // 3 x 3, row by row

void Put(IDatatype* image, const Frame& frame)
{
    cv::Mat mat = MatOf(image);
    for (int i = 0; i < 9; ++i)
        mat.at<float>(i / 3, i % 3) = frame[static_cast<std::size_t>(i)];
}

Frame Take(IDatatype* image)
{
    const cv::Mat mat = MatOf(image);
    Frame frame(9);
    for (int i = 0; i < 9; ++i)
        frame[static_cast<std::size_t>(i)] = mat.at<float>(i / 3, i % 3);
    return frame;
}

void ExpectNear(const Frame& actual, const Frame& expected, const std::string& what)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << ", pixel " << i;
}

struct Settings {
    double alpha = 0.01;
    double alphaForeground = 0.005;
    double threshold = 2.5;
    double minimumVariance = 0.01;
    std::int32_t updateMode = 1;
    bool adaptiveModel = true;
    bool adaptiveVariance = true;
};

// The model as the formulas state it: B(t) = w p + (1 - w) B(t-1),
// V(t) = w (p - B(t-1))^2 + (1 - w) V(t-1) floored, the mask strictly above
// threshold * sqrt(V(t-1)).
struct Reference {
    Settings s;
    Frame b, v, mask;
    bool first = true;

    void Step(const Frame& p)
    {
        const bool learn = (s.alpha > 0 || s.alphaForeground > 0) && !first;
        if (first) {
            b = p;
            v.assign(9, static_cast<float>(s.minimumVariance));
            first = false;
        }
        mask.assign(9, 0.f);
        for (std::size_t i = 0; i < 9; ++i) {
            const double m = std::fabs(double(p[i]) - b[i]) > s.threshold * std::sqrt(double(v[i])) ? 1 : 0;
            mask[i] = static_cast<float>(m);
            if (!learn)
                continue;
            double w = m;
            switch (s.updateMode) {
            case 0: w = s.alpha; break;
            case 1: w = (1 - m) * s.alpha; break;
            case 2: w = s.alpha != 0 ? (m ? s.alphaForeground : s.alpha) : m * s.alphaForeground; break;
            default: break;
            }
            const double deviation = double(p[i]) - b[i];
            if (s.adaptiveModel)
                b[i] = static_cast<float>(w * p[i] + (1 - w) * b[i]);
            if (s.adaptiveVariance)
                v[i] = static_cast<float>(std::max(w * deviation * deviation + (1 - w) * v[i], s.minimumVariance));
        }
    }
};

// A PFinder on a 3 x 3 float input, both extra outputs on.
struct Fixture {
    DrivenBlock block{"pfinder"};
    IDatatype* input = nullptr;

    explicit Fixture(const Settings& s)
    {
        input = block.Feed("input", "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F, 3, 3).get());
        EXPECT_TRUE(block.SetBool("output_background_model", true));
        EXPECT_TRUE(block.SetBool("output_background_variance", true));
        EXPECT_TRUE(block.SetDouble("alpha", s.alpha));
        EXPECT_TRUE(block.SetDouble("alpha_foreground", s.alphaForeground));
        EXPECT_TRUE(block.SetDouble("threshold", s.threshold));
        EXPECT_TRUE(block.SetDouble("minimum_variance", s.minimumVariance));
        EXPECT_TRUE(block.SetInt("update_mode", s.updateMode));
        EXPECT_TRUE(block.SetBool("adaptive_background_model", s.adaptiveModel));
        EXPECT_TRUE(block.SetBool("adaptive_background_variance", s.adaptiveVariance));
    }
    void Run(const Frame& frame)
    {
        Put(input, frame);
        ASSERT_TRUE(block.Execute());
    }
    Frame Mask() { return Take(block.Output("output")); }
    Frame Model() { return Take(block.Output("output_background")); }
    Frame Variance() { return Take(block.Output("output_variance")); }
};

// Three frames: still pixels, small changes and a bright jump.
const std::vector<Frame>& Frames()
{
    static const std::vector<Frame> frames = {
        {0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f, 0.8f, 0.8f, 0.8f},
        {0.2f, 0.3f, 0.9f, 0.5f, 0.6f, 0.1f, 0.8f, 0.7f, 0.2f},
        {0.2f, 0.35f, 0.95f, 0.52f, 0.9f, 0.1f, 0.81f, 0.2f, 0.5f},
    };
    return frames;
}

struct ModeCase {
    const char* name;
    Settings settings;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class PFinderFormulas : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PFinderFormulas, ModelVarianceAndMaskFollowTheUpdateFormulas)
{
    const ModeCase& c = GetParam();
    Fixture fixture(c.settings);
    Reference reference;
    reference.s = c.settings;
    ASSERT_TRUE(fixture.block.Start());
    for (std::size_t t = 0; t < Frames().size(); ++t) {
        fixture.Run(Frames()[t]);
        reference.Step(Frames()[t]);
        const std::string when = std::string(c.name) + ", frame " + std::to_string(t + 1);
        ExpectNear(fixture.Mask(), reference.mask, when + " mask");
        ExpectNear(fixture.Model(), reference.b, when + " model");
        ExpectNear(fixture.Variance(), reference.v, when + " variance");
    }
    EXPECT_TRUE(fixture.block.messages.empty()) << fixture.block.messages.front();
}

Settings Mode(std::int32_t mode, double alpha, double alphaForeground)
{
    Settings s;
    s.updateMode = mode;
    s.alpha = alpha;
    s.alphaForeground = alphaForeground;
    return s;
}

// The update modes and the alphas of both the formulas' and the
// operations' tests.
std::vector<ModeCase> UpdateModeCases()
{
    return {ModeCase{"BlindUpdate", Mode(0, 0.3, 0.1)}, ModeCase{"Background", Mode(1, 0.3, 0.1)},
            ModeCase{"BackgroundAndForeground", Mode(2, 0.3, 0.1)},
            ModeCase{"BackgroundAndForegroundWithoutAlpha", Mode(2, 0.0, 0.4)},
            ModeCase{"BothAlphasZero", Mode(1, 0.0, 0.0)}};
}

INSTANTIATE_TEST_SUITE_P(UpdateModes, PFinderFormulas, ::testing::ValuesIn(UpdateModeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The image operations' sequence -------------------------------------------------------------

// The model run as a sequence of whole-image operations of the image
// datatype, one after the other: what the block's results must equal bit
// for bit.
class OperationsReference {
public:
    OperationsReference(const Settings& s, std::int32_t width, std::int32_t height) : m_s(s)
    {
        for (Held<IDatatype>* image : {&d, &b, &v, &t, &p, &q, &mask}) {
            *image = Held<IDatatype>(Services().CreateDatatype("base", "image"));
            (*image)->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F, width, height).get());
        }
    }

    void Step(IDatatype* frame)
    {
        const bool learn = (m_s.alpha > 0 || m_s.alphaForeground > 0) && !m_first;
        const bool model = learn && m_s.adaptiveModel;
        const bool variance = learn && m_s.adaptiveVariance;
        if (m_first) {
            Convert(b, frame);
            Image(v.get()).SetDouble(m_s.minimumVariance);
            m_first = false;
        }
        t->CopyFrom(v.get());
        Image(t.get()).Sqrt();
        Image(t.get()).MultiplyDouble(m_s.threshold);
        Convert(d, frame);
        if (model)
            p->CopyFrom(d.get());
        if (variance) {
            q->CopyFrom(d.get());
            Image(q.get()).Subtract(b.get());
            Image(q.get()).Sqr();
        }
        Image(d.get()).SubtractAbsolute(b.get());
        Image(d.get()).CompareGreater(t.get());
        mask->CopyFrom(d.get());
        if (!model && !variance)
            return;
        IImage& w = Image(d.get());
        const double a = m_s.alpha, f = m_s.alphaForeground;
        switch (m_s.updateMode) {
        case 0: w.SetDouble(a); break;
        case 1:
            w.SubtractInverseDouble(1.0);
            w.MultiplyDouble(a);
            break;
        default:
            if (a != 0) {
                w.SubtractInverseDouble(1.0);
                w.MultiplyDouble(a);
                w.ThresholdBelowDouble(a, f);
            } else {
                w.MultiplyDouble(f);
            }
            break;
        }
        if (model)
            Image(p.get()).Multiply(d.get());
        if (variance)
            Image(q.get()).Multiply(d.get());
        w.SubtractInverseDouble(1.0);
        if (model) {
            Image(b.get()).Multiply(d.get());
            Image(b.get()).Add(p.get());
        }
        if (variance) {
            Image(v.get()).Multiply(d.get());
            Image(v.get()).Add(q.get());
            Image(v.get()).ThresholdBelowDouble(m_s.minimumVariance, m_s.minimumVariance);
        }
    }

    Held<IDatatype> d, b, v, t, p, q;
    Held<IDatatype> mask;  // D after the comparison

private:
    static void Convert(Held<IDatatype>& into, IDatatype* frame)
    {
        Image(into.get()).ConvertFrom(frame, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, ELetterboxMode(0));
    }

    Settings m_s;
    bool m_first = true;
};

// Whether two float matrices hold the same bits.
bool SameBits(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), a.cols * a.elemSize()) != 0)
            return false;
    return true;
}

class PFinderOperations : public ::testing::TestWithParam<ModeCase> {};

// A 37 x 11 still background of noise around 0.5, crossed by a bright bar
// that moves a column a frame, over 12 frames; 8-bit and float inputs.
TEST_P(PFinderOperations, ResultsAreThoseOfTheImageOperationsBitForBit)
{
    constexpr std::int32_t kWidth = 37, kHeight = 11, kFrames = 12;
    const ModeCase& c = GetParam();
    for (const std::int32_t pixelModel : {PIXEL_MODEL_32F, PIXEL_MODEL_8U}) {
        DrivenBlock block("pfinder");
        IDatatype* input = block.Feed("input", "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, pixelModel, kWidth, kHeight).get());
        ASSERT_TRUE(block.SetBool("output_background_model", true));
        ASSERT_TRUE(block.SetBool("output_background_variance", true));
        ASSERT_TRUE(block.SetDouble("alpha", c.settings.alpha));
        ASSERT_TRUE(block.SetDouble("alpha_foreground", c.settings.alphaForeground));
        ASSERT_TRUE(block.SetInt("update_mode", c.settings.updateMode));
        ASSERT_TRUE(block.SetBool("adaptive_background_model", c.settings.adaptiveModel));
        ASSERT_TRUE(block.SetBool("adaptive_background_variance", c.settings.adaptiveVariance));
        ASSERT_TRUE(block.Start());
        OperationsReference reference(c.settings, kWidth, kHeight);
        cv::RNG random(117);
        const double scale = pixelModel == PIXEL_MODEL_8U ? 255.0 : 1.0;
        for (int i = 0; i < kFrames; ++i) {
            cv::Mat frame = MatOf(input);
            cv::Mat noise(kHeight, kWidth, CV_32F);
            random.fill(noise, cv::RNG::UNIFORM, 0.45, 0.55);
            noise.col(i % kWidth).setTo(0.95);
            noise.convertTo(frame, frame.type(), scale);
            Renew(input);
            ASSERT_TRUE(block.Execute());
            reference.Step(input);
            const std::string when = std::string(c.name) + ", pixel model " + std::to_string(pixelModel) +
                                     ", frame " + std::to_string(i + 1);
            // An 8-bit input's outputs are the float images converted to it.
            const auto inInputsFormat = [&](IDatatype* image) {
                if (pixelModel == PIXEL_MODEL_32F)
                    return MatOf(image).clone();
                Held<IDatatype> converted(Services().CreateDatatype("base", "image"));
                converted->Init(ImageInfo(COLOR_MODEL_BW, pixelModel, kWidth, kHeight).get());
                Image(converted.get())
                    .ConvertFrom(image, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, ELetterboxMode(0));
                return MatOf(converted.get()).clone();
            };
            EXPECT_TRUE(SameBits(MatOf(block.Output("output")), inInputsFormat(reference.mask.get()))) << when << " mask";
            EXPECT_TRUE(SameBits(MatOf(block.Output("output_background")), inInputsFormat(reference.b.get())))
                << when << " model";
            EXPECT_TRUE(SameBits(MatOf(block.Output("output_variance")), inInputsFormat(reference.v.get())))
                << when << " variance";
        }
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    }
}

Settings Adaptive(bool model, bool variance)
{
    Settings s = {};
    s.alpha = 0.2;
    s.adaptiveModel = model;
    s.adaptiveVariance = variance;
    return s;
}

std::vector<ModeCase> OperationCases()
{
    std::vector<ModeCase> cases = UpdateModeCases();
    cases.push_back({"AlphaOne", Mode(1, 1.0, 1.0)});
    cases.push_back({"StaticModel", Adaptive(false, true)});
    cases.push_back({"StaticVariance", Adaptive(true, false)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(UpdateModes, PFinderOperations, ::testing::ValuesIn(OperationCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Worked examples ---------------------------------------------------------------------------------

struct ExampleCase {
    const char* name;
    Settings settings;
    std::vector<Frame> frames;
    Frame mask;      // after the last frame
    Frame model;     // after the last frame; empty: not checked
    Frame variance;  // after the last frame; empty: not checked
};
void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.name; }

class PFinderExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(PFinderExample, TheMaskAndTheModelAfterTheFrames)
{
    const ExampleCase& c = GetParam();
    Fixture fixture(c.settings);
    ASSERT_TRUE(fixture.block.Start());
    for (const Frame& frame : c.frames)
        fixture.Run(frame);
    ExpectNear(fixture.Mask(), c.mask, "mask");
    if (!c.model.empty())
        ExpectNear(fixture.Model(), c.model, "model");
    if (!c.variance.empty())
        ExpectNear(fixture.Variance(), c.variance, "variance");
}

Settings Equality()
{
    Settings s;  // sigma 0.5, frozen model
    s.threshold = 1.0;
    s.minimumVariance = 0.25;
    s.alpha = 0;
    s.alphaForeground = 0;
    return s;
}
Settings StaticVariance()
{
    Settings s;
    s.adaptiveVariance = false;
    s.updateMode = 0;
    s.alpha = 0.5;
    return s;
}

const Frame kGrey(9, 0.5f);
const Frame kZero(9, 0.f);

INSTANTIATE_TEST_SUITE_P(
    Examples, PFinderExample,
    ::testing::Values(
        ExampleCase{"TheFirstFrameIsBackground", Settings{}, {Frames()[1]}, kZero, Frames()[1], Frame(9, 0.01f)},
        // |0.75 - 0.25| equals 1 * sqrt(0.25): background; a little more is not.
        ExampleCase{"EqualityIsBackground",
                    Equality(),
                    {Frame(9, 0.25f), {0.75f, 0.7500001f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, -0.25f}},
                    {0, 1, 0, 0, 0, 0, 0, 0, 0},
                    Frame(9, 0.25f),
                    Frame(9, 0.25f)},
        ExampleCase{"BothAlphasZeroFreezeTheModel",
                    Mode(0, 0.0, 0.0),
                    {kGrey, Frame(9, 0.6f), Frame(9, 0.9f)},
                    Frame(9, 1.f),
                    kGrey,
                    Frame(9, 0.01f)},
        // Without alpha, background pixels stay and foreground pixels move
        // by alpha_foreground.
        ExampleCase{"UpdateModeTwoWithoutAlpha",
                    Mode(2, 0.0, 0.5),
                    {kGrey, {0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f, 0.5f, 0.55f}},
                    {0, 0, 0, 0, 1, 0, 0, 0, 0},
                    {0.5f, 0.5f, 0.5f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f},
                    {0.01f, 0.01f, 0.01f, 0.01f, 0.085f, 0.01f, 0.01f, 0.01f, 0.01f}},
        // A static variance keeps the threshold at 2.5 * sqrt(0.01) = 0.25.
        ExampleCase{"AStaticVarianceKeepsTheThresholdAtAQuarter",
                    StaticVariance(),
                    {kGrey, kGrey, kGrey, {0.76f, 0.74f, 0.5f, 0.24f, 0.26f, 0.5f, 0.5f, 0.5f, 0.5f}},
                    {1, 0, 0, 1, 0, 0, 0, 0, 0},
                    {},
                    Frame(9, 0.01f)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pins, reset and refusals ------------------------------------------------------------------------

TEST(PFinderPins, TheSwitchesAddAndRemoveTheExtraOutputs)
{
    DrivenBlock block("pfinder");
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"output"});
    ASSERT_TRUE(block.SetBool("output_background_model", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output", "output_background"}));
    ASSERT_TRUE(block.SetBool("output_background_variance", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output", "output_background", "output_variance"}));
    ASSERT_TRUE(block.SetBool("output_background_model", false));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output", "output_variance"}));
    EXPECT_EQ(block.signatureChanges, 3);
}

TEST(PFinderRun, AResetTakesTheNextFrameAsTheModel)
{
    Settings s;
    s.alpha = 0;
    s.alphaForeground = 0;
    Fixture fixture(s);
    ASSERT_TRUE(fixture.block.Start());
    fixture.Run(kGrey);
    fixture.Run(Frame(9, 0.9f));
    EXPECT_EQ(fixture.Mask(), Frame(9, 1.f));
    SetRunning(fixture.block, true);
    ASSERT_TRUE(fixture.block.FireTrigger("reset"));
    fixture.Run(Frame(9, 0.9f));
    EXPECT_EQ(fixture.Mask(), kZero);
    ExpectNear(fixture.Model(), Frame(9, 0.9f), "model after the reset");
    SetRunning(fixture.block, false);
}

// A change before the run's first frame leaves that frame the model's;
// after it, a change drops a reset that waits for its frame.
TEST(PFinderRun, AChangeDropsAPendingResetButNotTheFirstFrame)
{
    Settings s;
    s.alpha = 0;
    s.alphaForeground = 0;
    Fixture fixture(s);
    ASSERT_TRUE(fixture.block.Start());
    SetRunning(fixture.block, true);
    ASSERT_TRUE(fixture.block.SetDouble("threshold", 2.0));
    fixture.Run(kGrey);
    EXPECT_EQ(fixture.Mask(), kZero);
    ExpectNear(fixture.Model(), kGrey, "model of the first frame");
    ASSERT_TRUE(fixture.block.FireTrigger("reset"));
    ASSERT_TRUE(fixture.block.SetDouble("threshold", 2.5));
    fixture.Run(Frame(9, 0.9f));
    EXPECT_EQ(fixture.Mask(), Frame(9, 1.f));
    ExpectNear(fixture.Model(), kGrey, "model kept");
    SetRunning(fixture.block, false);
}

TEST(PFinderRun, AnEightBitInputGivesAnEightBitMask)
{
    DrivenBlock block("pfinder");
    IDatatype* input = block.Feed("input", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2).get());
    MatOf(input).setTo(100);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    MatOf(input).at<std::uint8_t>(1, 2) = 250;
    ASSERT_TRUE(block.Execute());
    const cv::Mat mask = MatOf(block.Output("output"));
    ASSERT_EQ(mask.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(mask), 1);
    EXPECT_NE(mask.at<std::uint8_t>(1, 2), 0);
}

TEST(PFinderRun, AColourInputIsRefused)
{
    DrivenBlock block("pfinder");
    block.Feed("input", "image", "base")->Init(ImageInfo(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 2).get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: The PFinder block only works with monochromatic images\n");
}

}  // namespace pfinder_test
