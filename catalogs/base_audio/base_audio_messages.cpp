#include "catalogs/base_audio/base_audio_messages.h"

#include "common/text/string_table.h"

namespace Qev::base_audio {

namespace {

constexpr std::uint16_t kEnglish = 1033;
constexpr std::uint16_t kItalian = 1040;

const tqc::StringTableEntry kMessages[] = {
    {IDS_MIXING_MATRIX, kEnglish, "Mixing channles matrix"},
    {IDS_MIXING_MATRIX, kItalian, "Matrice di miscelazione canali"},
    {IDS_MIXING_MATRIX_DESCRIPTION, kEnglish, "Mixing channles matrix"},
    {IDS_MIXING_MATRIX_DESCRIPTION, kItalian, "Matrice di miscelazione dei canali"},
    {IDS_MIXING_NO_COLUMN, kEnglish, "Mixing without column is not supported.\n"},
    {IDS_MIXING_NO_COLUMN, kItalian, "La matrice di miscelazione non puo' avere 0 colonne.\n"},
    {IDS_MIXING_INPUT, kEnglish, "Audio Buffer"},
    {IDS_MIXING_INPUT, kItalian, "Buffer Audio"},
    {IDS_MIXING_OUTPUT, kEnglish, "Output audio buffer"},
    {IDS_MIXING_OUTPUT, kItalian, "Buffer audio d'uscita"},
    {IDS_MIXING_OUTPUT_DESCRIPTION, kEnglish, "Output audio buffer"},
    {IDS_MIXING_OUTPUT_DESCRIPTION, kItalian,
     "Buffer audio d'uscita con i canali che contengono i buffer (mono) in ingresso miscelati"},
};

}  // namespace

const char* LookUpBaseAudioMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::base_audio
