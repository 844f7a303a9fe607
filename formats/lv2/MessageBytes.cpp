#include "formats/lv2/MessageBytes.h"

#include "formats/common/HostContext.h"

#include <cstring>

namespace vxm::barvox::lv2
{

using namespace Steinberg;
using Kind = mfk::format::PooledMessage::Kind;

namespace
{

class Writer
{
public:
    Writer(uint8_t* out, size_t capacity) : out(out), capacity(capacity) {}
    void put(const void* data, size_t size) noexcept
    {
        if (used + size > capacity)
        {
            failed = true;
            return;
        }
        std::memcpy(out + used, data, size);
        used += size;
    }
    void text(const char* s) noexcept { put(s, std::strlen(s) + 1); }
    size_t result() const noexcept { return failed ? 0 : used; }

private:
    uint8_t* out;
    size_t capacity;
    size_t used = 0;
    bool failed = false;
};

class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}
    bool get(void* data, size_t n) noexcept
    {
        if (at + n > size)
            return false;
        std::memcpy(data, bytes + at, n);
        at += n;
        return true;
    }
    const char* text() noexcept
    {
        const void* end = std::memchr(bytes + at, 0, size - at);
        if (!end)
            return nullptr;
        const auto* s = reinterpret_cast<const char*>(bytes + at);
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) + 1;
        return s;
    }
    const uint8_t* take(size_t n) noexcept
    {
        if (at + n > size)
            return nullptr;
        const uint8_t* p = bytes + at;
        at += n;
        return p;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
};

} // namespace

size_t messageBytes(Vst::IMessage* message, uint8_t* out, size_t capacity) noexcept
{
    const mfk::format::PooledMessage* m = mfk::format::PooledMessage::from(message);
    if (!m || !message->getMessageID())
        return 0;
    Writer w(out, capacity);
    w.text(message->getMessageID());
    const auto count = static_cast<uint8_t>(m->attributeCount());
    w.put(&count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        const mfk::format::PooledMessage::Attribute& a = m->attribute(i);
        w.text(a.name);
        w.put(&a.kind, 1);
        if (a.kind == Kind::Int)
            w.put(&a.intValue, sizeof a.intValue);
        else if (a.kind == Kind::Float)
            w.put(&a.floatValue, sizeof a.floatValue);
        else
        {
            w.put(&a.size, sizeof a.size);
            w.put(m->data(a), a.size);
        }
    }
    return w.result();
}

bool readMessageBytes(const uint8_t* bytes, size_t size, Vst::IMessage& into) noexcept
{
    Reader r(bytes, size);
    const char* id = r.text();
    uint8_t count = 0;
    Vst::IAttributeList* attributes = into.getAttributes();
    if (!id || !r.get(&count, 1) || !attributes)
        return false;
    into.setMessageID(id);
    for (uint8_t i = 0; i < count; ++i)
    {
        const char* name = r.text();
        Kind kind{};
        if (!name || !r.get(&kind, 1))
            return false;
        tresult result = kResultFalse;
        if (kind == Kind::Int)
        {
            int64 v = 0;
            result = r.get(&v, sizeof v) ? attributes->setInt(name, v) : kResultFalse;
        }
        else if (kind == Kind::Float)
        {
            double v = 0;
            result = r.get(&v, sizeof v) ? attributes->setFloat(name, v) : kResultFalse;
        }
        else if (kind == Kind::Binary || kind == Kind::String)
        {
            uint32_t n = 0;
            const uint8_t* data = r.get(&n, sizeof n) ? r.take(n) : nullptr;
            if (!data)
                return false;
            if (kind == Kind::Binary)
                result = attributes->setBinary(name, data, n);
            else
            {
                // The string without its end, made whole again.
                Vst::TChar text[mfk::format::PooledMessage::kDataBytes / sizeof(Vst::TChar) + 1];
                const size_t chars = n / sizeof(Vst::TChar);
                if (chars >= sizeof text / sizeof text[0])
                    return false;
                std::memcpy(text, data, chars * sizeof(Vst::TChar));
                text[chars] = 0;
                result = attributes->setString(name, text);
            }
        }
        if (result != kResultOk)
            return false;
    }
    return true;
}

} // namespace vxm::barvox::lv2
