// The reference walk: every image block that has an OpenCV or numpy
// equivalent, on every image class its declaration takes (the host image,
// the CUDA image on the simulated device, the GPU image on Mesa), on every
// kind (BW, BGR, RGB, BGRA, RGBA and YUV at 8 bits, 16 bits and float), at
// odd sizes and with regions inside, partly outside and wholly outside the
// image: each output is compared sample by sample with what OpenCV computes
// from the same input. A block equals its reference within the case's
// tolerance, or refuses the kind at Init with a reason, or its difference is
// a row of the table the docs print (docs/catalogs/cuda.md#differences);
// every row of the table is still seen, and the README counts them.
//
// The sizes and regions are spread over the kinds (each case meets every
// kind once, at one of the 20 sizes and regions, a different one from kind to
// kind and from case to case), which keeps the walk to a few thousand runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/imaging/reference_walk/walk_cases.h"
#include "catalogs/imaging/reference_walk/walk_declarations.h"
#include "catalogs/imaging/reference_walk/walk_differences.h"
#include "catalogs/imaging/reference_walk/walk_images.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"

namespace reference_walk_test {

using namespace Qev;
using namespace Qev::walk;
using Qev::testing::DrivenBlock;
using Qev::testing::Held;
using Qev::testing::Pins;
using Qev::testing::Services;

// Before the kernel starts: the CUDA runtime layer chooses its backend at its
// first call, and the device catalogs make their classes on the simulated
// devices (as the parameter sweep has them).
const bool kSimulated = [] {
    std::istringstream simulated(QEV_WALK_SIMULATED);
    for (std::string entry; std::getline(simulated, entry, '|');) {
        std::istringstream variables(entry.substr(entry.find(':') + 1));
        for (std::string variable; std::getline(variables, variable, ',');)
            ::setenv(variable.substr(0, variable.find('=')).c_str(), variable.substr(variable.find('=') + 1).c_str(), 0);
    }
    return ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;
}();

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : " | ") + text;
    return all;
}

// What one run of a case gave.
struct Outcome {
    std::string image;  // the image class
    const Case* c = nullptr;
    Kind kind{};
    Size size{};
    Region region = Region::Whole;
    enum { Equal, Refused, Differs } outcome = Equal;
    std::string what;  // the refusal or the difference
};

std::string Describe(const Outcome& run)
{
    std::ostringstream text;
    text << run.image << " " << run.c->catalog << " " << run.c->classID << " [" << run.c->name << "] "
         << KindName(run.kind) << " " << run.size.width << " x " << run.size.height << " region "
         << RegionName(run.region) << ": " << run.what;
    return text.str();
}

