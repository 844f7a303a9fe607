#include "ControllerTestSupport.h"

#include "framework/core/ProcessorState.h"
#include "framework/processor/PluginBaseCommon.h"
#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using vxm::barvox::BarvoxController;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<char> uiState(const char* tag, uint32_t version, double scale)
{
    std::vector<char> bytes(16);
    std::memcpy(bytes.data(), tag, 4);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>(version >> (8 * i));
    std::memcpy(bytes.data() + 8, &scale, 8); // the test host is little-endian
    return bytes;
}

// A stream holding `prefix` junk bytes, then `content`, positioned after the junk.
IPtr<MemoryStream> streamAt(size_t prefix, const std::vector<char>& content)
{
    auto stream = owned(new MemoryStream);
    std::vector<char> bytes(prefix, 'x');
    bytes.insert(bytes.end(), content.begin(), content.end());
    int32 written = 0;
    stream->write(bytes.data(), static_cast<int32>(bytes.size()), &written);
    stream->seek(static_cast<int64>(prefix), IBStream::kIBSeekSet, nullptr);
    return stream;
}

int64 positionOf(IBStream* stream)
{
    int64 pos = -1;
    stream->tell(&pos);
    return pos;
}

TEST(ControllerState, get_state_writes_the_16_bytes_of_kfui)
{
    Rig<BarvoxController> rig;
    MemoryStream stream;
    ASSERT_EQ(rig.controller->getState(&stream), kResultOk);
    const unsigned char expected[16] = {'K', 'F', 'U', 'I', 1, 0, 0,    0,
                                        0,   0,   0,   0,   0, 0, 0xF0, 0x3F};
    ASSERT_EQ(stream.getSize(), 16);
    EXPECT_EQ(std::memcmp(stream.getData(), expected, 16), 0);
}

