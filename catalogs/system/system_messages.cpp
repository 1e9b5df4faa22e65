#include "catalogs/system/system_messages.h"

#include "common/text/string_table.h"

namespace Qev::system {

namespace {

constexpr std::uint16_t kEnglish = 1033;
constexpr std::uint16_t kItalian = 1040;

const tqc::StringTableEntry kMessages[] = {
    {IDS_NULL_CREATION_CONTEXT, kEnglish, "Null pointer to creation context.\n"},
    {IDS_NULL_CREATION_CONTEXT, kItalian, "Puntatore nullo al contesto di creazione.\n"},
    {IDS_NULL_KERNEL_SERVICES, kEnglish, "Null pointer to kernel services.\n"},
    {IDS_NULL_KERNEL_SERVICES, kItalian, "Puntatore nullo ai servizi del kernel.\n"},
    {IDS_MIXER_CAPABILITIES_FAILED, kEnglish,
     "Failed to get the capabilities of mixer device %u. The system returned the error code 0x%X.\n"},
    {IDS_MIXER_CAPABILITIES_FAILED, kItalian,
     "Impossibile leggere le caratteristiche del mixer %u. Il sistema ha restituito il codice di errore 0x%X.\n"},
    {IDS_EXPRESSION, kEnglish, "Expression"},
    {IDS_EXPRESSION, kItalian, "Espressione"},
    {IDS_EXPRESSION_DESCRIPTION, kEnglish, "The arithmetic expression to be evaluated"},
    {IDS_EXPRESSION_DESCRIPTION, kItalian, "La espressione aritmetica cha va calcolata"},
    {IDS_NUM_INPUTS, kEnglish, "Number of inputs"},
    {IDS_NUM_INPUTS, kItalian, "Numero di ingressi"},
    {IDS_NUM_INPUTS_DESCRIPTION, kEnglish,
     "Specifies the number of inputs of this block.The number of inputs is the same of the variables of arithmetic "
     "expression."},
    {IDS_NUM_INPUTS_DESCRIPTION, kItalian, "Specifica il numero di ingressi del blocco"},
    {IDS_EVALUATOR_OUTPUT, kEnglish, "Output"},
    {IDS_EVALUATOR_OUTPUT, kItalian, "Risultato"},
    {IDS_EVALUATOR_OUTPUT_DESCRIPTION, kEnglish, "Block output. It contains the result of the specified operation."},
    {IDS_EVALUATOR_OUTPUT_DESCRIPTION, kItalian, "Il risultato dell'operazione specificata."},
    {IDS_INPUT_COUNT_MISMATCH, kEnglish,
     "The number of inputs of the signature does not match the value specified by the parameter of the block.\n"},
    {IDS_OPERAND_INPUT_DESCRIPTION, kEnglish, "This input represent the %dth operand involved in the operation."},
    {IDS_OPERAND_INPUT_DESCRIPTION, kItalian, "Questo ingresso rappresenta l'operando %d-esimo dell'operazione."},
    {IDS_OPERAND_INPUT, kEnglish, "Input %d"},
    {IDS_OPERAND_INPUT, kItalian, "Ingresso %d"},
};

}  // namespace

const char* LookUpSystemMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::system
