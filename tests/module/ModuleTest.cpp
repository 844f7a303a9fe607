// The built bundle loaded with dlopen exactly as a Linux host loads it: entry points and their
// counter, the factory and its class records, instance creation, and a processor driven
// through its interfaces with a modulation-wheel message.
#include "host/HostKit.h"
#include "product/BarvoxIds.h"
#include "support/BundleUnderTest.h"
#include "support/RealtimeGuard.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;
using mfk::host::Module;
using vxm::barvox::kControllerUid;
using vxm::barvox::kProcessorUid;

namespace
{

using BoolFunc = bool (*)();
using FactoryFunc = IPluginFactory* (*)();

constexpr Vst::ParamID kWheelThru = 0x20010; // controller 1 on channel 0

class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = Module::load(mfk::test::bundleUnderTest(), &error);
        ASSERT_NE(module, nullptr) << error;
        factory = module->factory();
        ASSERT_NE(factory, nullptr);
    }

    template <class F> F entry(const char* name)
    {
        return reinterpret_cast<F>(module->symbol(name));
    }

    std::unique_ptr<Module> module;
    IPluginFactory* factory = nullptr;
};

struct ExpectedClass
{
    const FUID* cid;
    const char* hostId; // as hosts print and store it
    const char* category;
    const char* name;
    uint32 classFlags;
    const char* subCategories;
};

const ExpectedClass kExpectedClasses[] = {
    {&kProcessorUid, "E4913C5AB827064DA19F73C248E0156B", "Audio Module Class", "vxm Barvox", 1,
     "Fx"},
    {&kControllerUid, "7A0ED1932F64C84B8E35B719F0A6522D", "Component Controller Class",
     "vxm Barvox Controller", 0, ""},
};

} // namespace

TEST_F(BundleTest, exitBelowZeroIsRefusedAndEveryEntryPointAnswers)
{
    const auto initDll = entry<BoolFunc>("InitDll");
    const auto exitDll = entry<BoolFunc>("ExitDll");
    ASSERT_NE(initDll, nullptr);
    ASSERT_NE(exitDll, nullptr);
#if !defined(_WIN32) // Windows hosts call InitDll and ExitDll only
    ASSERT_NE(module->symbol("ModuleExit"), nullptr);
#endif

    // Module::load ran ModuleEntry (InitDll on Windows): the counter is 1.
    EXPECT_TRUE(initDll());  // 2
    EXPECT_TRUE(exitDll());  // 1
    EXPECT_TRUE(exitDll());  // 0
    EXPECT_FALSE(exitDll()); // -1
    EXPECT_TRUE(initDll());  // 0
    EXPECT_TRUE(initDll());  // 1, balanced by the ModuleExit of unloading
}

TEST_F(BundleTest, factoryIsOneObjectThatReleasingNeverDestroys)
{
    const auto getFactory = entry<FactoryFunc>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    EXPECT_EQ(getFactory(), factory);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(factory->release(), 1000u);
    EXPECT_EQ(factory->addRef(), 1000u);
    EXPECT_EQ(getFactory(), factory);
    EXPECT_EQ(factory->countClasses(), 2);
}

TEST_F(BundleTest, factoryAnswersItsOwnInterfacesOnly)
{
    struct Case
    {
        const TUID& iid;
        tresult result;
    };
    const Case cases[] = {
        {FUnknown::iid.toTUID(), kResultOk},
        {IPluginFactory::iid.toTUID(), kResultOk},
        {IPluginFactory2::iid.toTUID(), kResultOk},
        {IPluginFactory3::iid.toTUID(), kNoInterface},
        {Vst::IComponent::iid.toTUID(), kNoInterface},
    };
    for (const Case& c : cases)
    {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->queryInterface(c.iid, &obj), c.result);
        if (c.result == kResultOk)
            EXPECT_EQ(obj, static_cast<void*>(factory));
        else
            EXPECT_EQ(obj, nullptr);
    }
    EXPECT_EQ(factory->queryInterface(FUnknown::iid.toTUID(), nullptr), kInvalidArgument);
}

