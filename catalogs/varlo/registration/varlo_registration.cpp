// The registration of the module QevVarlo, catalog "Varlo": the catalog, its
// author, company and licence, and the eleven block classes of the catalog in
// the order of their records. A class is registered once its block is part
// of the module (bound in the table of blocks below); the records of all of
// them are here from the start, so that their order and texts never depend on
// which blocks the module has yet.
//
// The blocks, with the timecode and XML libraries they run on, are in the
// implementation part (QevVarlo_impl.so), loaded with the first block made:
// the kernel's start loads neither.
#include <cstdint>
#include <span>
#include <vector>

#include "catalogs/varlo/c3d/c3d_reader.h"
#include "catalogs/varlo/ltc/smpte_decoder.h"
#include "catalogs/varlo/ltc/smpte_encoder.h"
#include "catalogs/varlo/qtm/rt_decoder.h"
#include "catalogs/varlo/registration/varlo_icons.h"
#include "catalogs/varlo/timecode/packed_smpte.h"
#include "catalogs/varlo/tsv/tsv_reader_3d.h"
#include "catalogs/varlo/tsv/tsv_reader_6dof.h"
#include "catalogs/varlo/tsv/tsv_writer.h"
#include "catalogs/varlo/wave/wave_file_writer.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/bound_block_registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "Varlo";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "license";
constexpr const char* kAuthor = "varlo_author";
// The licence and author that the file blocks name: records of the base
// catalogs' modules, not of this one.
constexpr const char* kFilesLicence = base_catalog::kLicence;
constexpr const char* kFilesAuthor = base_catalog::kDatatypesAuthor;

constexpr const char* kFunding =
    "This block was developed within the Varlo project, with the support of the Sorvel Lab research fund for "
    "music, movement and interactive media.";

constexpr const char* kTsvDescription =
    "Read  TSV file from Qualisys. The file must contains at least markers name.\n"
    "In the TSV export settings window check: \n"
    "- Include TSV header\n"
    "- Export time data for every frame\n"
    "- Export column headers\n"
    "- Include TSV header\n";

constexpr const char* kTsvWriterNotes =
    "By default, the block writes the data in a Qualisys compatible format. To this aim, an header is written in "
    "the file which is needed by Qualisys to correctly read the data; the header is needed even if you plan to read "
    "the generated file through the Qevra QualisysTsvreader block.\r\n"
    "However, the user can decide to omit such header; this makes the resulting file not compatible with the "
    "Qualisys software, but easier to be imported in third parties software (e.g., Calc, Excel, Matlab). In this "
    "case, since the column names are not written: it is up to the user to remember the meaning of each column\r\n"
    "\r\n"
    "'Labels mode' parameter: the column number of the generated file must uniquely identify a marker (label), "
    "otherwise reading back the file will be impossible. However, the labels available in the input dataset might "
    "change during time (e.g., missing markers when capturing, new markers available, etc), thus, the problem arises "
    "to decide which labels (and hence which columns) will be written to file. The user can select among six "
    "possible solutions, through the 'Labels mode' parameter:\r\n"
    " Custom: the user can specify the number of labels and, for each label, its value. Note that the set of "
    "user-specified labels is furtherly processed by the block to get rid of empty or duplicate labels";

// The bit layout of the packed SMPTE integer (the dash is an en dash).
constexpr const char* kSmpteLayout =
    "SMPTE time code little endian format:\r\n"
    " Bit 0 \u2013 4: Hours\r\n"
    " Bit 5 \u2013 10: Minutes\r\n"
    " Bit 11 \u2013 16: Seconds\r\n"
    " Bit 17 \u2013 21: Frame\r\n"
    " Bit 22 \u2013 30: Sub frame\r\n"
    " Bit 31: Valid bit\r\n";

constexpr const char* kLtcDetails =
    "The block is based on an open-source library for linear timecode (LTC SMPTE), with minor changes for Win32.";

struct ClassRecord {
    const char* id;
    const char* name;
    const char* description;
    const char* details;  // null: none
    const char* notes;    // null: none
    const char* library;
    std::uint32_t bitmap;
    bool files;  // the file blocks' author and licence
};

