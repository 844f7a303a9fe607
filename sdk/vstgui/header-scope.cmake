# What each of the stand-in's headers may make visible: no more than VSTGUI 4.14.2's header of
# the same name, so that a file that builds here also builds against VSTGUI. Paths are below
# vstgui/lib/. check-header-scope.cmake checks the includes; vstgui_write_scope_probes writes the
# sources that check the classes. scripts/check-real-vstgui.sh checks these tables against a
# VSTGUI checkout.

# The stand-in's headers that VSTGUI has, each with the others of them that VSTGUI's header of
# that name includes, directly or through further headers.
set(VSTGUI_SCOPE_REACH
  "cbuttonstate.h: vstguibase.h"
  "ccolor.h: vstguibase.h vstguifwd.h"
  "cdrawcontext.h: ccolor.h cdrawdefs.h cfont.h cgraphicstransform.h clinestyle.h cpoint.h crect.h cstring.h vstguibase.h vstguifwd.h"
  "cdrawdefs.h: vstguibase.h vstguifwd.h"
  "cfont.h: cstring.h vstguibase.h vstguifwd.h"
  "cframe.h: cbuttonstate.h cdrawdefs.h cgraphicstransform.h cpoint.h crect.h cview.h cviewcontainer.h platform/iplatformframecallback.h vstguibase.h vstguifwd.h"
  "cgraphicspath.h: ccolor.h cpoint.h crect.h vstguibase.h vstguifwd.h"
  "cgraphicstransform.h: cpoint.h crect.h vstguibase.h"
  "clinestyle.h: vstguibase.h vstguifwd.h"
  "controls/ccontrol.h: cbuttonstate.h cgraphicstransform.h cpoint.h crect.h cview.h vstguibase.h vstguifwd.h"
  "controls/coptionmenu.h: cbuttonstate.h ccolor.h cdrawdefs.h cfont.h cgraphicstransform.h controls/ccontrol.h controls/cparamdisplay.h cpoint.h crect.h cstring.h cview.h vstguibase.h vstguifwd.h"
  "controls/cparamdisplay.h: cbuttonstate.h ccolor.h cdrawdefs.h cfont.h cgraphicstransform.h controls/ccontrol.h cpoint.h crect.h cstring.h cview.h vstguibase.h vstguifwd.h"
  "controls/ctextedit.h: cbuttonstate.h ccolor.h cdrawdefs.h cfont.h cgraphicstransform.h controls/ccontrol.h controls/cparamdisplay.h controls/ctextlabel.h cpoint.h crect.h cstring.h cview.h platform/iplatformtextedit.h vstguibase.h vstguifwd.h"
  "controls/ctextlabel.h: cbuttonstate.h ccolor.h cdrawdefs.h cfont.h cgraphicstransform.h controls/ccontrol.h controls/cparamdisplay.h cpoint.h crect.h cstring.h cview.h vstguibase.h vstguifwd.h"
  "controls/icontrollistener.h: cbuttonstate.h vstguibase.h vstguifwd.h"
  "cpoint.h: vstguibase.h"
  "crect.h: cpoint.h vstguibase.h"
  "cstring.h: vstguibase.h vstguifwd.h"
  "cview.h: cbuttonstate.h cgraphicstransform.h cpoint.h crect.h vstguibase.h vstguifwd.h"
  "cviewcontainer.h: cbuttonstate.h cdrawdefs.h cgraphicstransform.h cpoint.h crect.h cview.h vstguibase.h vstguifwd.h"
  "cvstguitimer.h: platform/iplatformtimer.h vstguibase.h vstguifwd.h"
  "events.h: cbuttonstate.h cpoint.h vstguibase.h vstguifwd.h"
  "platform/iplatformframe.h: cbuttonstate.h cpoint.h crect.h cstring.h events.h platform/iplatformframecallback.h vstguibase.h vstguifwd.h"
  "platform/iplatformframecallback.h: vstguibase.h vstguifwd.h"
  "platform/iplatformfont.h: vstguibase.h vstguifwd.h"
  "platform/iplatformtextedit.h: ccolor.h cdrawdefs.h cfont.h cpoint.h crect.h cstring.h vstguibase.h vstguifwd.h"
  "platform/iplatformtimer.h: vstguibase.h"
  "platform/linux/linuxfactory.h: platform/platformfactory.h platform/platformfwd.h vstguibase.h vstguifwd.h"
  "platform/linux/x11platform.h: cbuttonstate.h ccolor.h cfont.h cpoint.h crect.h cstring.h events.h platform/iplatformframe.h platform/iplatformframecallback.h platform/platform_x11.h vstguibase.h vstguifwd.h"
  "platform/linux/x11timer.h: cbuttonstate.h ccolor.h cfont.h cpoint.h crect.h cstring.h events.h platform/iplatformframe.h platform/iplatformframecallback.h platform/iplatformtimer.h platform/platform_x11.h vstguibase.h vstguifwd.h"
  "platform/platform_x11.h: cbuttonstate.h cpoint.h crect.h cstring.h events.h platform/iplatformframe.h platform/iplatformframecallback.h vstguibase.h vstguifwd.h"
  "platform/platformfactory.h: platform/platformfwd.h vstguibase.h vstguifwd.h"
  "platform/platformfwd.h: vstguibase.h"
  "platform/win32/win32factory.h: cstring.h platform/platformfactory.h platform/platformfwd.h vstguibase.h vstguifwd.h"
  "vstguibase.h:"
  "vstguifwd.h: vstguibase.h"
  "vstguiinit.h: platform/platformfwd.h vstguibase.h"
)

