#include "dwritefonts.h"

#include <windows.h>

#include <dwrite.h>
#include <wrl/client.h>

#include <algorithm>

using Microsoft::WRL::ComPtr;

namespace VSTGUI
{
namespace DWriteFonts
{

namespace
{

// Hands DirectWrite the files of one collection key: the key is a generation number, so a new
// folder never meets a collection DirectWrite cached for an older key.
class FileEnumerator final : public IDWriteFontFileEnumerator
{
public:
    FileEnumerator(IDWriteFactory* f, std::vector<std::wstring> files)
        : dwrite(f), files(std::move(files))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** obj) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileEnumerator))
        {
            *obj = static_cast<IDWriteFontFileEnumerator*>(this);
            AddRef();
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrent) override
    {
        current.Reset();
        *hasCurrent = FALSE;
        while (next < files.size())
        {
            const std::wstring& path = files[next++];
            if (SUCCEEDED(dwrite->CreateFontFileReference(path.c_str(), nullptr, &current)))
            {
                *hasCurrent = TRUE;
                break;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override
    {
        if (!current)
        {
            *file = nullptr;
            return E_FAIL;
        }
        *file = current.Get();
        current->AddRef();
        return S_OK;
    }

private:
    ULONG refs = 1;
    IDWriteFactory* dwrite;
    std::vector<std::wstring> files;
    size_t next = 0;
    ComPtr<IDWriteFontFile> current;
};

// One per process, registered with the factory while it lives.
class CollectionLoader final : public IDWriteFontCollectionLoader
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** obj) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader))
        {
            *obj = static_cast<IDWriteFontCollectionLoader*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // A static object: the counts keep nothing alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* f, const void* key,
                                                      UINT32 keySize,
                                                      IDWriteFontFileEnumerator** out) override
    {
        if (!key || keySize != sizeof(unsigned) || *static_cast<const unsigned*>(key) != generation)
        {
            *out = nullptr;
            return E_INVALIDARG;
        }
        *out = new (std::nothrow) FileEnumerator(f, files);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    std::vector<std::wstring> files;
    unsigned generation = 0;
};

CollectionLoader loader;
ComPtr<IDWriteFactory> dwriteFactory;
ComPtr<IDWriteFontCollection> privateCollection;
ComPtr<IDWriteFontCollection> systemCollection;

std::string familyName(IDWriteFontFamily* family)
{
    ComPtr<IDWriteLocalizedStrings> names;
    if (FAILED(family->GetFamilyNames(&names)))
        return {};
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (FAILED(names->FindLocaleName(L"en-us", &index, &exists)) || !exists)
        index = 0;
    UINT32 length = 0;
    if (FAILED(names->GetStringLength(index, &length)))
        return {};
    std::wstring name(length + 1, L'\0');
    if (FAILED(names->GetString(index, name.data(), length + 1)))
        return {};
    name.resize(length);
    return toUtf8(name);
}

template <class Fn> void eachFamily(IDWriteFontCollection* collection, Fn&& fn)
{
    if (!collection)
        return;
    const UINT32 count = collection->GetFontFamilyCount();
    for (UINT32 i = 0; i < count; ++i)
    {
        ComPtr<IDWriteFontFamily> family;
        if (SUCCEEDED(collection->GetFontFamily(i, &family)))
        {
            const std::string name = familyName(family.Get());
            if (!name.empty() && !fn(name))
                return;
        }
    }
}

bool has(IDWriteFontCollection* collection, const std::wstring& family)
{
    UINT32 index = 0;
    BOOL exists = FALSE;
    return collection && SUCCEEDED(collection->FindFamilyName(family.c_str(), &index, &exists)) &&
           exists;
}

} // namespace

std::wstring toWide(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string toUtf8(const std::wstring& wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

bool start()
{
    if (dwriteFactory)
        return true;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(dwriteFactory.GetAddressOf()))))
        return false;
    dwriteFactory->RegisterFontCollectionLoader(&loader);
    dwriteFactory->GetSystemFontCollection(&systemCollection, FALSE);
    return true;
}

void stop()
{
    privateCollection.Reset();
    systemCollection.Reset();
    if (dwriteFactory)
        dwriteFactory->UnregisterFontCollectionLoader(&loader);
    dwriteFactory.Reset();
    loader.files.clear();
}

IDWriteFactory* factory()
{
    return dwriteFactory.Get();
}

bool setFontFolder(const std::wstring& folder)
{
    privateCollection.Reset();
    if (!dwriteFactory || folder.empty())
        return false;
    std::wstring dir = folder;
    if (dir.back() != L'\\' && dir.back() != L'/')
        dir += L'\\';
    std::vector<std::wstring> files;
    for (const wchar_t* pattern : {L"*.ttf", L"*.otf", L"*.ttc"})
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir + pattern).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do
        {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                files.push_back(dir + data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (files.empty())
        return false;
    std::sort(files.begin(), files.end());
    loader.files = std::move(files);
    ++loader.generation;
    return SUCCEEDED(dwriteFactory->CreateCustomFontCollection(
        &loader, &loader.generation, sizeof(loader.generation), &privateCollection));
}

bool forEachFamily(const std::function<bool(const std::string&)>& emit)
{
    if (!systemCollection && !privateCollection)
        return false;
    bool stopped = false;
    eachFamily(systemCollection.Get(),
               [&](const std::string& name)
               {
                   stopped = !emit(name);
                   return !stopped;
               });
    if (stopped)
        return true;
    eachFamily(privateCollection.Get(), [&](const std::string& name)
               { return has(systemCollection.Get(), toWide(name)) || emit(name); });
    return true;
}

std::vector<std::string> privateFamilies()
{
    std::vector<std::string> names;
    eachFamily(privateCollection.Get(),
               [&](const std::string& name)
               {
                   names.push_back(name);
                   return true;
               });
    return names;
}

std::wstring resolveFamily(const std::wstring& family)
{
    if (has(privateCollection.Get(), family) || has(systemCollection.Get(), family))
        return family;
    static const wchar_t* const kMono[] = {L"Consolas", L"Courier New", L"Liberation Mono",
                                           L"DejaVu Sans Mono"};
    static const wchar_t* const kSans[] = {L"Segoe UI",        L"Arial",       L"Tahoma",
                                           L"Liberation Sans", L"DejaVu Sans", L"Roboto"};
    const bool mono = family == L"Consolas" || family == L"monospace";
    for (const wchar_t* name :
         mono ? std::vector<const wchar_t*>(std::begin(kMono), std::end(kMono))
              : std::vector<const wchar_t*>(std::begin(kSans), std::end(kSans)))
        if (has(systemCollection.Get(), name) || has(privateCollection.Get(), name))
            return name;
    std::string first;
    eachFamily(systemCollection.Get(),
               [&](const std::string& name)
               {
                   first = name;
                   return false;
               });
    return first.empty() ? family : toWide(first);
}

IDWriteFontCollection* collectionFor(const std::wstring& family)
{
    return has(privateCollection.Get(), family) ? privateCollection.Get() : nullptr;
}

} // namespace DWriteFonts
} // namespace VSTGUI
