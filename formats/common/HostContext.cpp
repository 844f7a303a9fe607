#include "formats/common/HostContext.h"

#include "formats/common/QueryInterface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mfk::format
{

using namespace Steinberg;

namespace
{

bool copyId(char (&to)[PooledMessage::kMaxIdLength + 1], const char* from)
{
    if (!from || std::strlen(from) > PooledMessage::kMaxIdLength)
        return false;
    std::strcpy(to, from);
    return true;
}

} // namespace

tresult PLUGIN_API PooledMessage::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IMessage::iid))
        *obj = static_cast<Vst::IMessage*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Vst::IAttributeList::iid))
        *obj = static_cast<Vst::IAttributeList*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API PooledMessage::addRef()
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API PooledMessage::release()
{
    const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0)
        return left;
    if (!pool)
    {
        delete this;
        return 0;
    }
    clear();
    inUse.store(false, std::memory_order_release);
    return 0;
}

void PooledMessage::clear()
{
    id[0] = '\0';
    count = 0;
    used = 0;
}

void PLUGIN_API PooledMessage::setMessageID(FIDString newId)
{
    if (!copyId(id, newId))
        id[0] = '\0';
}

const PooledMessage::Attribute* PooledMessage::find(AttrID name, Kind kind) const
{
    if (!name)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (attributes[i].kind == kind && std::strcmp(attributes[i].name, name) == 0)
            return &attributes[i];
    return nullptr;
}

PooledMessage::Attribute* PooledMessage::slot(AttrID name, Kind kind)
{
    if (!name || std::strlen(name) > kMaxIdLength)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(attributes[i].name, name) == 0)
        {
            attributes[i].kind = kind;
            return &attributes[i];
        }
    if (count == kMaxAttributes)
        return nullptr;
    Attribute& a = attributes[count++];
    std::strcpy(a.name, name);
    a.kind = kind;
    a.offset = a.size = 0;
    return &a;
}

tresult PLUGIN_API PooledMessage::setInt(AttrID name, int64 value)
{
    Attribute* a = slot(name, Kind::Int);
    if (!a)
        return kResultFalse;
    a->intValue = value;
    return kResultOk;
}

tresult PLUGIN_API PooledMessage::getInt(AttrID name, int64& value)
{
    const Attribute* a = find(name, Kind::Int);
    if (!a)
        return kResultFalse;
    value = a->intValue;
    return kResultOk;
}

tresult PLUGIN_API PooledMessage::setFloat(AttrID name, double value)
{
    Attribute* a = slot(name, Kind::Float);
    if (!a)
        return kResultFalse;
    a->floatValue = value;
    return kResultOk;
}

tresult PLUGIN_API PooledMessage::getFloat(AttrID name, double& value)
{
    const Attribute* a = find(name, Kind::Float);
    if (!a)
        return kResultFalse;
    value = a->floatValue;
    return kResultOk;
}

// A value set again takes new room: the old bytes stay until the message is given back.
tresult PooledMessage::setBytes(AttrID name, Kind kind, const void* data, size_t size)
{
    if ((!data && size != 0) || size > kDataBytes - used)
        return kResultFalse;
    Attribute* a = slot(name, kind);
    if (!a)
        return kResultFalse;
    a->offset = used;
    a->size = static_cast<uint32_t>(size);
    if (size != 0)
        std::memcpy(bytes + used, data, size);
    used += static_cast<uint32_t>(size);
    return kResultOk;
}

tresult PLUGIN_API PooledMessage::setString(AttrID name, const Vst::TChar* string)
{
    if (!string)
        return kInvalidArgument;
    size_t length = 0;
    while (string[length] != 0)
        ++length;
    return setBytes(name, Kind::String, string, length * sizeof(Vst::TChar));
}

tresult PLUGIN_API PooledMessage::getString(AttrID name, Vst::TChar* string, uint32 sizeInBytes)
{
    const Attribute* a = find(name, Kind::String);
    if (!a || !string || sizeInBytes < sizeof(Vst::TChar))
        return kResultFalse;
    const size_t room = sizeInBytes / sizeof(Vst::TChar) - 1;
    const size_t length = std::min<size_t>(a->size / sizeof(Vst::TChar), room);
    std::memcpy(string, bytes + a->offset, length * sizeof(Vst::TChar));
    string[length] = 0;
    return kResultOk;
}

tresult PLUGIN_API PooledMessage::setBinary(AttrID name, const void* data, uint32 sizeInBytes)
{
    return setBytes(name, Kind::Binary, data, sizeInBytes);
}

tresult PLUGIN_API PooledMessage::getBinary(AttrID name, const void*& data, uint32& sizeInBytes)
{
    const Attribute* a = find(name, Kind::Binary);
    if (!a)
        return kResultFalse;
    data = bytes + a->offset;
    sizeInBytes = a->size;
    return kResultOk;
}

PooledMessage* PooledMessage::from(Vst::IMessage* message)
{
    return dynamic_cast<PooledMessage*>(message);
}

MessagePool::MessagePool(size_t count) : messages(new PooledMessage[count]), size(count)
{
    for (size_t i = 0; i < size; ++i)
        messages[i].pool = this;
}

MessagePool::~MessagePool() = default;

Vst::IMessage* MessagePool::take() noexcept
{
    // A free message is found by trying each once from a moving start, so that takers on two
    // threads rarely meet on one.
    const size_t start = next.fetch_add(1, std::memory_order_relaxed);
    for (size_t k = 0; k < size; ++k)
    {
        PooledMessage& m = messages[(start + k) % size];
        bool expected = false;
        if (m.inUse.compare_exchange_strong(expected, true, std::memory_order_acquire,
                                            std::memory_order_relaxed))
        {
            m.references.store(1, std::memory_order_relaxed);
            return &m;
        }
    }
    overflowCount.fetch_add(1, std::memory_order_relaxed);
    auto* made = new (std::nothrow) PooledMessage;
    if (!made)
        return nullptr;
    made->references.store(1, std::memory_order_relaxed);
    return made;
}

HostContext::HostContext(std::string name, size_t poolSize)
    : hostName(std::move(name)), pool(poolSize)
{
}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Vst::IHostApplication>(this, iid, obj);
}

tresult PLUGIN_API HostContext::getName(Vst::String128 name)
{
    if (!name)
        return kInvalidArgument;
    // ASCII names only: each byte becomes one UTF-16 unit.
    size_t i = 0;
    for (; i < hostName.size() && i < 127; ++i)
        name[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(hostName[i]));
    name[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance(TUID cid, TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!FUnknownPrivate::iidEqual(cid, Vst::IMessage::iid) ||
        !FUnknownPrivate::iidEqual(iid, Vst::IMessage::iid))
        return kResultFalse;
    *obj = pool.take();
    return *obj ? kResultOk : kOutOfMemory;
}

} // namespace mfk::format