// The case on one image class, kind, size and region.
Outcome RunCase(const Case& c, const ImageClass& image, const Kind& kind, const Size& size, Region region, unsigned seed)
{
    Outcome run;
    run.image = image.name;
    run.c = &c;
    run.kind = kind;
    run.size = size;
    run.region = region;
    const auto differs = [&](const std::string& what) {
        run.outcome = Outcome::Differs;
        run.what = what;
        return run;
    };
    try {
        DrivenBlock block(c.classID.c_str(), c.catalog.c_str());
        if (!c.parameters(block))
            return differs("the parameters are refused");
        // The image output has a reader, as in a patch (blocks that make
        // nothing for an output nobody reads are walked as they run).
        Qev::testing::RunningPatch patch;
        if (!c.output.empty() && !c.values) {
            patch.Patch().AddBlock(block.Block(), "walked");
            IBlock* reader = patch.Add("kernel", "delay", "reader");
            patch.Link(block.Block(), c.output.c_str(), reader, "input");
        }
        Inputs inputs;
        inputs.kind = kind;
        const ROI_2D_INT requested = RequestedRegion(region, size);
        std::vector<IDatatype*> fed;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            IDatatype* input = block.Feed(c.inputs[i].c_str(), image.classID, image.catalog);
            const Kind inputKind = i > 0 && c.inputKind ? c.inputKind(kind, i) : kind;
            const Size inputSize = i > 0 && c.inputSize ? c.inputSize(size, i) : size;
            InitImage(input, image, inputKind, inputSize);
            cv::Mat samples = Pattern(inputKind, inputSize, seed + static_cast<unsigned>(i));
            WriteSamples(input, samples);
            inputs.images.push_back(ReadSamples(input));
            if (auto* roi = dynamic_cast<IImageRoi*>(input); roi && region != Region::Whole &&
                (i == 0 || !c.inputSize))
                roi->SetRoi(requested);
            fed.push_back(input);
        }
        inputs.requested = region == Region::Whole ? cv::Rect(0, 0, size.width, size.height)
                                                   : cv::Rect(requested.x, requested.y, requested.width, requested.height);
        // An image without regions is worked on whole.
        inputs.region = dynamic_cast<IImageRoi*>(fed.front()) && region != Region::Whole
                            ? KeptRegion(requested, size)
                            : cv::Rect(0, 0, size.width, size.height);
        if (c.feed)
            c.feed(block);
        if (!block.Start()) {
            run.outcome = Outcome::Refused;
            run.what = Joined(block.messages);
            if (run.what.empty())
                return differs("refused at Init without a word");
            return run;
        }
        if (c.values) {
            block.messages.clear();
            const bool executed = block.Execute();
            if (!executed || !block.messages.empty())
                return differs(std::string(executed ? "Execute told " : "Execute failed: ") + Joined(block.messages));
            const std::string difference = c.values(block, inputs);
            if (!difference.empty())
                return differs(difference);
            return run;
        }
        IDatatype* output = block.Output(c.output.c_str());
        if (!output)
            return differs("no output object");
        cv::Mat before = ReadSamples(output);
        if (c.startsFromFirstInput && before.size() == inputs.images.front().size())
            inputs.images.front()(inputs.region).copyTo(before(inputs.region));
        block.messages.clear();
        const bool executed = block.Execute();
        if (!executed || !block.messages.empty())
            return differs(std::string(executed ? "Execute told " : "Execute failed: ") + Joined(block.messages));
        cv::Mat actual = ReadSamples(output);
        cv::Mat expected = before.clone();
        if (expected.type() != actual.type() || expected.size() != actual.size())
            expected = cv::Mat(actual.size(), actual.type(), cv::Scalar::all(0));
        if (!c.reference(inputs, expected))
            return differs("taken at Init, where OpenCV has no such operation on the kind");
        const Comparison comparison = Compare(actual, expected, c.levels);
        if (comparison.count) {
            std::ostringstream text;
            text << comparison.count << " of " << comparison.total << " samples beyond " << c.levels
                 << " levels (up to " << comparison.largest << "), the first at " << comparison.first;
            return differs(text.str());
        }
    } catch (const IException& e) {
        return differs(std::string("exception: ") + e.GetDescription());
    } catch (const std::exception& e) {
        return differs(std::string("exception: ") + e.what());
    }
    return run;
}

// The image classes the case's first image input takes, by its declaration.
std::vector<ImageClass> ClassesOf(const Case& c)
{
    DrivenBlock block(c.classID.c_str(), c.catalog.c_str());
    if (!c.parameters(block))
        return {};
    IInputPinSignature* input = Pins(block.Block()).GetInputs()->GetItem(c.inputs.front().c_str());
    return AcceptedImageClasses(&Services(), input);
}

// Whether images of the class keep a region asked of them.
bool KeepsRegions(const ImageClass& image)
{
    Held<IDatatype> probe = NewImage(image, Kinds().front(), {4, 4}, nullptr);
    if (!probe)
        probe = NewImage(image, {COLOR_MODEL_BGRA, PIXEL_MODEL_8U}, {4, 4}, nullptr);
    auto* roi = probe ? dynamic_cast<IImageRoi*>(probe.get()) : nullptr;
    if (!roi)
        return false;
    roi->SetRoi({1, 1, 2, 2});
    ROI_2D_INT kept{};
    roi->GetRoi(&kept);
    return kept.width == 2 && kept.height == 2;
}

struct Tally {
    int runs = 0, equal = 0, refused = 0, listed = 0;
};

