// Shared pieces of the fuzz targets: a reader over the fuzzer's bytes, a check that stops the
// run with a message, and the host-side objects the targets drive the plug-in with.
#pragma once

#include "host/HostKit.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mfk::fuzz
{

// A property that must hold for every input; a failure is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
        {                                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Takes values from the front of the input; past its end every value reads as zero.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool empty() const { return at >= size; }
    size_t left() const { return at < size ? size - at : 0; }

    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    uint64_t u64() { return static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32; }
    float f32()
    {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double f64()
    {
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // Up to n bytes, fewer at the end of the input.
    std::vector<uint8_t> take(size_t n)
    {
        n = n < left() ? n : left();
        std::vector<uint8_t> out(data + at, data + at + n);
        at += n;
        return out;
    }
    std::vector<uint8_t> rest() { return take(left()); }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A stream over content that may fail half-way: mode 0 never fails, 1 fails the transfer that
// would pass the limit, 2 moves a short count there.
inline host::FailingStream* newStream(const std::vector<uint8_t>& content, uint8_t mode,
                                      uint16_t limit)
{
    std::vector<char> bytes(content.begin(), content.end());
    const auto failing =
        mode % 3 == 2 ? host::FailingStream::Mode::Short : host::FailingStream::Mode::Fail;
    const Steinberg::int64 bound = mode % 3 == 0 ? INT64_MAX : limit;
    return new host::FailingStream(std::move(bytes), bound, failing);
}

// Whatever a getState call writes, or empty with ok false.
template <class Object> std::vector<uint8_t> savedState(Object& object, bool& ok)
{
    Steinberg::IPtr<host::FailingStream> stream =
        Steinberg::owned(new host::FailingStream(INT64_MAX));
    ok = object.getState(stream) == Steinberg::kResultOk;
    return ok ? std::vector<uint8_t>(stream->content.begin(), stream->content.end())
              : std::vector<uint8_t>{};
}

// A message holding one binary attribute exactly as given, an empty one included (the SDK's host
// message copies through a null pointer then). Lives on the stack; references are not counted.
class BinaryMessage : public Steinberg::Vst::IMessage, public Steinberg::Vst::IAttributeList
{
public:
    BinaryMessage(const char* id, const char* attr, const std::vector<uint8_t>& bytes)
        : id(id), attr(attr), bytes(bytes)
    {
    }

    const char* PLUGIN_API getMessageID() SMTG_OVERRIDE { return id; }
    void PLUGIN_API setMessageID(const char* newId) SMTG_OVERRIDE { id = newId; }
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() SMTG_OVERRIDE { return this; }

    Steinberg::tresult PLUGIN_API setInt(AttrID, Steinberg::int64) SMTG_OVERRIDE { return no(); }
    Steinberg::tresult PLUGIN_API getInt(AttrID, Steinberg::int64&) SMTG_OVERRIDE { return no(); }
    Steinberg::tresult PLUGIN_API setFloat(AttrID, double) SMTG_OVERRIDE { return no(); }
    Steinberg::tresult PLUGIN_API getFloat(AttrID, double&) SMTG_OVERRIDE { return no(); }
    Steinberg::tresult PLUGIN_API setString(AttrID, const Steinberg::Vst::TChar*) SMTG_OVERRIDE
    {
        return no();
    }
    Steinberg::tresult PLUGIN_API getString(AttrID, Steinberg::Vst::TChar*,
                                            Steinberg::uint32) SMTG_OVERRIDE
    {
        return no();
    }
    Steinberg::tresult PLUGIN_API setBinary(AttrID, const void*, Steinberg::uint32) SMTG_OVERRIDE
    {
        return no();
    }
    Steinberg::tresult PLUGIN_API getBinary(AttrID name, const void*& data,
                                            Steinberg::uint32& size) SMTG_OVERRIDE
    {
        if (!attr || !name || std::strcmp(name, attr) != 0)
            return Steinberg::kResultFalse;
        static const uint8_t none = 0;
        data = bytes.empty() ? &none : bytes.data();
        size = static_cast<Steinberg::uint32>(bytes.size());
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IMessage::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::Vst::IMessage*>(this);
            return Steinberg::kResultOk;
        }
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IAttributeList::iid))
        {
            *obj = static_cast<Steinberg::Vst::IAttributeList*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    static Steinberg::tresult no() { return Steinberg::kResultFalse; }

    const char* id;
    const char* attr;
    const std::vector<uint8_t>& bytes;
};

} // namespace mfk::fuzz