# The stand-in's own headers for its back ends; VSTGUI has none of these names, and none of the
# headers above may include them.
set(VSTGUI_SCOPE_OWN
  platform/common/cairotext.h
  platform/common/drawcontextstate.h
  platform/common/frameimpl.h
  platform/common/frameoverlays.h
  platform/common/immortal.h
  platform/linux/x11backend.h
  platform/linux/x11childwindow.h
  platform/linux/x11connection.h
  platform/linux/x11fallbackrunloop.h
  platform/linux/x11keyboard.h
  platform/offscreen.h
  platform/win32/d2dimage.h
  platform/win32/dwritefonts.h
  platform/win32/dwritetext.h
  platform/win32/win32platform.h
)

# Where VSTGUI defines each class that vstguifwd.h declares and the stand-in defines.
set(VSTGUI_SCOPE_HOMES
  "cbuttonstate.h: CButtonState"
  "ccolor.h: CColor"
  "cdrawcontext.h: CDrawContext"
  "cdrawdefs.h: CDrawMode"
  "cfont.h: CFontDesc"
  "cframe.h: CFrame VSTGUIEditorInterface"
  "cgraphicspath.h: CGraphicsPath"
  "cgraphicstransform.h: CGraphicsTransform"
  "clinestyle.h: CLineStyle"
  "controls/ccontrol.h: CControl"
  "controls/coptionmenu.h: CCommandMenuItem CMenuItem COptionMenu"
  "controls/cparamdisplay.h: CParamDisplay"
  "controls/ctextedit.h: CTextEdit"
  "controls/ctextlabel.h: CTextLabel"
  "controls/icontrollistener.h: IControlListener"
  "cpoint.h: CPoint"
  "crect.h: CRect"
  "cstring.h: UTF8String"
  "cview.h: CView"
  "cviewcontainer.h: CViewContainer"
  "cvstguitimer.h: CVSTGUITimer"
  "events.h: Event KeyboardEvent ModifierEvent Modifiers MouseCancelEvent MouseDownEvent MouseDownUpMoveEvent MouseEnterEvent MouseEvent MouseExitEvent MouseMoveEvent MousePositionEvent MouseUpEvent MouseWheelEvent"
  "platform/iplatformframe.h: IPlatformFrame"
  "platform/iplatformframecallback.h: IPlatformFrameCallback IPlatformFrameConfig"
  "platform/iplatformfont.h: IPlatformFont"
  "platform/iplatformtextedit.h: IPlatformTextEdit IPlatformTextEditCallback"
  "platform/iplatformtimer.h: IPlatformTimer IPlatformTimerCallback"
  "platform/platformfactory.h: IPlatformFactory"
)

