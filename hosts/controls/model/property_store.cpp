#include "hosts/controls/model/property_store.h"

#include "common/files/xml_settings.h"

namespace {

CTQString& StoreKey()
{
    static CTQString key(tqc::kDefaultPropertyStoreKey);
    return key;
}

}  // namespace

namespace tqc {

CTQString GetPropertyStoreKey() { return StoreKey(); }

void SetPropertyStoreKey(const char* key)
{
    StoreKey() = key == nullptr || *key == '\0' ? kDefaultPropertyStoreKey : key;
}

void OpenPropertyStore(CTQXmlSettings& store, const char* fileName, bool discard)
{
    store.SetScrambleKey(StoreKey());
    store.Open(fileName, discard);
}

}  // namespace tqc
