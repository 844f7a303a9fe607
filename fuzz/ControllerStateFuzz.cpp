// The controller's setComponentState and setState with any bytes, over a stream that may fail
// half-way. The processor reads the same bytes, and the two must end up agreeing, the settings
// outside the host parameters included.
#include "FuzzSupport.h"
#include "framework/core/ProcessorState.h"
#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxProcessor.h"
#include "product/BarvoxSettings.h"

#include <algorithm>

using namespace Steinberg;
using mfk::fuzz::Bytes;
namespace host = mfk::host;

namespace
{

// Building 2116 parameters for every input would make the target slow; one pair is kept and
// brought back to its defaults before each input instead.
struct Pair
{
    Pair()
    {
        processor = owned(new vxm::barvox::BarvoxProcessor);
        controller = owned(new vxm::barvox::BarvoxController);
        FUZZ_CHECK(processor->initialize(&hostApp) == kResultOk);
        FUZZ_CHECK(controller->initialize(&hostApp) == kResultOk);
        bool ok = false;
        defaults = mfk::fuzz::savedState(*processor, ok);
        FUZZ_CHECK(ok);
        uiDefaults = mfk::fuzz::savedState(*controller, ok);
        FUZZ_CHECK(ok);
    }

    void reset()
    {
        IPtr<host::FailingStream> a = owned(mfk::fuzz::newStream(defaults, 0, 0));
        IPtr<host::FailingStream> b = owned(mfk::fuzz::newStream(defaults, 0, 0));
        IPtr<host::FailingStream> c = owned(mfk::fuzz::newStream(uiDefaults, 0, 0));
        FUZZ_CHECK(processor->setState(a) == kResultOk);
        FUZZ_CHECK(controller->setComponentState(b) == kResultOk);
        FUZZ_CHECK(controller->setState(c) == kResultOk);
    }

    Vst::HostApplication hostApp;
    IPtr<vxm::barvox::BarvoxProcessor> processor;
    IPtr<vxm::barvox::BarvoxController> controller;
    std::vector<uint8_t> defaults, uiDefaults;
};

void componentState(Pair& pair, const std::vector<uint8_t>& content, uint8_t mode, uint16_t limit)
{
    IPtr<host::FailingStream> forController = owned(mfk::fuzz::newStream(content, mode, limit));
    IPtr<host::FailingStream> forProcessor = owned(mfk::fuzz::newStream(content, mode, limit));
    const tresult r = pair.controller->setComponentState(forController);
    const tresult p = pair.processor->setState(forProcessor);
    FUZZ_CHECK(r == kResultOk || r == kResultFalse);
    FUZZ_CHECK(r == p);

    bool ok = false;
    const std::vector<uint8_t> saved = mfk::fuzz::savedState(*pair.processor, ok);
    FUZZ_CHECK(ok);
    IPtr<host::FailingStream> readBack = owned(mfk::fuzz::newStream(saved, 0, 0));
    mfk::StateEntry entries[mfk::kStateApplyLimit];
    const mfk::StateReadResult read = mfk::readState(readBack, entries, mfk::kStateApplyLimit);
    FUZZ_CHECK(read.valid);
    for (size_t k = 0; k < read.count; ++k)
    {
        const auto id = entries[k].id;
        if (const mfk::SettingDef* s = pair.controller->findSetting(id))
            FUZZ_CHECK(mfk::settingNormalized(*s, pair.controller->getSetting(id)) ==
                       entries[k].value);
        else
            FUZZ_CHECK(pair.controller->getParamNormalized(id) == entries[k].value);
    }
    // A setting the processor leaves out of its state is at its default on both sides.
    for (const mfk::SettingDef& s : vxm::barvox::kSettings)
        if (std::none_of(entries, entries + read.count,
                         [&](const mfk::StateEntry& e) { return e.id == s.id; }))
            FUZZ_CHECK(pair.controller->getSetting(s.id) == s.defaultValue);

    // The output parameters are not in the state; nothing a state holds may reach them.
    for (const auto& def : vxm::barvox::kParams)
    {
        const double v = pair.controller->getParamNormalized(def.id);
        FUZZ_CHECK(v >= 0.0 && v <= 1.0);
        if (def.access == mfk::ParamAccess::Output)
            FUZZ_CHECK(v == 0.0);
    }
}

void uiState(Pair& pair, const std::vector<uint8_t>& content, uint8_t mode, uint16_t limit)
{
    IPtr<host::FailingStream> stream = owned(mfk::fuzz::newStream(content, mode, limit));
    const double before = pair.controller->editorScale;
    FUZZ_CHECK(pair.controller->setState(stream) == kResultOk);
    const double scale = pair.controller->editorScale;
    FUZZ_CHECK(std::find(mfk::kScaleSteps.begin(), mfk::kScaleSteps.end(), scale) !=
               mfk::kScaleSteps.end());
    // Bytes that are no editor state are left in the stream for whoever reads it next.
    if (content.size() < 4 || std::memcmp(content.data(), "KFUI", 4) != 0)
    {
        FUZZ_CHECK(scale == before);
        FUZZ_CHECK(stream->position == 0);
    }

    bool ok = false;
    const std::vector<uint8_t> saved = mfk::fuzz::savedState(*pair.controller, ok);
    FUZZ_CHECK(ok);
    IPtr<host::FailingStream> again = owned(mfk::fuzz::newStream(saved, 0, 0));
    FUZZ_CHECK(pair.controller->setState(again) == kResultOk);
    FUZZ_CHECK(pair.controller->editorScale == scale);
    FUZZ_CHECK(mfk::fuzz::savedState(*pair.controller, ok) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Pair pair;
    pair.reset();
    Bytes in(data, size);
    const uint8_t which = in.u8();
    const uint16_t limit = in.u16();
    const std::vector<uint8_t> content = in.rest();
    if (which & 0x80)
        uiState(pair, content, which, limit);
    else
        componentState(pair, content, which, limit);
    return 0;
}
