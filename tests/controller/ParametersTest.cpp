#include "ControllerTestSupport.h"

#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using vxm::barvox::BarvoxController;
using vxm::barvox::kParams;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::u16string thruTitle(int number, int channel)
{
    std::string s;
    if (number == 128)
        s = "Thru Pressure ch " + std::to_string(channel + 1);
    else if (number == 129)
        s = "Thru PitchBend ch " + std::to_string(channel + 1);
    else
        s = "Thru CC " + std::to_string(number) + " ch " + std::to_string(channel + 1);
    return std::u16string(s.begin(), s.end());
}

struct InfoCase
{
    int32 index;
    ParamID id;
    const char16_t* title;
    int32 stepCount;
    double defaultValue;
    int32 flags;
};

TEST(ProductParameters, host_sees_the_table_then_the_thru_parameters)
{
    const InfoCase cases[] = {
        {0, 100, u"A 16'", 8, 1.0, 1},
        {2, 102, u"A 8'", 8, 1.0, 1},
        {3, 103, u"A 4'", 8, 0.0, 1},
        {9, 110, u"B 16'", 8, 1.0, 1},
        {17, 118, u"B 1'", 8, 1.0, 1},
        {18, 120, u"First drawbar CC", 127, 22.0 / 127, 16},
        {19, 121, u"Range start 1", 126, 0.0, 16},
        {21, 123, u"Range start 3", 126, 31.0 / 126, 16},
        {26, 128, u"Range start 8", 126, 111.0 / 126, 16},
        {27, 130, u"In 16'", 9, 0.0, 18},
        {35, 138, u"In 1'", 9, 0.0, 18},
        {36, 0x20000, u"Thru CC 0 ch 1", 0, 0.0, 18},
        {36 + 7 * 16, 0x20070, u"Thru CC 7 ch 1", 0, 0.0, 18},
        {36 + 128 * 16 + 3, 0x20803, u"Thru Pressure ch 4", 0, 0.0, 18},
        {36 + 129 * 16, 0x20810, u"Thru PitchBend ch 1", 0, 0.5, 18},
        {2115, 0x2081F, u"Thru PitchBend ch 16", 0, 0.5, 18},
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->getParameterCount(), 2116);
    for (const auto& c : cases)
    {
        ParameterInfo info = {};
        ASSERT_EQ(rig.controller->getParameterInfo(c.index, info), kResultOk) << c.index;
        EXPECT_EQ(info.id, c.id) << c.index;
        EXPECT_EQ(title(info.title), std::u16string(c.title)) << c.index;
        EXPECT_EQ(title(info.units), u"") << c.index;
        EXPECT_EQ(title(info.shortTitle), u"") << c.index;
        EXPECT_EQ(info.stepCount, c.stepCount) << c.index;
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.defaultValue) << c.index;
        EXPECT_EQ(info.flags, c.flags) << c.index;
        EXPECT_EQ(info.unitId, kRootUnitId) << c.index;
        EXPECT_DOUBLE_EQ(rig.controller->getParamNormalized(c.id), c.defaultValue) << c.index;
    }
    EXPECT_EQ(rig.controller->getUnitCount(), 0);
    EXPECT_EQ(rig.controller->getProgramListCount(), 0);
}

TEST(ThruParameters, all_2080_follow_in_id_order_hidden_read_only_without_steps)
{
    Rig<ControllerBase> rig; // the base registers no product parameter
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->getParameterCount(), 2080);
    for (int32 index = 0; index < 2080; ++index)
    {
        const int number = index / 16;
        const int channel = index % 16;
        ParameterInfo info = {};
        ASSERT_EQ(rig.controller->getParameterInfo(index, info), kResultOk);
        ASSERT_EQ(info.id, static_cast<ParamID>(0x20000 + index));
        ASSERT_EQ(title(info.title), thruTitle(number, channel)) << index;
        ASSERT_EQ(info.flags, 18) << index;
        ASSERT_EQ(info.stepCount, 0) << index;
        ASSERT_EQ(info.defaultNormalizedValue, number == 129 ? 0.5 : 0.0) << index;
        ASSERT_TRUE(rig.controller->isParameterReadOnly(info.id));
    }
}

