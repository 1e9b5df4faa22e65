#include "kernel/blocks/stored_datatype.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/blocks/kernel_block.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
constexpr std::size_t kFieldCount = 4;

}  // namespace

char* CStoreDatatypePrivateData::SerializeAsText()
{
    if (!m_stored)
        return strdup("");
    IKernelServices* services = GetKernelServices();
    const IObjectClass* datatypeClass = m_stored->GetClass();
    const std::string fields[kFieldCount] = {
        datatypeClass ? datatypeClass->GetID() : "",
        CatalogIDOf(services, datatypeClass),
        SerializeToString(m_stored->GetInitInfo(), true),
        SerializeToString(m_stored.get(), false),
    };
    return strdup(tqc::JoinEscaped(fields, kFieldCount, kSeparator, kEscape).c_str());
}

bool CStoreDatatypePrivateData::UnserializeFromText(const char* text)
{
    const std::vector<std::string> fields = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
    if (fields.size() != kFieldCount)
        return false;
    m_stored.reset();
    const std::string& classID = fields[0];
    const std::string& catalogID = fields[1];
    try {
        IKernelServices* services = GetKernelServices();
        // A class that no catalog provides is an error of the text, not a crash.
        counted<IDatatype> datatype(services->CreateDatatype(catalogID.c_str(), classID.c_str()));
        if (!datatype)
            return false;
        counted<IDatatypeInitInfo> initInfo;
        if (!fields[2].empty()) {
            initInfo.reset(services->CreateDatatypeInitInfo(catalogID.c_str(), classID.c_str()));
            if (!initInfo || !initInfo->UnserializeFromText(fields[2].c_str()))
                return false;
        }
        datatype->Init(initInfo.get());
        m_stored = datatype;
        return datatype->UnserializeFromText(fields[3].c_str());
    } catch (const IException&) {
        return false;
    }
}

void CStoreDatatypePrivateData::Store(IDatatype* datatype)
{
    m_stored.reset(datatype ? CloneOf(GetKernelServices(), datatype) : nullptr);
}

}  // namespace Qev
