# The stand-in's Windows build: the platform-neutral core, drawn with Direct2D and DirectWrite.
set(VSTGUI_WIN32_SOURCES
    vstgui/lib/cdrawdefs.cpp
    vstgui/lib/cfont.cpp
    vstgui/lib/cgraphicspath.cpp
    vstgui/lib/events.cpp
    vstgui/lib/platform/win32/dwritefonts.cpp
    vstgui/lib/platform/win32/win32factory.cpp)

add_library(vstgui STATIC ${VSTGUI_WIN32_SOURCES})
target_include_directories(vstgui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vstgui PUBLIC d2d1 dwrite windowscodecs ole32 uuid Threads::Threads)
mfk_warnings(vstgui)