TEST(ThruParameters, a_controller_with_the_switch_off_has_none)
{
    Rig<CatchController> rig(std::vector<ParamDef>{});
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->getParameterCount(), 0);
}

TEST(ProductParameters, terminate_removes_them_all)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->terminate(), kResultOk);
    EXPECT_EQ(rig.controller->getParameterCount(), 0);
}

// A controller that registers a given table with the switch on.
class TableController : public ControllerBase
{
public:
    TableController(std::vector<ParamDef> tableRows, tresult (*hook)() = nullptr)
        : rows(std::move(tableRows)), hookResult(hook)
    {
    }
    tresult registerParameters() override
    {
        if (hookResult)
            return hookResult();
        return registerParameterTable(rows.data(), rows.size());
    }
    std::vector<ParamDef> rows;
    tresult (*hookResult)();
};

ParamDef drawbar(uint32_t id)
{
    return row(id, u"Bar", ParamKind::Stepped, 0, 8, 0);
}

TEST(RegisterParameterTable, an_invalid_row_stops_registration_and_keeps_the_rows_before)
{
    static const char16_t longName[129] = u"0123456789012345678901234567890123456789012345678901234"
                                          u"5678901234567890123456789012345678901234567890123456789"
                                          u"012345678901234567";
    static const char16_t unterminated[3] = {u'a', u'b', u'c'};
    auto bad = [](auto change)
    {
        ParamDef def = row(9, u"Bad", ParamKind::Continuous, 0, 1, 0);
        change(def);
        return def;
    };
    const ParamDef badRows[] = {
        row(9, u"Bad", ParamKind::Toggle, 0, 1, 0.5),
        row(9, u"Bad", ParamKind::Continuous, 2, 2, 2),
        row(9, u"Bad", ParamKind::Continuous, 0, 1, kNaN),
        row(9, u"Bad", ParamKind::Stepped, 0, 8, 9),
        bad([](ParamDef& d) { d.kind = ParamKind::Stepped, d.step = 0; }),
        bad([](ParamDef& d) { d.kind = static_cast<ParamKind>(4); }),
        bad([](ParamDef& d) { d.access = static_cast<ParamAccess>(3); }),
        bad([](ParamDef& d) { d.name = longName, d.nameLength = 128; }),
        bad([](ParamDef& d) { d.name = unterminated, d.nameLength = 2; }),
        bad([](ParamDef& d) { d.nameLength = 0; }),
        row(9, u"Bad", ParamKind::CcNumber, 0, 127, 22, 8),
        row(9, u"Bad", ParamKind::CcNumber, 0, 127, 128, 0),
        row(9, u"Bad", ParamKind::CcNumber, 0, 127, 22, 0, ParamAccess::Output),
    };
    for (const auto& badRow : badRows)
    {
        Rig<TableController> rig(std::vector<ParamDef>{drawbar(1), drawbar(2), badRow, drawbar(3)});
        EXPECT_EQ(rig.initialize(), kInvalidArgument) << &badRow - badRows;
        ASSERT_EQ(rig.controller->getParameterCount(), 2) << &badRow - badRows; // no thru either
        EXPECT_NE(rig.controller->getParameterObject(2), nullptr);
        EXPECT_EQ(rig.controller->getParameterObject(3), nullptr);
    }
}

TEST(RegisterParameterTable, null_rows_are_refused_unless_there_are_none)
{
    Rig<ControllerBase> rig;
    EXPECT_EQ(rig.controller->registerParameterTable(nullptr, 0), kResultOk);
    EXPECT_EQ(rig.controller->registerParameterTable(nullptr, 3), kInvalidArgument);
    EXPECT_EQ(rig.controller->getParameterCount(), 0);
}