# vstgui_scope_entry(table header out): the names after "header:" in table's entry for header,
# or "NOTFOUND" when the table has none.
function(vstgui_scope_entry table header out)
  set(value NOTFOUND)
  foreach(entry IN LISTS ${table})
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} key)
    if(key STREQUAL header)
      math(EXPR start "${colon} + 1")
      string(SUBSTRING "${entry}" ${start} -1 names)
      string(STRIP "${names}" names)
      set(value "")
      if(names)
        separate_arguments(value UNIX_COMMAND "${names}")
      endif()
      break()
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# vstgui_scope_headers(table out): the headers a table has entries for.
function(vstgui_scope_headers table out)
  set(keys)
  foreach(entry IN LISTS ${table})
    string(REGEX REPLACE ":.*" "" key "${entry}")
    list(APPEND keys ${key})
  endforeach()
  set(${out} ${keys} PARENT_SCOPE)
endfunction()

# vstgui_write_scope_probes(dir out [SKIP_PREFIXES ...]): one source per header of
# VSTGUI_SCOPE_REACH, written to dir, that includes only that header and then asserts that every
# class of VSTGUI_SCOPE_HOMES whose home is neither that header nor one it reaches is still
# incomplete. The sources' paths go to out. Headers that start with one of the prefixes get no
# source (a platform the build does not have).
function(vstgui_write_scope_probes dir out)
  cmake_parse_arguments(P "" "" "SKIP_PREFIXES" ${ARGN})
  vstgui_scope_headers(VSTGUI_SCOPE_REACH headers)
  vstgui_scope_headers(VSTGUI_SCOPE_HOMES homes)
  set(sources)
  foreach(header IN LISTS headers)
    set(skip FALSE)
    foreach(prefix IN LISTS P_SKIP_PREFIXES)
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    vstgui_scope_entry(VSTGUI_SCOPE_REACH "${header}" reach)
    set(text "// Written by header-scope.cmake: the classes that vstgui/lib/${header} leaves declared\n")
    string(APPEND text "// only, as VSTGUI's header of that name does.\n")
    string(APPEND text "#include \"vstgui/lib/${header}\"\n#include \"vstgui/lib/vstguifwd.h\"\n\n")
    string(APPEND text "namespace\n{\ntemplate <class T, class = void> constexpr bool complete = false;\n")
    string(APPEND text "template <class T> constexpr bool complete<T, decltype(void(sizeof(T)))> = true;\n")
    string(APPEND text "} // namespace\n\n")
    foreach(home IN LISTS homes)
      if(home STREQUAL header OR home IN_LIST reach)
        continue()
      endif()
      vstgui_scope_entry(VSTGUI_SCOPE_HOMES "${home}" classes)
      foreach(class IN LISTS classes)
        string(APPEND text "static_assert(!complete<VSTGUI::${class}>, \"vstgui/lib/${header} defines \"\n")
        string(APPEND text "              \"VSTGUI::${class}, which VSTGUI's only declares (it is defined in \"\n")
        string(APPEND text "              \"vstgui/lib/${home})\");\n")
      endforeach()
    endforeach()
    string(MAKE_C_IDENTIFIER "${header}" name)
    file(CONFIGURE OUTPUT "${dir}/${name}.cpp" CONTENT "${text}" @ONLY)
    list(APPEND sources "${dir}/${name}.cpp")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