TEST(ControllerState, the_zoom_survives_a_round_trip_into_a_fresh_controller)
{
    Rig<BarvoxController> a;
    Rig<BarvoxController> b;
    a.controller->editorScale = 1.5;
    MemoryStream stream;
    ASSERT_EQ(a.controller->getState(&stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(b.controller->setState(&stream), kResultOk);
    EXPECT_EQ(b.controller->editorScale, 1.5);
    EXPECT_EQ(positionOf(&stream), 16);
}

TEST(ControllerState, a_stored_zoom_is_snapped_to_the_nearest_step)
{
    const struct
    {
        double stored;
        double scale;
    } cases[] = {
        {1.0, 1.0},    {1.5, 1.5},
        {2.0, 2.0},    {1.7, 1.5},
        {1.25, 1.0},   {1.75, 1.5},
        {1.76, 2.0},   {7.0, 2.0},
        {-3.0, 1.0},   {0.0, 1.0},
        {kNaN, 1.0},   {1e301, 1.0},
        {-1e301, 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const auto& c : cases)
    {
        Rig<BarvoxController> rig;
        rig.controller->editorScale = 1.5;
        auto stream = streamAt(0, uiState("KFUI", 1, c.stored));
        EXPECT_EQ(rig.controller->setState(stream), kResultOk);
        EXPECT_EQ(rig.controller->editorScale, c.scale) << c.stored;
        EXPECT_EQ(snapEditorScale(c.stored), c.scale) << c.stored;
    }
}

TEST(ControllerState, only_the_low_half_of_the_version_counts)
{
    Rig<BarvoxController> rig;
    auto stream = streamAt(0, uiState("KFUI", 0xFFFF0002, 2.0));
    EXPECT_EQ(rig.controller->setState(stream), kResultOk);
    EXPECT_EQ(rig.controller->editorScale, 2.0);
}

TEST(ControllerState, a_short_foreign_or_version_0_state_is_ignored_and_the_stream_rewound)
{
    auto shortState = uiState("KFUI", 1, 2.0);
    shortState.pop_back();
    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"15 bytes", shortState},
        {"empty", {}},
        {"other tag", uiState("KFUX", 1, 2.0)},
        {"processor tag", uiState("SKFM", 1, 2.0)},
        {"version 0", uiState("KFUI", 0, 2.0)},
        {"version 0 with a high half", uiState("KFUI", 0x00010000, 2.0)},
    };
    for (const auto& c : cases)
    {
        Rig<BarvoxController> rig;
        rig.controller->editorScale = 1.5;
        auto stream = streamAt(5, c.bytes);
        EXPECT_EQ(rig.controller->setState(stream), kResultOk) << c.what;
        EXPECT_EQ(rig.controller->editorScale, 1.5) << c.what;
        EXPECT_EQ(positionOf(stream), 5) << c.what;
    }
}

TEST(ControllerState, null_and_failing_streams)
{
    Rig<BarvoxController> rig;
    EXPECT_EQ(rig.controller->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(rig.controller->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(rig.controller->setComponentState(nullptr), kResultFalse);

    for (auto mode : {host::FailingStream::Mode::Fail, host::FailingStream::Mode::Short})
    {
        host::FailingStream full(8, mode);
        EXPECT_EQ(rig.controller->getState(&full), kInternalError);
    }

    // A read that fails part-way leaves the zoom alone.
    rig.controller->editorScale = 1.5;
    host::FailingStream broken(uiState("KFUI", 1, 2.0), 10, host::FailingStream::Mode::Short);
    EXPECT_EQ(rig.controller->setState(&broken), kResultOk);
    EXPECT_EQ(rig.controller->editorScale, 1.5);
    EXPECT_EQ(broken.position, 0);
}

// --- the processor's state ---

IPtr<MemoryStream> processorState(const std::vector<StateEntry>& entries,
                                  uint32_t version = kStateVersion)
{
    auto stream = owned(new MemoryStream);
    EXPECT_EQ(writeState(stream, version, entries.data(), entries.size()), kResultOk);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

std::vector<double> allValues(ControllerBase* c)
{
    std::vector<double> values;
    for (int32 i = 0; i < c->getParameterCount(); ++i)
    {
        ParameterInfo info = {};
        c->getParameterInfo(i, info);
        values.push_back(c->getParamNormalized(info.id));
    }
    return values;
}

TEST(ComponentState, a_state_of_the_processors_writer_sets_every_input_parameter)
{
    // What the processor writes: every input parameter of the table, in order.
    std::vector<StateEntry> entries;
    for (const auto& def : vxm::barvox::kParams)
        if (def.access != ParamAccess::Output)
            entries.push_back({def.id, (def.id % 7) / 7.0});
    ASSERT_EQ(entries.size(), 27u);

    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->setComponentState(processorState(entries, 7)), kResultOk);
    for (const auto& e : entries)
        EXPECT_DOUBLE_EQ(rig.controller->getParamNormalized(e.id), e.value) << e.id;
    EXPECT_TRUE(rig.handler.calls.empty()); // restoring is not an edit
}

TEST(ComponentState, applies_exactly_what_the_processor_applies)
{
    const std::vector<StateEntry> entries = {
        {100, 0.25},    {101, 1.5}, // out of range
        {102, -0.1},                // out of range
        {103, kNaN},    {130, 0.5}, // an output parameter
        {0x20000, 0.7},             // a thru parameter, read-only too
        {999, 0.3},                 // unknown
        {104, 0.75},    {104, 1.0}, // later entries win, as in the processor
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    auto before = allValues(rig.controller);
    EXPECT_EQ(rig.controller->setComponentState(processorState(entries)), kResultOk);
    auto after = allValues(rig.controller);
    before[0] = 0.25; // index 0 is id 100
    before[4] = 1.0;  // index 4 is id 104
    EXPECT_EQ(after, before);
}

TEST(ComponentState, only_the_first_128_entries_count)
{
    std::vector<StateEntry> entries;
    for (int k = 0; k < 200; ++k)
        entries.push_back(k < 128 ? StateEntry{103, k / 127.0} : StateEntry{101, 0.125});
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->getParamNormalized(103), 0.0);
    EXPECT_EQ(rig.controller->setComponentState(processorState(entries)), kResultOk);
    EXPECT_DOUBLE_EQ(rig.controller->getParamNormalized(103), 1.0); // the 128th entry
    EXPECT_DOUBLE_EQ(rig.controller->getParamNormalized(101), 1.0); // its default
}

TEST(ComponentState, a_foreign_short_or_null_state_is_refused_and_changes_nothing)
{
    auto foreign = streamAt(0, uiState("KFUI", 1, 2.0));
    auto truncated = processorState({{100, 0.5}, {101, 0.5}, {102, 0.5}});
    truncated->setSize(12 + 2 * 12 + 4); // announces 3, holds 2 and a bit
    auto headerOnly = processorState({{100, 0.5}});
    headerOnly->setSize(8);
    IBStream* cases[] = {foreign, truncated, headerOnly, nullptr};

    for (IBStream* stream : cases)
    {
        Rig<BarvoxController> rig;
        ASSERT_EQ(rig.initialize(), kResultOk);
        ASSERT_EQ(rig.controller->setParamNormalized(103, 0.5), kResultOk);
        const auto before = allValues(rig.controller);
        EXPECT_EQ(rig.controller->setComponentState(stream), kResultFalse);
        EXPECT_EQ(allValues(rig.controller), before);
    }
}

TEST(ComponentState, an_empty_state_is_valid_and_changes_nothing)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    const auto before = allValues(rig.controller);
    EXPECT_EQ(rig.controller->setComponentState(processorState({})), kResultOk);
    EXPECT_EQ(allValues(rig.controller), before);
}

TEST(ComponentState, a_restored_catch_number_sends_the_map)
{
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 22, 0)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    EXPECT_EQ(rig.controller->setComponentState(processorState({{120, 30.0 / 127}})), kResultOk);
    EXPECT_EQ(rig.controller->catchCc[0], 30);
    ASSERT_EQ(rig.peer.messages.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(rig.peer.messages[1].rows.begin(),
                                   rig.peer.messages[1].rows.begin() + 8),
              ccMapRowBytes(0x10000, 0, 30));
    EXPECT_EQ(rig.handler.count(host::ComponentHandler::Call::Restart), 1u);
    // Catch parameters are read-only, so a state cannot set them.
    EXPECT_EQ(rig.controller->setComponentState(processorState({{0x10000, 0.5}})), kResultOk);
    EXPECT_EQ(rig.controller->getParamNormalized(0x10000), 0.0);
}

TEST(CreateView, names_other_than_editor_get_no_view)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const char* name : {static_cast<const char*>(nullptr), "", "Editor", "editor ", "edit"})
        EXPECT_EQ(rig.controller->createView(name), nullptr) << (name ? name : "null");
}

} // namespace
} // namespace mfk::test