TEST(RegisterParameterTable, units_are_kept_only_when_the_row_has_some)
{
    ParamDef gain = row(5, u"Gain", ParamKind::Continuous, -12, 12, 0);
    gain.units = u"dB";
    gain.unitsLength = 2;
    Rig<TableController> rig(std::vector<ParamDef>{gain, drawbar(6)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    ParameterInfo info = {};
    ASSERT_EQ(rig.controller->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(title(info.units), u"dB");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);
    ASSERT_EQ(rig.controller->getParameterInfo(1, info), kResultOk);
    EXPECT_EQ(title(info.units), u"");
}

tresult failWithUnsupported()
{
    return kNotImplemented;
}
tresult throwBadAlloc()
{
    throw std::bad_alloc();
}
tresult throwOther()
{
    throw std::runtime_error("row");
}

TEST(Initialize, a_failing_or_throwing_registration_hook_is_reported_without_thru_parameters)
{
    const struct
    {
        tresult (*hook)();
        tresult expected;
    } cases[] = {
        {failWithUnsupported, kNotImplemented},
        {throwBadAlloc, kOutOfMemory},
        {throwOther, kInternalError},
    };
    for (const auto& c : cases)
    {
        Rig<TableController> rig(std::vector<ParamDef>{}, c.hook);
        EXPECT_EQ(rig.initialize(), c.expected);
        EXPECT_EQ(rig.controller->getParameterCount(), 0);
    }
}

TEST(Initialize, a_second_initialize_is_refused_and_adds_nothing)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->initialize(&rig.hostApp), kResultFalse);
    EXPECT_EQ(rig.controller->getParameterCount(), 2116);
}

const ParamDef& product(uint32_t id)
{
    return *vxm::barvox::findParam(id);
}

TEST(PlainValues, get_plain_value_reads_each_kind_in_its_own_units)
{
    ParamDef level = row(7, u"Level", ParamKind::Continuous, -10, 10, 0);
    ParamDef power = row(8, u"Power", ParamKind::Toggle, 0, 1, 0);
    const struct
    {
        ParamDef def;
        double normalized;
        double plain;
    } cases[] = {
        {product(130), 5.0 / 9, 4.0}, // "In" row -1..8
        {product(130), 0.0, -1.0},
        {product(130), 1.0, 8.0},
        {product(121), 0.5, 64.0}, // range start 1..127
        {product(121), 1.0, 127.0},
        {product(120), 22.0 / 127, 22.0}, // CcNumber
        {product(120), 1.0, 127.0},
        {product(100), 0.5, 4.0},
        {product(100), 0.56, 4.0},
        {product(100), 0.57, 5.0},
        {level, 0.25, -5.0},
        {level, 0.7, 4.0},
        {power, 0.49, 0.0},
        {power, 0.5, 1.0},
        // A NaN the host sent reads as 0 for every kind.
        {product(130), kNaN, -1.0},
        {product(100), kNaN, 0.0},
        {product(120), kNaN, 0.0},
        {level, kNaN, -10.0},
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->registerParameterTable(&level, 1), kResultOk);
    ASSERT_EQ(rig.controller->registerParameterTable(&power, 1), kResultOk);
    for (const auto& c : cases)
    {
        ASSERT_EQ(rig.controller->setParamNormalized(c.def.id, c.normalized), kResultOk);
        EXPECT_NEAR(rig.controller->getPlainValue(c.def), c.plain, 1e-12)
            << "id " << c.def.id << " at " << c.normalized;
    }
    // An unregistered parameter reads as normalized 0.
    ParamDef missing = product(130);
    missing.id = 999;
    EXPECT_EQ(rig.controller->getPlainValue(missing), -1.0);
}