TEST_F(BundleTest, factoryInfoNamesTheVendorInUnicode)
{
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "vxm");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(BundleTest, classRecordsMatchTheProductClasses)
{
    FUnknownPtr<IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    for (int32 i = 0; i < 2; ++i)
    {
        const ExpectedClass& want = kExpectedClasses[i];
        SCOPED_TRACE(want.name);

        PClassInfo2 info2;
        std::memset(static_cast<void*>(&info2), 0x5A, sizeof info2);
        ASSERT_EQ(factory2->getClassInfo2(i, &info2), kResultOk);
        EXPECT_EQ(FUID::fromTUID(info2.cid), *want.cid);
        char hostId[33] = {};
        FUID::fromTUID(info2.cid).toString(hostId);
        EXPECT_STREQ(hostId, want.hostId);
        EXPECT_EQ(info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(info2.category, want.category);
        EXPECT_STREQ(info2.name, want.name);
        EXPECT_EQ(info2.classFlags, want.classFlags);
        EXPECT_STREQ(info2.subCategories, want.subCategories);
        EXPECT_STREQ(info2.vendor, "");
        EXPECT_STREQ(info2.version, "0.9.0");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.8.1");

        PClassInfo info;
        std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
        ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
        EXPECT_EQ(FUID::fromTUID(info.cid), *want.cid);
        EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(info.category, want.category);
        EXPECT_STREQ(info.name, want.name);
        // The record is zero-filled behind the strings.
        EXPECT_EQ(info.name[PClassInfo::kNameSize - 1], 0);
        EXPECT_EQ(info.category[PClassInfo::kCategorySize - 1], 0);
    }
}

TEST_F(BundleTest, classInfoOutsideTheTableOrWithoutRecordIsRefused)
{
    FUnknownPtr<IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    for (int32 index : {2, -1, 1000})
    {
        PClassInfo info;
        PClassInfo2 info2;
        EXPECT_EQ(factory->getClassInfo(index, &info), kInvalidArgument) << index;
        EXPECT_EQ(factory2->getClassInfo2(index, &info2), kInvalidArgument) << index;
    }
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory2->getClassInfo2(0, nullptr), kInvalidArgument);
}

TEST_F(BundleTest, createInstanceHandsOutOnlyWhatAClassSupports)
{
    const FUID unknownCid(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
    struct Case
    {
        const char* what;
        const FUID& cid;
        const FUID& iid;
        tresult result;
    };
    const Case cases[] = {
        {"processor as component", kProcessorUid, Vst::IComponent::iid, kResultOk},
        {"processor as audio processor", kProcessorUid, Vst::IAudioProcessor::iid, kResultOk},
        {"processor as controller", kProcessorUid, Vst::IEditController::iid, kNoInterface},
        {"controller as controller", kControllerUid, Vst::IEditController::iid, kResultOk},
        {"controller as audio processor", kControllerUid, Vst::IAudioProcessor::iid, kNoInterface},
        {"unknown class", unknownCid, FUnknown::iid, kNoInterface},
    };
    for (const Case& c : cases)
    {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(c.cid.toTUID(), c.iid.toTUID(), &obj), c.result)
            << c.what;
        if (c.result != kResultOk)
        {
            EXPECT_EQ(obj, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(obj, nullptr) << c.what;
        // The one reference belongs to the caller.
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u) << c.what;
    }
    EXPECT_EQ(
        factory->createInstance(kProcessorUid.toTUID(), Vst::IComponent::iid.toTUID(), nullptr),
        kInvalidArgument);
}

namespace
{

// A processor created, initialized and activated through the factory, as a host sets it up.
class BundleProcessorTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        if (HasFatalFailure())
            return;
        component = module->create<Vst::IComponent>(kProcessorUid);
        ASSERT_TRUE(component);
        ASSERT_EQ(component->initialize(&host), kResultOk);
        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        ASSERT_TRUE(processor);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);
    }

    void TearDown() override
    {
        if (processor)
            processor->setProcessing(false);
        if (component)
        {
            EXPECT_EQ(component->setActive(false), kResultOk);
            EXPECT_EQ(component->terminate(), kResultOk);
        }
        processor = nullptr;
        component = nullptr; // the last reference: the processor is destroyed here
    }

    // One block with a wheel message at the given offset; the controllers sent back as
    // (controller, value) pairs, after checking they are legacy CC events on channel 0 at
    // the wheel's offset.
    std::vector<std::pair<int, int>> wheel(int value, int32 offset = 5)
    {
        block.inParams.clear();
        block.inEvents.clear();
        block.inParams.add(kWheelThru, offset, value / 127.0);
        Vst::ProcessData& data = block.prepare(64);
        EXPECT_EQ(processor->process(data), kResultOk);
        std::vector<std::pair<int, int>> sent;
        for (const Vst::Event& e : block.outEvents.events())
        {
            EXPECT_EQ(e.type, Vst::Event::kLegacyMIDICCOutEvent);
            EXPECT_EQ(e.midiCCOut.channel, 0);
            EXPECT_EQ(e.sampleOffset, offset);
            sent.emplace_back(e.midiCCOut.controlNumber, e.midiCCOut.value);
        }
        return sent;
    }

    Vst::HostApplication host; // counts no references: kept by value
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    mfk::host::ProcessBlock block{64};
};

