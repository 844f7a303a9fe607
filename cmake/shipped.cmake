# mfk_shipped_binary(target [EXPORTS symbol...]): what every Linux module and program that
# reaches users is linked with, included by the top-level CMakeLists.
# - The C++ library (libstdc++) is linked in, so a host or system with an older libstdc++ than
#   this build's loads it; what stays dynamic is the C library, libgcc_s (which the C library
#   itself needs; its newest symbol version is GCC_4.2.0) and the system libraries hosts load
#   themselves (Cairo, Pango, xcb). libgcc's static unwinder would need glibc 2.35
#   (_dl_find_object), and the parts of libstdc++ nothing calls glibc 2.36 (arc4random, from
#   std::random_device), so libgcc stays shared and unused sections are dropped. Not in the
#   sanitizer and fuzz builds, whose runtimes take over the shared runtime's allocation and
#   exception entry points.
# - Nothing is exported but the EXPORTS (a module's entry points), and the static libraries'
#   symbols stay local, so a host's own copies of the same names never bind to ours.
# - Libraries none of whose symbols it uses are not recorded as needed.
# Windows links everything statically already (cmake/windows.cmake).
function(mfk_shipped_binary target)
  cmake_parse_arguments(S "" "" "EXPORTS" ${ARGN})
  if(WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed)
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
