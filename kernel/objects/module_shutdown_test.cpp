#include "kernel/objects/module_shutdown.h"

#include <gtest/gtest.h>

#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace module_shutdown_test {

using Qev::testing::ObjectModelServices;
using Qev::testing::RecordingLogger;
using line = RecordingLogger::line;

int g_anchor = 0;

TEST(ModuleShutdown, TerminatesOnceAndLetsTheModuleRecordAgain)
{
    Qev::HINSTANCE first = &g_anchor;
    Qev::HINSTANCE second = &g_anchor + 1;
    // Another case run before it in the same process may have recorded the
    // module (the cases that need it record it when nobody has).
    if (Qev::GetModuleInstance())
        Qev::TerminateModule();
    ASSERT_TRUE(Qev::InitModule(first, "shutdown"));
    Qev::registrant_list<Qev::block_class_registrant>::instances = new std::vector<Qev::block_class_registrant*>();
    Qev::GetDllSignatureForLanguage(Qev::LANGUAGE_ENGLISH);
    ASSERT_EQ(Qev::GetDllSignatureCount(), 1);

    Qev::TerminateModule();
    EXPECT_EQ(Qev::GetModuleInstance(), nullptr);
    EXPECT_EQ(Qev::GetModuleMutex(0), nullptr);
    EXPECT_EQ(Qev::registrant_list<Qev::block_class_registrant>::instances, nullptr);
    EXPECT_EQ(Qev::GetDllSignatureCount(), 0);
    EXPECT_TRUE(Qev::IsModuleTerminated());

    // The module may record again; the static clean-up does not repeat the steps.
    ASSERT_TRUE(Qev::InitModule(second, "again"));
    Qev::TerminateModuleOnce();
    EXPECT_EQ(Qev::GetModuleInstance(), second);
    EXPECT_NE(Qev::GetModuleMutex(0), nullptr);

    // A second explicit termination is harmless.
    Qev::TerminateModule();
    Qev::TerminateModule();
    EXPECT_EQ(Qev::GetModuleInstance(), nullptr);
}

// One logging function under test: its level, and a call through the services
// or through a logger pointer.
struct log_family {
    const char* name;
    std::int32_t level;
    std::int32_t (*throughServices)(Qev::IKernelServices*, const std::string&);
    std::int32_t (*throughLogger)(Qev::ILogger*&, const std::string&);
    void (*appendThroughServices)(std::int32_t, Qev::IKernelServices*, const std::string&);
    void (*appendThroughLogger)(std::int32_t, Qev::ILogger*&, const std::string&);
};

#define QEV_LOG_FAMILY(Name, level)                                                                         \
    log_family                                                                                              \
    {                                                                                                       \
        #Name, level, static_cast<std::int32_t (*)(Qev::IKernelServices*, const std::string&)>(&Qev::Name), \
            static_cast<std::int32_t (*)(Qev::ILogger*&, const std::string&)>(&Qev::Name),                  \
            static_cast<void (*)(std::int32_t, Qev::IKernelServices*, const std::string&)>(&Qev::Name),     \
            static_cast<void (*)(std::int32_t, Qev::ILogger*&, const std::string&)>(&Qev::Name)             \
    }

const log_family kFamilies[] = {
    QEV_LOG_FAMILY(LogDebug, 0),     QEV_LOG_FAMILY(LogInfo, 1),     QEV_LOG_FAMILY(LogWarning, 2),
    QEV_LOG_FAMILY(LogErrorText, 3), QEV_LOG_FAMILY(LogCritical, 4),
};

TEST(Logging, EachFamilyWritesAtItsLevelInFourForms)
{
    for (const log_family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        ObjectModelServices services;
        Qev::detail::counted_item<RecordingLogger> held(new RecordingLogger(services.Context(nullptr)));
        RecordingLogger& logger = *held.get();
        services.logger = &logger;
        Qev::ILogger* pointer = &logger;

        const std::int32_t viaServices = family.throughServices(&services, "one");
        const std::int32_t viaLogger = family.throughLogger(pointer, "two");
        family.appendThroughServices(viaServices, &services, "three");
        family.appendThroughLogger(viaLogger, pointer, "four");
        EXPECT_EQ(viaServices, 1);
        EXPECT_EQ(viaLogger, 2);
        const std::vector<line> expected = {{1, family.level, "one"}, {2, family.level, "two"},
                                            {1, family.level, "three"}, {2, family.level, "four"}};
        EXPECT_EQ(logger.lines, expected);
        EXPECT_EQ(logger.AddRef(), 2);  // no reference was kept
        logger.Release();

        // Without a logger nothing is written and the entry id is 0.
        services.logger = nullptr;
        Qev::ILogger* none = nullptr;
        EXPECT_EQ(family.throughServices(&services, "x"), 0);
        EXPECT_EQ(family.throughLogger(none, "x"), 0);
        family.appendThroughServices(1, &services, "x");
        family.appendThroughLogger(1, none, "x");
        Qev::testing::FakeKernelServices plain;
        EXPECT_EQ(family.throughServices(&plain, "x"), 0);
        EXPECT_EQ(logger.lines.size(), 4u);
    }
}

TEST(Logging, RecordGroupsItsTextsUnderOneEntry)
{
    ObjectModelServices services;
    Qev::detail::counted_item<RecordingLogger> held(new RecordingLogger(services.Context(nullptr)));
    RecordingLogger& logger = *held.get();
    services.logger = &logger;
    logger.Log(0, "earlier");
    {
        Qev::log_record record(&services);
        record.info("opened");
        record.error("failed");
        EXPECT_EQ(record.entry_id(), 2);
        EXPECT_EQ(logger.AddRef(), 3);  // the holder, the record and this call
        logger.Release();
    }
    const std::vector<line> expected = {{1, 0, "earlier"}, {2, 1, "opened"}, {2, 3, "failed"}};
    EXPECT_EQ(logger.lines, expected);

    services.logger = nullptr;
    Qev::log_record silent(&services);
    silent.info("nothing");
    EXPECT_EQ(silent.entry_id(), 0);
    EXPECT_EQ(logger.lines.size(), 3u);
}

TEST(Logging, KernelFlagsAndBlockLabels)
{
    ObjectModelServices services;
    EXPECT_FALSE(Qev::IsLogGraphvizEnabled(nullptr));
    EXPECT_FALSE(Qev::IsLogGraphvizEnabled(&services));
    services.SetPropertyBool("kernel", "log_graphviz", true);
    services.SetPropertyBool("kernel", "log_profiling_info", false);
    EXPECT_TRUE(Qev::IsLogGraphvizEnabled(&services));
    EXPECT_FALSE(Qev::IsLogProfilingInfoEnabled(&services));

    Qev::CObjectImpl<Qev::IBlock> labelled(services.Context(nullptr));
    Qev::CObjectImpl<Qev::IBlock> unlabelled(services.Context(nullptr));
    labelled.AddRef();  // the test's own reference: the smart pointer below gives its back
    services.labelledBlock = &labelled;
    EXPECT_EQ(Qev::GetBlockLabel(&labelled), "Block 1");
    EXPECT_EQ(Qev::GetBlockLabel(&unlabelled), "");
    EXPECT_EQ(Qev::GetBlockLabel(static_cast<Qev::IBlock*>(nullptr)), "");
    Qev::CSmartPtr<Qev::IBlock, Qev::CBlockFactory<>> pointer;
    pointer = static_cast<Qev::IBlock*>(&labelled);
    EXPECT_EQ(Qev::GetBlockLabel(pointer), "Block 1");
}

}  // namespace module_shutdown_test