TEST(PlainValues, set_plain_value_is_one_complete_edit)
{
    const struct
    {
        uint32_t id;
        double plain;
        double normalized;
    } cases[] = {
        {120, 22.4, 22.0 / 127}, {120, 200.0, 1.0},       {100, 9.0, 1.0}, {100, -3.0, 0.0},
        {103, 4.0, 0.5},         {123, 32.0, 31.0 / 126}, {128, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        Rig<BarvoxController> rig;
        ASSERT_EQ(rig.initialize(), kResultOk);
        EXPECT_EQ(rig.controller->setPlainValue(product(c.id), c.plain), kResultOk);
        EXPECT_DOUBLE_EQ(rig.controller->getParamNormalized(c.id), c.normalized) << c.id;
        const auto& calls = rig.handler.calls;
        ASSERT_EQ(calls.size(), 3u) << c.id;
        EXPECT_EQ(calls[0].kind, host::ComponentHandler::Call::Begin);
        EXPECT_EQ(calls[1].kind, host::ComponentHandler::Call::Perform);
        EXPECT_DOUBLE_EQ(calls[1].value, c.normalized);
        EXPECT_EQ(calls[2].kind, host::ComponentHandler::Call::End);
        for (const auto& call : calls)
            EXPECT_EQ(call.id, c.id);
    }
}

TEST(PlainValues, read_only_unknown_and_nan_targets_are_refused_without_an_edit)
{
    ParamDef unknown = product(100);
    unknown.id = 999;
    ParamDef power = row(8, u"Power", ParamKind::Toggle, 0, 1, 0);
    const struct
    {
        ParamDef def;
        double plain;
    } cases[] = {
        {product(130), 4.0},  // output "In" row
        {product(138), -1.0}, // output "In" row at its own default
        {unknown, 4.0},       {product(100), kNaN},
        {product(120), kNaN}, {power, kNaN}, // a toggle would turn NaN into 0
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->registerParameterTable(&power, 1), kResultOk);
    for (const auto& c : cases)
    {
        const double before = rig.controller->getParamNormalized(c.def.id);
        EXPECT_EQ(rig.controller->setPlainValue(c.def, c.plain), kInvalidArgument) << c.def.id;
        EXPECT_EQ(rig.controller->getParamNormalized(c.def.id), before) << c.def.id;
    }
    EXPECT_TRUE(rig.handler.calls.empty());
}

std::u16string textOf(ControllerBase& controller, ParamID id, ParamValue value)
{
    String128 text = {};
    EXPECT_EQ(controller.getParamStringByValue(id, value, text), kResultOk) << id;
    return title(text);
}

// The normalized value of text, or -1 after the result given; -1 when refused.
ParamValue valueOf(ControllerBase& controller, ParamID id, std::u16string text,
                   tresult expected = kResultOk)
{
    ParamValue value = -1;
    EXPECT_EQ(controller.getParamValueByString(id, reinterpret_cast<TChar*>(text.data()), value),
              expected)
        << id;
    return value;
}

TEST(ValueText, product_rows_show_plain_values_and_thru_parameters_keep_the_sdk_text)
{
    const struct
    {
        ParamID id;
        double normalized;
        const char16_t* text;
    } cases[] = {
        {100, 1.0, u"8"},
        {103, 0.0, u"0"},
        {118, 0.5, u"4"},
        {120, 22.0 / 127, u"22"},
        {120, 1.0 / 127, u"1 Mod (MSB)"},
        {120, 1.0, u"127"},
        {122, 15.0 / 126, u"16"},
        {128, 1.0, u"127"},
        {130, 1.0, u"8"},
        {130, 1.0 / 9, u"0"},
        {138, 0.0, u"\u2013"}, // nothing caught, as the editor's "In" row shows it
        {0x20000, 0.5, u"0.5000"},
        {0x2081F, 1.0, u"1.0000"},
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const auto& c : cases)
        EXPECT_EQ(textOf(*rig.controller, c.id, c.normalized), c.text) << c.id;
}

TEST(ValueText, typed_text_is_read_as_a_plain_value_trimmed_and_clamped)
{
    const struct
    {
        ParamID id;
        const char16_t* text;
        double normalized;
    } cases[] = {
        {120, u"22", 22.0 / 127},
        {120, u" 22 ", 22.0 / 127},
        {120, u"\t22\n", 22.0 / 127},
        {120, u"22.4", 22.0 / 127},
        {120, u"1 Mod (MSB)", 1.0 / 127},
        {120, u"200", 1.0},
        {120, u"-5", 0.0},
        {100, u"8", 1.0},
        {100, u"+3", 3.0 / 8},
        {100, u"9", 1.0},
        {122, u"16", 15.0 / 126},
        {121, u"0", 0.0},
        {130, u"\u2013", 0.0},
        {130, u"-1", 0.0},
        {130, u"8", 1.0},
        {0x20000, u"0.25", 0.25}, // the SDK's reading of a thru parameter
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(valueOf(*rig.controller, c.id, c.text), c.normalized)
            << c.id << ", case " << &c - cases;
}

TEST(ValueText, garbage_and_invalid_utf16_are_refused_and_the_value_is_left_alone)
{
    const struct
    {
        ParamID id;
        std::u16string text;
    } cases[] = {
        {120, u"abc"},
        {120, u""},
        {120, u"2x"},
        {120, u"   "},
        {120, u"1 Volume (MSB)"},
        {100, u"nan"},
        {100, u"inf"},
        {100, u"4,5"},
        {130, u"-"},
        {120, u"2\U0001F600"},
        {0x20000, std::u16string(1, char16_t(0xD800)) + u"0.5"},
    };
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(*rig.controller, c.id, c.text, kResultFalse), -1)
            << c.id << ", case " << &c - cases;
    ParamValue value = 0.25;
    for (ParamID id : {100u, 120u, 130u, 0x20000u})
    {
        EXPECT_EQ(rig.controller->getParamStringByValue(id, 0.5, nullptr), kInvalidArgument) << id;
        EXPECT_EQ(rig.controller->getParamValueByString(id, nullptr, value), kInvalidArgument)
            << id;
    }
    EXPECT_EQ(value, 0.25);
}

TEST(ValueText, the_text_of_every_plain_value_of_every_row_reads_back_as_that_value)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const ParamDef& def : kParams)
    {
        const int32 steps = stepCount(def);
        for (int32 k = 0; k <= steps; ++k)
        {
            const double normalized = static_cast<double>(k) / steps;
            String128 text = {};
            ASSERT_EQ(rig.controller->getParamStringByValue(def.id, normalized, text), kResultOk);
            ParamValue read = -1;
            ASSERT_EQ(rig.controller->getParamValueByString(def.id, text, read), kResultOk)
                << def.id << " at " << k;
            EXPECT_DOUBLE_EQ(read, normalized) << def.id << " at " << k;
        }
    }
}

