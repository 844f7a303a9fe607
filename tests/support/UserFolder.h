// A fresh, empty folder for the user's settings while it exists: XDG_CONFIG_HOME (APPDATA on
// Windows) names it, so that nothing a test does reaches the real one. Removed with its contents
// afterwards and the variable restored.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace mfk::test
{

class UserFolder
{
public:
    UserFolder()
    {
        static std::atomic<unsigned> made{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = std::filesystem::temp_directory_path() /
                 ("vxm-user-" + std::to_string(processId()) + "-" + std::to_string(made++) + "-" +
                  std::to_string(stamp));
        std::filesystem::create_directories(folder);
        if (const char* old = std::getenv(kVariable))
            saved = old;
        set(folder.string());
    }
    ~UserFolder()
    {
        if (saved)
            set(*saved);
        else
            unset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    // Where the product keeps its files in it.
    std::filesystem::path productFolder() const { return folder / "vxm" / "barvox"; }

private:
#if defined(_WIN32)
    static constexpr const char* kVariable = "APPDATA";
    static int processId()
    {
        return _getpid();
    }
    static void set(const std::string& value)
    {
        _wputenv_s(L"APPDATA", std::filesystem::path(value).wstring().c_str());
    }
    static void unset()
    {
        _wputenv_s(L"APPDATA", L"");
    }
#else
    static constexpr const char* kVariable = "XDG_CONFIG_HOME";
    static int processId()
    {
        return static_cast<int>(getpid());
    }
    static void set(const std::string& value)
    {
        setenv(kVariable, value.c_str(), 1);
    }
    static void unset()
    {
        unsetenv(kVariable);
    }
#endif

    std::filesystem::path folder;
    std::optional<std::string> saved;
};

// A file's bytes, empty when there is none.
inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes bytes to p, making its folders.
inline void writeBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

} // namespace mfk::test
