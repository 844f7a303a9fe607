# Settings of the Windows (MinGW-w64) build, included by the top-level CMakeLists.

# Windows 10 APIs (DirectWrite, Direct2D), no min/max macros, wide-character Win32 calls.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX UNICODE _UNICODE)
# Everything from the compiler's runtime is linked in, so the module and the test programs
# import system DLLs only and run in a bare Wine prefix.
add_link_options(-static -static-libgcc -static-libstdc++)
# No link time in the PE headers, so that a build from the same sources gives the same bytes.
add_link_options(-Wl,--no-insert-timestamp)
# Where the build tree lies for the Windows programs run here: Wine's drive Z: is the Unix root.
if(CMAKE_HOST_UNIX)
  set(MFK_WINE_DRIVE "Z:")
endif()
