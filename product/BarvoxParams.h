// The product's parameter table: two manuals of nine drawbars, the drawbar controller settings
// and the nine caught input positions.
#pragma once

#include "framework/core/ParamDef.h"

#include <array>
#include <cstddef>

namespace vxm::barvox
{

constexpr int kDrawbars = 9;
constexpr int kRangeStarts = 8;

constexpr uint32_t kParamDrawbarA = 100; // + drawbar index
constexpr uint32_t kParamDrawbarB = 110; // + drawbar index
constexpr uint32_t kParamFirstCc = 120;
constexpr uint32_t kParamRangeStart = 121; // + range index
constexpr uint32_t kParamIn = 130;         // + drawbar index

namespace detail
{
template <size_t N>
constexpr mfk::ParamDef row(uint32_t id, const char16_t (&name)[N], mfk::ParamKind kind,
                            double minValue, double maxValue, double defaultValue,
                            mfk::ParamDispatch dispatch, mfk::ParamAccess access)
{
    return {id,       name, N - 1,        u"",      0, kind,  minValue,
            maxValue, 1.0,  defaultValue, dispatch, 0, access};
}
constexpr auto S = mfk::ParamKind::Stepped;
constexpr auto Sampled = mfk::ParamDispatch::Sampled;
constexpr auto Setting = mfk::ParamDispatch::Setting;
constexpr auto Auto = mfk::ParamAccess::Automatable;
constexpr auto Hidden = mfk::ParamAccess::Hidden;
constexpr auto Out = mfk::ParamAccess::Output;
} // namespace detail

// Drawbar index 0..8 stands for 16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1'.
inline constexpr std::array<mfk::ParamDef, 36> kParams = {{
    detail::row(100, u"A 16'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(101, u"A 5 1/3'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(102, u"A 8'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(103, u"A 4'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(104, u"A 2 2/3'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(105, u"A 2'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(106, u"A 1 3/5'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(107, u"A 1 1/3'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(108, u"A 1'", detail::S, 0, 8, 0, detail::Sampled, detail::Auto),
    detail::row(110, u"B 16'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(111, u"B 5 1/3'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(112, u"B 8'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(113, u"B 4'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(114, u"B 2 2/3'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(115, u"B 2'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(116, u"B 1 3/5'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(117, u"B 1 1/3'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(118, u"B 1'", detail::S, 0, 8, 8, detail::Sampled, detail::Auto),
    detail::row(120, u"First drawbar CC", mfk::ParamKind::CcNumber, 0, 127, 22, detail::Setting,
                detail::Hidden),
    detail::row(121, u"Range start 1", detail::S, 1, 127, 1, detail::Setting, detail::Hidden),
    detail::row(122, u"Range start 2", detail::S, 1, 127, 16, detail::Setting, detail::Hidden),
    detail::row(123, u"Range start 3", detail::S, 1, 127, 32, detail::Setting, detail::Hidden),
    detail::row(124, u"Range start 4", detail::S, 1, 127, 48, detail::Setting, detail::Hidden),
    detail::row(125, u"Range start 5", detail::S, 1, 127, 64, detail::Setting, detail::Hidden),
    detail::row(126, u"Range start 6", detail::S, 1, 127, 80, detail::Setting, detail::Hidden),
    detail::row(127, u"Range start 7", detail::S, 1, 127, 96, detail::Setting, detail::Hidden),
    detail::row(128, u"Range start 8", detail::S, 1, 127, 112, detail::Setting, detail::Hidden),
    detail::row(130, u"In 16'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(131, u"In 5 1/3'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(132, u"In 8'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(133, u"In 4'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(134, u"In 2 2/3'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(135, u"In 2'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(136, u"In 1 3/5'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(137, u"In 1 1/3'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
    detail::row(138, u"In 1'", detail::S, -1, 8, -1, detail::Sampled, detail::Out),
}};

// The row of a product parameter id, or null.
constexpr const mfk::ParamDef* findParam(uint32_t id)
{
    for (const auto& def : kParams)
        if (def.id == id)
            return &def;
    return nullptr;
}

} // namespace vxm::barvox