// The eleven classes in declaration order.
constexpr ClassRecord kRecords[] = {
    {"QualisysC3DReader", "QualisysC3DReader",
     "Read C3D file format. The file must be a C3D file, the public binary format of "
     "motion-capture data.\nActually the block doesn't read analod data.",
     nullptr, nullptr, "Varlo.C3D.Input", 8202, true},
    {"Qualisys6DTSVReader", "Qualisys6DTSVReader", kTsvDescription, nullptr, nullptr, "Varlo.TSV.Input", 8199, true},
    {"qualisys_rtprotocol_decoder", "QualisysRTProtocolDecoder",
     "Decodes the Raw Data received from the Qualisys QTM software via the OSC RealTime protocol.",
     "The OSC Realtime protocol of QTM can also be decoded by using \"standard\" Qevra OSC blocks. However, "
     "receiving data about all the markers is not strainghforward, as the number unidentified QTM trajectories is "
     "time-varying. This block gets all such data as once, building labelled-sets as output",
     kFunding, "Varlo", 109, false},
    {"qualisys_smpte_decoder", "QualisysSmpteDecoder",
     "Decodes an SMPTE timecode from an integer number. The SMPTE is assumed to be encoded with the same format "
     "used in the Qualisys RT protocol (see details).",
     kSmpteLayout, kFunding, "Varlo;TimeAndDate.Processing", 106, false},
    {"qualisys_smpte_encoder", "QualisysSmpteEncoder",
     "Encodes an SMPTE timecode to an integer number, to make it suitable, for instance, to be sent via OSC. The "
     "encoding protocol is the one used by the Qualisys RT communication protocol (see details).",
     kSmpteLayout, kFunding, "Varlo;TimeAndDate.Processing", 107, false},
    {"QualisysTSVReader", "QualisysTSVReader", kTsvDescription, nullptr, nullptr, "Varlo.TSV.Input", 8199, true},
    {"QualisysTSVWriter", "QualisysTSVWriter",
     "Writes to file a geometric labelled set of 3d points. Points coordinates are written as tab-separated "
     "values, using the same format of the Qualisys software.",
     nullptr, kTsvWriterNotes, "Varlo.TSV.Output", 8201, true},
    {"smpte_decoder", "SmpteDecoder", "Decodes an SMPTE timecode from the audio signal.", kLtcDetails, kFunding,
     "Varlo;Audio.Converter", 102, false},
    {"smpte_encoder", "SmpteEncoder", "Encodes an SMPTE timecode to an audio signal.", kLtcDetails, kFunding,
     "Varlo;Audio.Converter", 105, false},
    {"timecode_generator", "TimeCodeGenerator",
     "Generatae a timecode starting locked to the input audio clock signal.", nullptr, kFunding,
     "Varlo;TimeAndDate.Generator", 108, false},
    {"wave_file_writer", "WaveFileWriter", "Write the input time series as a wav file.", nullptr, kFunding,
     "Varlo;TimeSeries.Output", 101, false},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(varlo::Icons()); }

// The blocks of the module, by the class id of their records.
const std::vector<BoundBlock>& Blocks()
{
    static const std::vector<BoundBlock> blocks = {
        {"QualisysC3DReader", &CreateClassInstance<CQualisysC3DReader>},
        {"Qualisys6DTSVReader", &CreateClassInstance<CQualisys6DTSVReader>},
        {"QualisysTSVReader", &CreateClassInstance<CQualisysTSVReader>},
        {"QualisysTSVWriter", &CreateClassInstance<CQualisysTSVWriter>},
        {"qualisys_rtprotocol_decoder", &CreateClassInstance<CQualisysRTProtocolDecoder>},
        {"qualisys_smpte_decoder", &CreateClassInstance<CQualisysSMPTEDecoder>},
        {"qualisys_smpte_encoder", &CreateClassInstance<CQualisysSMPTEEncoder>},
        {"smpte_decoder", &CreateClassInstance<CSMPTEDecoder>},
        {"smpte_encoder", &CreateClassInstance<CSMPTEEncoder>},
        {"timecode_generator", &CreateClassInstance<CTimeCodeGenerator>},
        {"wave_file_writer", &CreateClassInstance<CWaveFileWriter>},
    };
    return blocks;
}

block_class_registrant MakeRegistrant(const ClassRecord& record, BlockFactory factory)
{
    block_class_registrant registrant(record.id);
    auto& english = registrant.add_language(kEnglish).name(record.name).description(record.description);
    if (record.details)
        english.details(record.details);
    if (record.notes)
        english.notes(record.notes);
    english.library(record.library).bitmap(record.bitmap);
    registrant.authors().add(record.files ? kFilesAuthor : kAuthor);
    registrant.licences().add(record.files ? kFilesLicence : kLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(factory));
}

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Varlo")
        .description("The Varlo library collects software modules and patches designed for the requirements of "
                     "the Varlo project.")
        .notes("The Varlo library was developed with the support of the Sorvel Lab research fund for music, "
               "movement and interactive media.")
        .bitmap(varlo::kCatalogBitmap)
        .registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Ilaria Fenzo")
        .description("<a href=\"mailto:ilaria.fenzo@sorvel-lab.example\">ilaria.fenzo@sorvel-lab.example</a>")
        .registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel Lab").description("Sorvel Lab")
        .details("Sorvel Lab\nVia dei Tessitori 14\n16128 Castelvario\nItaly")
        .registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("Varlo licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();

const BoundBlockRegistrants g_blocks(std::span<const ClassRecord>(kRecords), Blocks(), &MakeRegistrant);

}  // namespace