// Every case on every image class its declaration takes, each difference
// matched with the table's rows.
TEST(ReferenceWalk, EveryImageBlockOnEveryKindSizeAndRegionEqualsOpenCVOrIsRefusedAtInitOrIsInTheTable)
{
    ASSERT_TRUE(kSimulated);
    const std::vector<DifferenceRow> rows = ReadDifferences(QEV_WALK_DIFFERENCES);
    ASSERT_FALSE(rows.empty());
    std::map<int, int> seen;
    std::vector<std::string> unlisted;
    std::map<std::string, Tally> tallies;
    std::vector<std::pair<Size, Region>> places;
    for (const Size& size : Sizes())
        for (Region region : kRegions)
            places.emplace_back(size, region);
    std::map<std::string, bool> keepsRegions;
    for (const ImageClass& image : ImageClasses())
        keepsRegions[image.name] = KeepsRegions(image);
    const auto& cases = Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (const ImageClass& image : ClassesOf(c)) {
            Tally& tally = tallies[image.name];
            for (std::size_t k = 0; k < Kinds().size(); ++k) {
                const Kind& kind = Kinds()[k];
                // The image class holds the kind, or the walk has nothing to give the block.
                if (!NewImage(image, kind, {2, 2}, nullptr))
                    continue;
                auto [size, region] = places[(k * 7 + i * 3) % places.size()];
                // (QEV_WALK_ONLY=<class id> walks that block alone, to look
                // at one; QEV_WALK_TRACE=1 writes each run before it runs.)
                if (const char* only = std::getenv("QEV_WALK_ONLY"); only && c.classID != only)
                    continue;
                // An image class that keeps no region (the table says which)
                // is walked on the whole image.
                if (!keepsRegions[image.name])
                    region = Region::Whole;
                if (std::getenv("QEV_WALK_TRACE"))
                    std::cerr << image.name << " " << c.classID << " [" << c.name << "] " << KindName(kind) << " "
                              << size.width << " x " << size.height << " " << RegionName(region) << std::endl;
                const Outcome run = RunCase(c, image, kind, size, region, static_cast<unsigned>(i * 131 + k));
                ++tally.runs;
                if (run.outcome == Outcome::Equal) {
                    ++tally.equal;
                    continue;
                }
                if (run.outcome == Outcome::Refused) {
                    ++tally.refused;
                    continue;
                }
                bool listed = false;
                for (const DifferenceRow& row : rows)
                    if (Matches(row, run.image, c.catalog, c.classID, c.name, KindName(kind))) {
                        ++seen[row.line];
                        listed = true;
                    }
                if (listed)
                    ++tally.listed;
                else
                    unlisted.push_back(Describe(run));
            }
        }
    }
    // The image classes that keep no region are rows of their own.
    for (const ImageClass& image : ImageClasses()) {
        if (keepsRegions[image.name])
            continue;
        bool listed = false;
        for (const DifferenceRow& row : rows)
            if (Matches(row, image.name, image.catalog, image.classID, "SetRoi", "every"))
                ++seen[row.line], listed = true;
        if (!listed)
            unlisted.push_back(std::string(image.name) + " keeps no region asked of it");
    }
    for (const auto& [name, tally] : tallies)
        std::cout << name << ": " << tally.runs << " runs, " << tally.equal << " equal to OpenCV, " << tally.refused
                  << " refused at Init, " << tally.listed << " in the table of differences" << std::endl;
    std::string listing;
    for (const std::string& line : unlisted)
        listing += "  " + line + "\n";
    EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " differences from OpenCV that the table does not list:\n"
                                  << listing;
    // Every row is still a difference the walk meets.
    for (const DifferenceRow& row : rows)
        EXPECT_TRUE(seen.count(row.line)) << QEV_WALK_DIFFERENCES << ":" << row.line
                                          << ": a row of differences that the walk no longer meets: "
                                          << row.blocks.front().second;
    // The README counts the rows.
    std::ifstream readme(QEV_WALK_README);
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    std::smatch count;
    ASSERT_TRUE(std::regex_search(text, count, std::regex("images still differ in ([0-9]+) cases")))
        << QEV_WALK_README << " counts the differences";
    EXPECT_EQ(std::stoul(count[1].str()), rows.size()) << "the README's count of the table's rows";
}


