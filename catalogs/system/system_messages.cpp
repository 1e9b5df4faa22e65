#include "catalogs/system/system_messages.h"

#include "common/text/string_table.h"

namespace Qev::system {

namespace {

constexpr std::uint16_t kEnglish = 1033;
constexpr std::uint16_t kItalian = 1040;

constexpr const char* kSerialDeviceDescription =
    "Specifies the name of the serial device to use. If none is given, the default will be used. Use the Qevra "
    "control panel to map the given device name to a physical COM port";

constexpr const char* kMidiDeviceDescription =
    "Specifies the name of the midi device to use. If none is given, the default will be used. Use the Qevra "
    "control panel to map the given device name to a physical Midi port";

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
    {IDS_MOUSE_X_DESCRIPTION, kEnglish, "X"},
    {IDS_MOUSE_X, kEnglish, "X"},
    {IDS_MOUSE_Y_DESCRIPTION, kEnglish, "Y"},
    {IDS_MOUSE_Y, kEnglish, "Y"},
    {IDS_MOUSE_SYNC_DESCRIPTION, kEnglish, "Clock"},
    {IDS_MOUSE_SYNC, kEnglish, "Clock"},
    {IDS_MOUSE_TYPE_DESCRIPTION, kEnglish, "Type Output"},
    {IDS_MOUSE_TYPE, kEnglish, "Type Output"},
    {IDS_MOUSE_COORDINATES, kEnglish, "Coordinates"},
    {IDS_MOUSE_POINT, kEnglish, "Point"},
    {IDS_MOUSE_POINT_NAME, kEnglish, "Point"},
    {IDS_MOUSE_POINT_DESCRIPTION, kEnglish, "Point"},
    {IDS_SERIAL_OPEN_FAILED, kEnglish, "Error while opening serial port %s using mode \"%s\".\n"},
    {IDS_SERIAL_OPEN_FAILED, kItalian, "Errore durante l'apertura della porta seriale %s usando la modalita' \"%s\".\n"},
    {IDS_SERIAL_READ_FAILED, kEnglish, "Serial port %s stopped receiving: %s.\n"},
    {IDS_SERIAL_READ_FAILED, kItalian, "La porta seriale %s ha smesso di ricevere: %s.\n"},
    {IDS_MIDI_INPUT_OUTPUT_NAME, kEnglish, "Output"},
    {IDS_MIDI_INPUT_OUTPUT_DESCRIPTION, kEnglish,
     "The output of the block is the midi message received through the midi port."},
    {IDS_MIDI_INPUT_DEVICE_NAME, kEnglish, "Midi device name"},
    {IDS_MIDI_INPUT_DEVICE_DESCRIPTION, kEnglish, kMidiDeviceDescription},
    {IDS_MIDI_INPUT_MODE_NAME, kEnglish, "Midi Buffer"},
    {IDS_MIDI_INPUT_MODE_DESCRIPTION, kEnglish, "Specifies the desired working mode"},
    {IDS_MIDI_OUTPUT_INPUT_NAME, kEnglish, "Input"},
    {IDS_MIDI_OUTPUT_INPUT_DESCRIPTION, kEnglish,
     "The inputof the block is the midi message sended through the midi port."},
    {IDS_MIDI_OUTPUT_DEVICE_NAME, kEnglish, "Midi device name"},
    {IDS_MIDI_OUTPUT_DEVICE_DESCRIPTION, kEnglish, kMidiDeviceDescription},
    {IDS_MIDI_OUTPUT_MODE_NAME, kEnglish, "Midi Buffer"},
    {IDS_MIDI_OUTPUT_MODE_DESCRIPTION, kEnglish, "Specifies the desired working mode"},
    {IDS_MIDI_IN_OPEN_FAILED, kEnglish, "Error while opening Midi In port %s: %s.\n"},
    {IDS_MIDI_IN_OPEN_FAILED, kItalian, "Errore durante l'apertura della porta Midi In %s: %s.\n"},
    {IDS_MIDI_OUT_OPEN_FAILED, kEnglish, "Error while opening Midi Out port %s: %s.\n"},
    {IDS_MIDI_OUT_OPEN_FAILED, kItalian, "Errore durante l'apertura della porta Midi Out %s: %s.\n"},
    {IDS_SERIAL_INPUT_DEVICE_NAME, kEnglish, "Serial device name"},
    {IDS_SERIAL_INPUT_DEVICE_NAME, kItalian, "Nome dispositivo seriale"},
    {IDS_SERIAL_INPUT_DEVICE_DESCRIPTION, kEnglish, kSerialDeviceDescription},
    {IDS_SERIAL_INPUT_DEVICE_DESCRIPTION, kItalian,
     "Specifica il nome del dispositivo seriale. Usare il Pannello di Controllo di Qevra per associare il nome ad "
     "una specifica porta COM"},
    {IDS_SERIAL_INPUT_MODE_NAME, kEnglish, "Device mode"},
    {IDS_SERIAL_INPUT_MODE_NAME, kItalian, "Modo di funzionameto"},
    {IDS_SERIAL_INPUT_MODE_DESCRIPTION, kEnglish, "Specifies the desired working mode, e.g., 9600, N, 8, 1"},
    {IDS_SERIAL_INPUT_MODE_DESCRIPTION, kItalian,
     "Specifica il modo di funzionamento desiderato, ad esempio: 9600, N, 8, 1"},
    {IDS_SERIAL_INPUT_OUTPUT_NAME, kEnglish, "Output"},
    {IDS_SERIAL_INPUT_OUTPUT_NAME, kItalian, "Uscita"},
    {IDS_SERIAL_INPUT_OUTPUT_DESCRIPTION, kEnglish,
     "The output of the block is the byte received through the serial port."},
    {IDS_SERIAL_INPUT_OUTPUT_DESCRIPTION, kItalian,
     "L'uscita del blocco e' il carattere ricevuto tramite la porta seriale."},
    {IDS_SERIAL_OUTPUT_INPUT_NAME, kEnglish, "Input"},
    {IDS_SERIAL_OUTPUT_INPUT_NAME, kItalian, "Ingresso"},
    {IDS_SERIAL_OUTPUT_INPUT_DESCRIPTION, kEnglish,
     "The input of the block is the byte to be sent through the serial port."},
    {IDS_SERIAL_OUTPUT_INPUT_DESCRIPTION, kItalian,
     "L'ingresso del blocco e' il byte da inviare in uscita attraverso la porta seriale"},
    {IDS_SERIAL_OUTPUT_DEVICE_NAME, kEnglish, "Serial device name"},
    {IDS_SERIAL_OUTPUT_DEVICE_NAME, kItalian, "Nome del dispositivo seriale"},
    {IDS_SERIAL_OUTPUT_DEVICE_DESCRIPTION, kEnglish, kSerialDeviceDescription},
    {IDS_SERIAL_OUTPUT_DEVICE_DESCRIPTION, kItalian,
     "Definisce il nome del dispositivo seriale da utilizzare. Se non specificato, viene usata la porta seriale "
     "predefinita. Usare il Pannello di Controllo di Qevra per specificare la porta predefinita o per associare un "
     "nome ad una data porta fisica"},
    {IDS_SERIAL_OUTPUT_MODE_NAME, kEnglish, "Device mode"},
    {IDS_SERIAL_OUTPUT_MODE_NAME, kItalian, "modo del dispositivo"},
    {IDS_SERIAL_OUTPUT_MODE_DESCRIPTION, kEnglish, "Specifies the desired working mode, e.g., 9600, N, 8, 1"},
    {IDS_SERIAL_OUTPUT_MODE_DESCRIPTION, kItalian, "Specifica il modo in cui usare il dispositivo, es.: 9600, N, 8, 1"},
    {IDS_NET_SENDER_INPUT, kEnglish, "Data"},
    {IDS_NET_SENDER_INPUT, kItalian, "Dato in ingresso"},
    {IDS_NET_SENDER_INPUT_DESCRIPTION, kEnglish, "The value sent to every receiver whose filter matches"},
    {IDS_NET_SENDER_INPUT_DESCRIPTION, kItalian, "Il dato inviato a ogni ricevitore il cui filtro corrisponde"},
    {IDS_NET_SENDER_PORT, kEnglish, "TCP Port"},
    {IDS_NET_SENDER_PORT, kItalian, "Porta TCP"},
    {IDS_NET_SENDER_PORT_DESCRIPTION, kEnglish, "The TCP port on which the receivers connect"},
    {IDS_NET_SENDER_PORT_DESCRIPTION, kItalian, "La porta TCP sulla quale si connettono i ricevitori"},
    {IDS_NET_SENDER_FILTER, kEnglish, "Filter"},
    {IDS_NET_SENDER_FILTER, kItalian, "Filtro"},
    {IDS_NET_SENDER_FILTER_DESCRIPTION, kEnglish,
     "Only receivers with the same filter get the data; an empty filter on either side accepts every receiver"},
    {IDS_NET_SENDER_FILTER_DESCRIPTION, kItalian,
     "Solo i ricevitori con lo stesso filtro ricevono i dati; un filtro vuoto da una delle due parti li accetta "
     "tutti"},
    {IDS_NET_RECEIVER_OUTPUT, kEnglish, "Datatype"},
    {IDS_NET_RECEIVER_OUTPUT, kItalian, "Dato in uscita"},
    {IDS_NET_RECEIVER_OUTPUT_DESCRIPTION, kEnglish, "Generic Datatype"},
    {IDS_NET_RECEIVER_OUTPUT_DESCRIPTION, kItalian, "Generic Datatype"},
    {IDS_NET_RECEIVER_HOST, kEnglish, "Host"},
    {IDS_NET_RECEIVER_HOST, kItalian, "Indirizzo di rete"},
    {IDS_NET_RECEIVER_HOST_DESCRIPTION, kEnglish, "Host Address"},
    {IDS_NET_RECEIVER_HOST_DESCRIPTION, kItalian, "Indirizzo di rete del computer dal quale si riceveranno i dati"},
    {IDS_NET_RECEIVER_PORT, kEnglish, "TCP Port"},
    {IDS_NET_RECEIVER_PORT, kItalian, "Porta TCP"},
    {IDS_NET_RECEIVER_PORT_DESCRIPTION, kEnglish, "TCP Port "},
    {IDS_NET_RECEIVER_PORT_DESCRIPTION, kItalian, "Porta TCP"},
    {IDS_NET_RECEIVER_FILTER, kEnglish, "Filter "},
    {IDS_NET_RECEIVER_FILTER, kItalian, "Filtro"},
    {IDS_NET_RECEIVER_FILTER_DESCRIPTION, kEnglish, "Filter "},
    {IDS_NET_RECEIVER_FILTER_DESCRIPTION, kItalian, "Filtro"},
    {IDS_NET_SENDER_WINDOW, kEnglish, "Socket Window"},
    {IDS_NET_SENDER_WINDOW, kItalian, "Socket Window"},
    {IDS_NET_RECEIVER_WINDOW, kEnglish, "Socket Window"},
    {IDS_NET_RECEIVER_WINDOW, kItalian, "Socket Window"},
    {IDS_NET_RECEIVER_WINDOW_DESCRIPTION, kEnglish, "Show Socket Window"},
    {IDS_NET_RECEIVER_WINDOW_DESCRIPTION, kItalian, "Show Socket Window"},
    {IDS_NET_SENDER_WINDOW_DESCRIPTION, kEnglish, "Show Socket Window"},
    {IDS_NET_SENDER_WINDOW_DESCRIPTION, kItalian, "Show Socket Window"},
    {IDS_WAVE_INPUT_OUTPUT_DESCRIPTION, kEnglish, "Audio stream captured from the specified device\n"},
    {IDS_WAVE_INPUT_OUTPUT_DESCRIPTION, kItalian, "Flusso audio acquisito dal dispositivo specificato\n"},
    {IDS_WAVE_INPUT_OUTPUT_NAME, kEnglish, "Audio stream"},
    {IDS_WAVE_INPUT_OUTPUT_NAME, kItalian, "Flusso audio"},
    {IDS_WAVE_INPUT_STOPPED, kEnglish, "The audio input device %s stopped capturing: %s.\n"},
    {IDS_WAVE_INPUT_STOPPED, kItalian, "Il dispositivo audio di ingresso %s ha smesso di acquisire: %s.\n"},
    {IDS_WAVE_OUTPUT_STOPPED, kEnglish, "The audio output device %s stopped playing: %s.\n"},
    {IDS_WAVE_OUTPUT_STOPPED, kItalian, "Il dispositivo audio di uscita %s ha smesso di riprodurre: %s.\n"},
};

}  // namespace

const char* LookUpSystemMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::system
