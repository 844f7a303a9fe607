# mfk_shipped_binary(target [EXPORTS symbol...]): what every Linux module and program that
# reaches users is linked with, included by the top-level CMakeLists.
# - The C++ library (libstdc++) is linked in, so a host or system with an older libstdc++ than
#   this build's loads it; what stays dynamic is the C library, libgcc_s (which the C library
#   itself needs; its newest symbol version is GCC_4.2.0) and the system libraries hosts load
#   themselves (Cairo, Pango, xcb). libgcc's static unwinder would need glibc 2.35
#   (_dl_find_object), and the parts of libstdc++ nothing calls glibc 2.36 (arc4random, from
#   std::random_device), so libgcc stays shared and unused sections are dropped (GNU ld keeps
#   some where a system library refers into the C++ library: formats/jack/GlibcCompat.cpp).
#   Not in the sanitizer and fuzz builds, whose runtimes take over the shared runtime's
#   allocation and exception entry points.
# - Nothing is exported but the EXPORTS (a module's entry points), and the static libraries'
#   symbols stay local, so a host's own copies of the same names never bind to ours.
# - Libraries none of whose symbols it uses are not recorded as needed; every symbol is bound
#   at load time and the relocated data made read-only then, as Debian hardens its binaries.
# Windows links everything statically already (cmake/windows.cmake).
function(mfk_shipped_binary target)
  cmake_parse_arguments(S "" "" "EXPORTS" ${ARGN})
  if(WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed -Wl,-z,relro,-z,now)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
    list(JOIN S_EXPORTS ";\n    " globals)
    if(globals)
      set(globals "global:\n    ${globals};\n  ")
    endif()
    file(WRITE ${script}.new "{\n  ${globals}local:\n    *;\n};\n")
    file(COPY_FILE ${script}.new ${script} ONLY_IF_DIFFERENT)
    target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
  if(NOT (MFK_SANITIZE OR MFK_FUZZ OR MFK_TSAN))
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--gc-sections)
  endif()
endfunction()

# What the archives and packages hold (scripts/package.sh reads it from the build tree's
# shipping.txt): one entry per thing that ships, "KIND TARGET [FOLDER]". KIND vst3 and lv2 are
# bundles, FOLDER their folder in the build tree; bin is a program, found through its target.
# An entry whose target a build does not define is left out of that build's list.
set(MFK_SHIPPED
  "vst3 vxm_barvox vxm_barvox.vst3"
  "lv2 vxm_barvox_lv2 vxm_barvox.lv2"
  "bin vxm-barvox"
  "bin barvox-render-shipped"
)

# Writes shipping.txt, "KIND TARGET PATH" a line; called once every target is defined.
function(mfk_write_shipping_list)
  set(lines)
  foreach(entry IN LISTS MFK_SHIPPED)
    separate_arguments(fields UNIX_COMMAND "${entry}")
    list(GET fields 0 kind)
    list(GET fields 1 target)
    if(NOT TARGET ${target})
      continue()
    endif()
    if(kind STREQUAL "bin")
      string(APPEND lines "${kind} ${target} $<TARGET_FILE:${target}>\n")
    else()
      list(GET fields 2 folder)
      string(APPEND lines "${kind} ${target} ${CMAKE_BINARY_DIR}/${folder}\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/shipping.txt CONTENT "${lines}")
endfunction()
