// A DLL that runs a function from its static destructor, which the loader calls when the DLL is
// detached at process exit. Loaded before a plug-in module, it is detached after it: the
// function runs as the code of a host that lives in a DLL loaded first, once the module's own
// static objects are destroyed.
namespace
{

using Function = void (*)();
Function pending = nullptr;

struct AtDetach
{
    ~AtDetach()
    {
        if (pending)
            pending();
    }
} atDetach;

} // namespace

extern "C" __declspec(dllexport) void mfkRunAtDetach(Function function)
{
    pending = function;
}
