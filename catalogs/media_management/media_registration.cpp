// The registration of the module QevMediaManagement, catalog "base": its block
// classes, the signatures in English and Italian (the catalog's name and
// description are those of the base datatypes module), the two categories
// its classes carry, and the bitmaps. The classes name the licence, the
// company and the person that the base datatypes module registers.
//
// This part binds at kernel start and links no FFmpeg: the blocks and FFmpeg
// live in the implementation part, loaded with the first block made.
#include <cstdint>

#include "catalogs/media_management/media_file_reader.h"
#include "catalogs/media_management/media_file_writer.h"
#include "catalogs/media_management/streaming_receiver.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kStage = "development_stage";
constexpr const char* kFinalUser = "final_user";

// The reader's, the writer's, one no class names, and the stream receiver's.
constexpr std::uint32_t kReaderBitmap = 8206;
constexpr std::uint32_t kSpareBitmap = 8207;
constexpr std::uint32_t kWriterBitmap = 8208;
constexpr std::uint32_t kReceiverBitmap = 8210;
constexpr ModuleIcon kIcons[] = {
    {kReaderBitmap, 48, 48, 24, icon_colours::kViolet},
    {kSpareBitmap, 48, 48, 24, icon_colours::kViolet},
    {kWriterBitmap, 48, 48, 24, icon_colours::kViolet},
    {kReceiverBitmap, 48, 48, 24, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

// A block class in English, with the module's person, licence, company and
// the two class properties every class of the module carries.
template <class Block>
block_class_registrant MediaBlock(const char* id, const BlockClassTexts& english)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), english);
    registrant.authors().add(ids::kDatatypesAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    registrant.categories().add({ids::kCatalogID, kStage, "alpha"}).add({ids::kCatalogID, kFinalUser, "developer"});
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// In the order the module builds them: the reader, the writer, the stream
// receiver, the signatures, the categories.
block_class_registrant g_reader = MediaBlock<CMediaFileReader>(
    "media_file_reader",
    {"MediafileReader", "This block open audio/video files", "Audio.Input;ImageAndVideo.Input",
     static_cast<std::int32_t>(kReaderBitmap)});
block_class_registrant g_writer = MediaBlock<CMediaFileWriter>(
    "media_file_writer",
    {"MediafileWriter", "This block writes to file the input audio/video streams", "Audio.Output;ImageAndVideo.Output",
     static_cast<std::int32_t>(kWriterBitmap)});

block_class_registrant g_receiver = MediaBlock<CStreamingReceiver>(
    "streaming_receiver",
    {"StreamingReceiver", "This block receives video streams from the network", "ImageAndVideo.Input",
     static_cast<std::int32_t>(kReceiverBitmap)});

CDllSignatureImpl g_english(ids::kCatalogID, kEnglish);
CDllSignatureImpl g_italian(ids::kCatalogID, kItalian);

category_registrant g_stage = category_registrant(kStage)
    .add_language(kEnglish).name("Development Stage")
        .description("This category clarifies the development stage of the block (i.e., alpha, beta, production, "
                     "stable).").registrant()
    .add_item({"alpha", "Alpha", "A block at alpha stage is ...."})
    .add_item({"beta", "Beta", "A block at beta stage is ...."})
    .add_item({"production", "Production", "A block at production stage is ...."})
    .add_item({"stable", "Stable", "A block is stable...."});

category_registrant g_finalUser = category_registrant(kFinalUser)
    .add_language(kEnglish).name("Final User Category")
        .description("This category specifies the class of expected final user for this block.").registrant()
    .add_item({"developer", "Developer",
               "An user which is able to develop source code in some programming language, or has a deep knowledge "
               "of Qevra scheduling mechaninsm...."})
    .add_item({"artist", "Artist",
               "An user which can envision nice applications, but which has a poor knowledge in the computer "
               "science field...."})
    .add_item({"phisician", "Phisician",
               "An user which can understand physic laws, but cannot understand computer science...."});

}  // namespace
