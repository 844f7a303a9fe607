// A small product over the framework for tests of the base itself: one parameter of every
// dispatch kind and two output parameters, a log of what the framework handed it, and switches
// that make its event stage throw or publish.
#pragma once

#include "framework/processor/PluginBase.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace mfk::test
{

constexpr Steinberg::Vst::ParamID kSampledId = 1;
constexpr Steinberg::Vst::ParamID kPerBlockId = 2;
constexpr Steinberg::Vst::ParamID kSettingId = 3;
constexpr Steinberg::Vst::ParamID kTriggerId = 4;
constexpr Steinberg::Vst::ParamID kOutputId = 50;
constexpr Steinberg::Vst::ParamID kOutput2Id = 51;

inline constexpr ParamDef kTestParams[] = {
    {kSampledId, u"Sampled", 7, u"", 0, ParamKind::Continuous, 0, 1, 1, 0.25,
     ParamDispatch::Sampled, 0, ParamAccess::Automatable},
    {kPerBlockId, u"PerBlock", 8, u"", 0, ParamKind::Continuous, 0, 1, 1, 0.5,
     ParamDispatch::PerBlock, 0, ParamAccess::Automatable},
    {kSettingId, u"Setting", 7, u"", 0, ParamKind::Continuous, 0, 1, 1, 0.75,
     ParamDispatch::Setting, 0, ParamAccess::Hidden},
    {kTriggerId, u"Trigger", 7, u"", 0, ParamKind::Toggle, 0, 1, 1, 0, ParamDispatch::Trigger, 0,
     ParamAccess::Automatable},
    {kOutputId, u"Out", 3, u"", 0, ParamKind::Continuous, 0, 1, 1, 0, ParamDispatch::Sampled, 0,
     ParamAccess::Output},
    {kOutput2Id, u"Out2", 4, u"", 0, ParamKind::Continuous, 0, 1, 1, 0, ParamDispatch::Sampled, 0,
     ParamAccess::Output},
};

constexpr Steinberg::Vst::ParamID kLevelSettingId = 60;
constexpr Steinberg::Vst::ParamID kSwitchSettingId = 61;

inline constexpr SettingDef kTestSettings[] = {
    {kLevelSettingId, "Level", 0, 4, 2},
    {kSwitchSettingId, "Switch", 0, 1, 0},
};

// The test product's controller class id.
inline const Steinberg::FUID kTestControllerUid(0x11111111, 0x22222222, 0x33333333, 0x44444444);

class TestProduct : public PluginBase<TestProduct>
{
public:
    // With table null the product registers kTestParams. Settings only when given.
    explicit TestProduct(const ParamDef* table = nullptr, size_t count = 0, bool triggers = true,
                         const SettingDef* settingRows = nullptr, size_t settingCount = 0)
        : PluginBase(kTestControllerUid, true, true, triggers)
    {
        if (!table)
        {
            table = kTestParams;
            count = std::size(kTestParams);
        }
        registered = registerParams(table, count);
        settingsRegistered = registerSettings(settingRows, settingCount);
    }
    static TestProduct* withSettings()
    {
        return new TestProduct(nullptr, 0, true, kTestSettings, std::size(kTestSettings));
    }

    void applyParam(Steinberg::Vst::ParamID id, double value)
    {
        if (logging)
            log.push_back("apply " + std::to_string(id) + " " + std::to_string(value));
    }
    void applySetting(Steinberg::Vst::ParamID id, int32_t plain)
    {
        if (logging)
            log.push_back("setting " + std::to_string(id) + " " + std::to_string(plain));
    }
    void resetOutputs()
    {
        if (throwInReset == 1)
            throw std::bad_alloc();
        if (throwInReset == 2)
            throw std::runtime_error("reset fault");
        if (logging)
            log.push_back("reset");
    }
    void transportStarted()
    {
        if (logging)
            log.push_back("transport");
    }
    void processEvents(EventQueues& events)
    {
        if (publishValue >= 0)
            publishOutputParam(kOutputId, publishValue);
        if (throwInEvents)
            throw std::runtime_error("engine fault");
        MidiEvent event;
        while (events.nextEvent(event))
        {
            if (logging)
                log.push_back("event " + std::to_string(event.sampleOffset));
            events.pushOutput(event);
        }
    }

    using PluginBaseCommon::inputParamCount;
    using PluginBaseCommon::outputParamCount;
    using PluginBaseCommon::publishOutputParam;
    using PluginBaseCommon::registerSettings;

    bool registered = false;
    bool settingsRegistered = false;
    bool logging = false; // the log allocates: off for the real-time tests
    bool throwInEvents = false;
    int throwInReset = 0;     // 1: out of memory, 2: any other exception
    double publishValue = -1; // >= 0: published at the start of every event stage
    std::vector<std::string> log;
};

} // namespace mfk::test
