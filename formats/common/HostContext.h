// The host context an in-process instance is initialised with: the host's name, and messages
// from a pool made beforehand, so that a message made on the audio thread allocates nothing.
// A message keeps its attributes in fixed storage; a face that carries messages elsewhere (as
// atoms, say) reads them back through PooledMessage's own accessors.
#pragma once

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mfk::format
{

class MessagePool;

class PooledMessage final : public Steinberg::Vst::IMessage, public Steinberg::Vst::IAttributeList
{
public:
    static constexpr size_t kMaxAttributes = 8;
    static constexpr size_t kMaxIdLength = 47; // of a message id or an attribute name
    static constexpr size_t kDataBytes = 2048; // strings and binaries of one message together

    enum class Kind : uint8_t
    {
        Int,
        Float,
        String, // UTF-16, without its terminator
        Binary,
    };
    struct Attribute
    {
        char name[kMaxIdLength + 1];
        Kind kind;
        Steinberg::int64 intValue;
        double floatValue;
        uint32_t offset; // of a string's or binary's bytes in the message's data
        uint32_t size;
    };

    // FUnknown: IMessage and IAttributeList are one object, counted together.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IMessage
    Steinberg::FIDString PLUGIN_API getMessageID() override { return id; }
    void PLUGIN_API setMessageID(Steinberg::FIDString newId) override;
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return this; }

    // IAttributeList: setting a name again replaces its value; kResultFalse when the fixed
    // storage is full or a name is too long.
    Steinberg::tresult PLUGIN_API setInt(AttrID name, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt(AttrID name, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat(AttrID name, double value) override;
    Steinberg::tresult PLUGIN_API getFloat(AttrID name, double& value) override;
    Steinberg::tresult PLUGIN_API setString(AttrID name,
                                            const Steinberg::Vst::TChar* string) override;
    Steinberg::tresult PLUGIN_API getString(AttrID name, Steinberg::Vst::TChar* string,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary(AttrID name, const void* data,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API getBinary(AttrID name, const void*& data,
                                            Steinberg::uint32& sizeInBytes) override;

    // What the message holds, in the order the attributes were first set.
    size_t attributeCount() const { return count; }
    const Attribute& attribute(size_t index) const { return attributes[index]; }
    const uint8_t* data(const Attribute& a) const { return bytes + a.offset; }

    // A message that is one of the pool's (or one made when it ran dry), else null.
    static PooledMessage* from(Steinberg::Vst::IMessage* message);

private:
    friend class MessagePool;
    PooledMessage() = default;
    void clear();
    Attribute* slot(AttrID name, Kind kind);
    const Attribute* find(AttrID name, Kind kind) const;
    Steinberg::tresult setBytes(AttrID name, Kind kind, const void* data, size_t size);

    std::atomic<Steinberg::uint32> references{0};
    std::atomic<bool> inUse{false};
    MessagePool* pool = nullptr; // null for one made outside the pool
    char id[kMaxIdLength + 1] = {};
    Attribute attributes[kMaxAttributes] = {};
    size_t count = 0;
    uint32_t used = 0; // of bytes
    uint8_t bytes[kDataBytes] = {};
};

// Messages made beforehand, taken and given back without a lock or an allocation from any
// thread; when every one is out, a new one is made on the heap.
class MessagePool
{
public:
    explicit MessagePool(size_t size = 64);
    ~MessagePool();
    MessagePool(const MessagePool&) = delete;
    MessagePool& operator=(const MessagePool&) = delete;

    // An empty message with one reference, the caller's; null only when the pool was out and
    // the heap refused a new one.
    Steinberg::Vst::IMessage* take() noexcept;
    // Messages made on the heap because the pool was out.
    size_t overflows() const { return overflowCount.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<PooledMessage[]> messages;
    size_t size;
    std::atomic<size_t> next{0};
    std::atomic<size_t> overflowCount{0};
};

class HostContext final : public Steinberg::Vst::IHostApplication
{
public:
    explicit HostContext(std::string name, size_t poolSize = 64);

    // Lives as long as its owner: the count is kept for the instances that hold it, not used
    // to delete it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // IMessage from the pool; nothing else.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

    MessagePool& messages() { return pool; }

private:
    std::string hostName;
    MessagePool pool;
};

} // namespace mfk::format
