// The registration of the module QevMediaFormat, catalog "base": the Windows
// Media file reader and writer blocks, the signature in English and the block
// icons. The
// class names the licence and company that the base datatypes module
// registers.
//
// This part binds at kernel start and links no FFmpeg: the blocks and FFmpeg
// live in the implementation part, loaded with the first block made.
#include <cstdint>

#include "catalogs/media_format/wmv_reader.h"
#include "catalogs/media_format/wmv_writer.h"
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

// The writer's and the reader's.
constexpr std::uint32_t kWriterBitmap = 103;
constexpr std::uint32_t kReaderBitmap = 104;
constexpr ModuleIcon kIcons[] = {
    {kWriterBitmap, 48, 48, 24, icon_colours::kTeal},
    {kReaderBitmap, 48, 48, 24, icon_colours::kTeal},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

template <class Block>
block_class_registrant MediaFormatBlock(const char* id, const BlockClassTexts& english, const char* company)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), english);
    registrant.authors().add(ids::kDatatypesAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(company);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// In the order the module builds them: the signature, the reader, the writer.
CDllSignatureImpl g_english(ids::kCatalogID, kEnglish);

block_class_registrant g_reader = MediaFormatBlock<CWMVReader>(
    "WMVReader", {"WMVFileReader", "Read WMV files", "ImageAndVideo.Input", static_cast<std::int32_t>(kReaderBitmap)},
    ids::kCompany);

block_class_registrant g_writer = MediaFormatBlock<CWMVWriterImpl>(
    "WMVWriter", {"WMVFileWriter", "Write WMV Files", "ImageAndVideo.Output", static_cast<std::int32_t>(kWriterBitmap)},
    ids::kSecondCompany);

}  // namespace