using Sent = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(BundleProcessorTest, reportsTheControllerClassAndTheBuses)
{
    TUID controllerCid = {};
    ASSERT_EQ(component->getControllerClassId(controllerCid), kResultOk);
    EXPECT_EQ(FUID::fromTUID(controllerCid), kControllerUid);
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(component->getBusCount(Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ(component->getBusCount(Vst::kEvent, Vst::kOutput), 1);
}

TEST_F(BundleProcessorTest, wheelAtZeroOnAFreshInstanceSendsManualA)
{
    const Sent manualA = {{22, 127}, {23, 127}, {24, 127}, {25, 0}, {26, 0},
                          {27, 0},   {28, 0},   {29, 0},   {30, 0}};
    EXPECT_EQ(wheel(0), manualA);
    // Nothing changed since: nothing is sent again.
    EXPECT_EQ(wheel(0), Sent{});
    // Fully towards manual B (all drawbars out by default): only the drawbars that move.
    const Sent towardsB = {{25, 127}, {26, 127}, {27, 127}, {28, 127}, {29, 127}, {30, 127}};
    EXPECT_EQ(wheel(127, 17), towardsB);

    // Reactivating forgets what was sent.
    ASSERT_EQ(component->setActive(false), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    EXPECT_EQ(wheel(0), manualA);
}

TEST_F(BundleProcessorTest, audioPassesThroughWithoutAllocatingOrLocking)
{
    for (int i = 0; i < 64; ++i)
    {
        block.in(0)[i] = static_cast<float>(i) / 64.f;
        block.in(1)[i] = -static_cast<float>(i) / 64.f;
    }
    block.inParams.add(kWheelThru, 3, 0.0);
    block.inEvents.noteOn(4, 0, 60, 0.8f);
    Vst::ProcessData& data = block.prepare(64);
    {
        // The guard sees heap use inside the bundle, so a clean count below means something.
        mfk::test::RealtimeScope scope;
        EXPECT_TRUE(module->create<Vst::IComponent>(kProcessorUid));
        EXPECT_GT(scope.counts().allocations, 0u);
    }
    tresult result = kResultFalse;
    {
        mfk::test::RealtimeScope scope;
        result = processor->process(data);
        EXPECT_TRUE(scope.counts().clean());
    }
    ASSERT_EQ(result, kResultOk);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(block.out(0)[i], block.in(0)[i]) << i;
        EXPECT_EQ(block.out(1)[i], block.in(1)[i]) << i;
    }
    // The note passes on, after the nine drawbar controllers of the wheel at offset 3.
    ASSERT_EQ(block.outEvents.events().size(), 10u);
    EXPECT_EQ(block.outEvents.events().back().type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(block.outEvents.events().back().noteOn.pitch, 60);
}

namespace
{

// A controller created and initialized through the factory, as a host sets it up.
class BundleControllerTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        if (HasFatalFailure())
            return;
        controller = module->create<Vst::IEditController>(kControllerUid);
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->initialize(&host), kResultOk);
    }

    void TearDown() override
    {
        if (controller)
        {
            EXPECT_EQ(controller->terminate(), kResultOk);
        }
        controller = nullptr;
    }

    Vst::HostApplication host;
    IPtr<Vst::IEditController> controller;
};

} // namespace

TEST_F(BundleControllerTest, hostsSeePlainValuesAndTypedNumbersAreReadAsPlainValues)
{
    const struct
    {
        Vst::ParamID id;
        double normalized;
        std::u16string text;
    } shown[] = {
        {100, 1.0, u"8"},          // a drawbar at 8
        {120, 22.0 / 127, u"22"},  // "First drawbar CC" 22
        {122, 15.0 / 126, u"16"},  // "Range start 2" 16
        {130, 1.0, u"8"},          // an "In" drawbar at 8
        {130, 0.0, u"\u2013"},     // an "In" drawbar with nothing caught
        {0x20010, 0.5, u"0.5000"}, // a thru parameter keeps the SDK's text
    };
    for (const auto& c : shown)
    {
        Vst::String128 text = {};
        ASSERT_EQ(controller->getParamStringByValue(c.id, c.normalized, text), kResultOk) << c.id;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), c.text) << c.id;
    }

    struct
    {
        std::u16string text;
        tresult result;
        double normalized; // -1: left alone
    } typed[] = {
        {u"22", kResultOk, 22.0 / 127}, {u" 22 ", kResultOk, 22.0 / 127}, {u"200", kResultOk, 1.0},
        {u"abc", kResultFalse, -1},     {u"", kResultFalse, -1},          {u"2x", kResultFalse, -1},
    };
    for (auto& c : typed)
    {
        Vst::ParamValue value = -1;
        EXPECT_EQ(controller->getParamValueByString(
                      120, reinterpret_cast<Vst::TChar*>(c.text.data()), value),
                  c.result)
            << "case " << &c - typed;
        EXPECT_DOUBLE_EQ(value, c.normalized) << "case " << &c - typed;
    }
}