// Every block class of every catalog of the build: a class with an input that
// takes an image (by the image class it names, or the interfaces a generic
// input requires) is walked, or listed among the blocks the walk does not
// reach with its reason; no other class is either.
TEST(ImageBlockCensus, EveryImageBlockOfEveryCatalogIsWalkedOrListedWithItsReason)
{
    ASSERT_TRUE(kSimulated);
    std::set<std::pair<std::string, std::string>> walked;
    for (const Case& c : Cases())
        walked.emplace(c.catalog, c.classID);
    std::set<std::pair<std::string, std::string>> imageBlocks;
    std::vector<std::string> unmade;
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs();
    int classes = 0;
    for (std::int32_t c = 0; c < catalogs->GetCount(); ++c) {
        ICatalog* catalog = catalogs->GetAt(c);
        IObjectClassCollection<IBlockClass>* blocks = catalog->GetBlockClasses();
        for (std::int32_t b = 0; blocks && b < blocks->GetCount(); ++b) {
            const std::string catalogID = catalog->GetID(), classID = blocks->GetAt(b)->GetID();
            ++classes;
            try {
                Held<IBlock> block(Services().CreateBlock(catalogID.c_str(), classID.c_str()));
                auto* operations = dynamic_cast<IBlockOperations*>(block.get());
                if (!operations) {
                    unmade.push_back(catalogID + " " + classID);
                    continue;
                }
                operations->InitInstance(nullptr, nullptr, nullptr);
                if (!ImageInputs(&Services(), block.get()).empty())
                    imageBlocks.emplace(catalogID, classID);
                operations->DoneInstance();
            } catch (const IException& e) {
                unmade.push_back(catalogID + " " + classID + ": " + e.GetDescription());
            }
        }
    }
    EXPECT_TRUE(unmade.empty()) << "classes not made:\n" << ::testing::PrintToString(unmade);
    std::vector<std::string> unaccounted, stale;
    for (const auto& key : imageBlocks)
        if (!walked.count(key) && !NotReached().count(key))
            unaccounted.push_back(key.first + " " + key.second);
    for (const auto& key : walked)
        if (!imageBlocks.count(key))
            stale.push_back(key.first + " " + key.second + " (walked)");
    for (const auto& [key, reason] : NotReached()) {
        if (!imageBlocks.count(key))
            stale.push_back(key.first + " " + key.second + " (listed as not reached)");
        if (walked.count(key))
            stale.push_back(key.first + " " + key.second + " (walked and listed as not reached)");
        EXPECT_FALSE(reason.empty()) << key.second;
    }
    std::string listing;
    for (const std::string& line : unaccounted)
        listing += "  " + line + "\n";
    EXPECT_TRUE(unaccounted.empty()) << "image blocks neither walked nor listed with a reason:\n" << listing;
    listing.clear();
    for (const std::string& line : stale)
        listing += "  " + line + "\n";
    EXPECT_TRUE(stale.empty()) << "entries that name no image block:\n" << listing;
    // The image classes the walk knows are all there are.
    for (const auto& found : FindDatatypeClassesImplementing(&Services(), "base", "image_roi")) {
        const ICatalog* catalog = found.get()->GetCatalog();
        EXPECT_TRUE(FindImageClass(catalog ? catalog->GetID() : "", found.get()->GetID()))
            << "an image class the walk does not know: " << found.get()->GetID();
    }
    std::cout << classes << " block classes, " << imageBlocks.size() << " take images: " << walked.size()
              << " walked, " << NotReached().size() << " not reached, each with its reason" << std::endl;
}

}  // namespace reference_walk_test

// The walk loads every catalog module of the build: what the libraries they
// bring allocate once for the process and keep (the font configuration the
// drawing blocks read, the depth sensors' driver registry) is no leak of the
// blocks, so the leak checker of sanitizer builds lets it pass.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libOpenNI2\nleak:OpenNI2/Drivers/\n";
}
