# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: fortified libc calls, the stack protector, format checks, and
# relocations made read-only and bound at start. Optimisation and debug
# information stay the build type's, and source paths stay as they are (the
# tests name their own files).
option(VARNA_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT VARNA_HARDEN)
  return()
endif()
find_program(VARNA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VARNA_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found (package dpkg-dev): building without hardening")
  return()
endif()

# The words of one dpkg-buildflags variable minus those the build type sets.
function(varna_buildflags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${VARNA_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*|f[a-z]*-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

varna_buildflags(CPPFLAGS cppflags)
varna_buildflags(CXXFLAGS cxxflags)
varna_buildflags(LDFLAGS ldflags)
# Fortified calls need optimisation (an unoptimised build would only warn),
# and AddressSanitizer checks those calls itself: the fortified copies would
# hide them from it.
if(VARNA_SANITIZE)
  list(FILTER cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
foreach(flag IN LISTS cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options(${cxxflags})
add_link_options(${ldflags})