// A product with words of its own for its values.
class WordsController : public TableController
{
public:
    using TableController::TableController;
    std::string valueText(const ParamDef&, double plain) override
    {
        return plain > 0 ? "some" : "none";
    }
    std::optional<double> valueFromText(const ParamDef&, std::string_view text) override
    {
        ++reads;
        return text == "none" ? std::optional<double>(0.0) : std::nullopt;
    }
    int reads = 0;
};

TEST(ValueText, the_products_words_are_used_and_invalid_utf16_never_reaches_them)
{
    Rig<WordsController> rig(std::vector<ParamDef>{drawbar(1)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(textOf(*rig.controller, 1, 0.0), u"none");
    EXPECT_EQ(textOf(*rig.controller, 1, 1.0), u"some");
    EXPECT_EQ(valueOf(*rig.controller, 1, u" none "), 0.0); // trimmed before the product reads it
    EXPECT_EQ(valueOf(*rig.controller, 1, u"4", kResultFalse), -1);
    const int reads = rig.controller->reads;
    const std::u16string lowAlone = std::u16string(1, char16_t(0xDC00)) + u"none";
    const std::u16string highAtTheEnd = u"none" + std::u16string(1, char16_t(0xD800));
    for (const std::u16string& text : {lowAlone, highAtTheEnd})
        EXPECT_EQ(valueOf(*rig.controller, 1, text, kResultFalse), -1);
    EXPECT_EQ(rig.controller->reads, reads);
}

TEST(ValueText, a_row_with_a_catch_slot_shows_its_number_and_the_catch_parameters_the_sdk_text)
{
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 22, 0)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(textOf(*rig.controller, 120, 22.0 / 127), u"22");
    EXPECT_DOUBLE_EQ(valueOf(*rig.controller, 120, u"64"), 64.0 / 127);
    EXPECT_EQ(textOf(*rig.controller, 0x10000, 0.5), u"0.5000");
}

TEST(PlainValues, read_only_means_a_registered_parameter_with_the_read_only_flag)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    const struct
    {
        ParamID id;
        bool readOnly;
    } cases[] = {{100, false}, {120, false},    {128, false}, {130, true},
                 {138, true},  {0x20000, true}, {999, false}, {0x10000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(rig.controller->isParameterReadOnly(c.id), c.readOnly) << c.id;
}

} // namespace
} // namespace mfk::test
