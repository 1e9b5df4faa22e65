// A catalog module that declares its classes through explicit class infos in
// English and Italian.
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/test_fixtures/fixture_objects.h"

namespace {

const Qev::CLASS_ID_PAIR kInterfaces[] = {{"kernel", "arith_op"}, {"kernel", "arith_op"}};
const Qev::CLASS_ID_PAIR_ARRAY kInterfaceArray = {kInterfaces, 2};

Qev::CDllSignatureImpl g_catalogEnglish("explicit", "Explicit", "Explicit catalog", 101, 1033);
Qev::CDllSignatureImpl g_catalogItalian("explicit", "Esplicito", "Catalogo esplicito", 101, 1040);

Qev::CBlockClassInfoImpl g_gainEnglish("gain", "Gain", "Multiplies", "Math", nullptr, "tenquil", "dedo_rerover",
                                       &fixture::Create<fixture::CountedBlock>, 5, 1033);
Qev::CBlockClassInfoImpl g_gainItalian("gain", "Guadagno", "Moltiplica", "Matematica", nullptr, "tenquil",
                                       "dedo_rerover", &fixture::Create<fixture::CountedBlock>, 5, 1040);
Qev::CDatatypeClassInfoImpl g_plain("plain", "Plain", "No init info", nullptr, "tenquil", "dedo_rerover",
                                    &fixture::Create<fixture::CountedInitInfo>, nullptr, &kInterfaceArray, 0, 1033);
Qev::CDeviceEnumeratorInfoImpl g_enumerator("wave_input_device", true, nullptr);

}  // namespace
