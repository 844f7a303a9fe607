# The stand-in's Windows build: the platform-neutral core, drawn with Direct2D and DirectWrite,
# shown in a child window of the host's HWND or rendered off-screen into a WIC bitmap.
set(VSTGUI_WIN32_SOURCES
    ${VSTGUI_COMMON_SOURCES}
    vstgui/lib/platform/win32/d2ddrawcontext.cpp
    vstgui/lib/platform/win32/d2dimage.cpp
    vstgui/lib/platform/win32/dwritefonts.cpp
    vstgui/lib/platform/win32/dwritetext.cpp
    vstgui/lib/platform/win32/win32factory.cpp
    vstgui/lib/platform/win32/win32window.cpp)

add_library(vstgui STATIC ${VSTGUI_WIN32_SOURCES})
target_include_directories(vstgui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vstgui PUBLIC d2d1 dwrite windowscodecs ole32 uuid Threads::Threads)
mfk_warnings(vstgui)
