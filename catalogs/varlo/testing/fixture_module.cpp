// A catalog module for the Varlo patch tests, catalog "varlo_fixture": a
// block "time_recorder" whose input "input" (a 3D labelled set of double
// points) activates it, and which records the creation time of each new
// value it sees. The test reads the times through the module's export
// VarloFixture_RecordedTimes (the times kept so far, oldest first, at most
// `capacity`; their number) and empties them with VarloFixture_ClearTimes.
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/objects/registrants.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"

namespace {

std::mutex g_timesLock;
std::vector<Qev::TIME> g_times;

class CTimeRecorder final : public Qev::CCatalogBlock {
public:
    explicit CTimeRecorder(const Qev::OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({"input"}); }

protected:
    void InitSignature() override
    {
        RegisterInput(Qev::pin_info("input").name("Input").description("The set whose times are recorded")
                          .type_catalog_id("base").type_class_id("base_geometric_labelled_set_3d_double"));
    }
    bool OnInit() override
    {
        m_input = GetInputSignature("input")->GetDatatype();
        m_last = 0;
        return true;
    }
    bool OnExecute() override
    {
        const Qev::TIME time = m_input->GetCreationTime();
        if (time == m_last)
            return true;
        m_last = time;
        const std::lock_guard lock(g_timesLock);
        g_times.push_back(time);
        return true;
    }

private:
    Qev::IDatatype* m_input = nullptr;
    Qev::TIME m_last = 0;
};

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("varlo_fixture")
    .add_language(1033).name("Varlo fixture").description("Blocks of the Varlo module's patch tests").registrant();

Qev::block_class_registrant g_recorder = Qev::block_class_registrant("time_recorder")
    .add_language(1033).name("TimeRecorder").description("Records the times of its input").library("Fixture")
    .registrant()
    .factory(&Qev::CreateClassInstance<CTimeRecorder>);

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t VarloFixture_RecordedTimes(Qev::TIME* times,
                                                                                          std::int32_t capacity)
{
    const std::lock_guard lock(g_timesLock);
    std::int32_t count = 0;
    for (; count < capacity && count < static_cast<std::int32_t>(g_times.size()); ++count)
        times[count] = g_times[static_cast<std::size_t>(count)];
    return static_cast<std::int32_t>(g_times.size());
}

extern "C" __attribute__((visibility("default"))) void VarloFixture_ClearTimes()
{
    const std::lock_guard lock(g_timesLock);
    g_times.clear();
}
