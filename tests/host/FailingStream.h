// A stream that stops cooperating after a given number of bytes, for the error paths of state
// readers and writers. Reads come from `content`; writes append to it.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <vector>

namespace mfk::host
{

class FailingStream : public Steinberg::IBStream
{
public:
    enum class Mode
    {
        Fail,  // the transfer that would pass the limit moves nothing and answers kResultFalse
        Short, // it moves the bytes up to the limit and answers kResultOk with a short count
    };

    explicit FailingStream(Steinberg::int64 limitBytes, Mode mode = Mode::Fail);
    FailingStream(std::vector<char> content, Steinberg::int64 limitBytes, Mode mode = Mode::Fail);
    virtual ~FailingStream() = default;

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) SMTG_OVERRIDE;

    std::vector<char> content;
    Steinberg::int64 limit; // bytes moved (read plus written) before the stream fails
    Mode mode;
    Steinberg::int64 moved = 0; // bytes moved so far
    Steinberg::int64 position = 0;

    DECLARE_FUNKNOWN_METHODS

private:
    // How many of numBytes may move now; -1 when the call must fail.
    Steinberg::int32 allowance(Steinberg::int32 numBytes) const;
};

} // namespace mfk::host
