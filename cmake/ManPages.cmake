# Manual pages, made at build time by help2man from each program's own --help,
# so they cannot drift from it; gzip -n keeps the files reproducible.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(VARNA_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${VARNA_MAN_DIR})

# varna_man_page(NAME COMMAND SUMMARY [DEPENDS target])
function(varna_man_page name command summary)
  cmake_parse_arguments(PAGE "" "DEPENDS" "" ${ARGN})
  set(page ${VARNA_MAN_DIR}/${name}.1)
  # HOME='~' and no XDG_DATA_HOME: the data folder varna-ctl names in its
  # --help reads as the reader's own, not the build machine's.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env HOME=~ --unset=XDG_DATA_HOME
            ${HELP2MAN} --no-info --no-discard-stderr --section=1
            --version-string=${PROJECT_VERSION} --name=${summary} --output=${page} ${command}
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${PAGE_DEPENDS}
    WORKING_DIRECTORY ${VARNA_MAN_DIR}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VARNA_MAN_PAGES ${page}.gz)
endfunction()

varna_man_page(varna $<TARGET_FILE:varna> "configuration tool of the VARNA conference system"
               DEPENDS varna)
varna_man_page(varna-ctl $<TARGET_FILE:varna-ctl>
               "status, snapshots, restore and the room list of VARNA rooms" DEPENDS varna-ctl)
varna_man_page(varna-sim $<TARGET_FILE:varna-sim> "simulated VARNA central units"
               DEPENDS varna-sim)
varna_man_page(varna-launcher ${CMAKE_SOURCE_DIR}/packaging/varna-launcher
               "start the VARNA configuration tool in the per-user data folder"
               DEPENDS ${CMAKE_SOURCE_DIR}/packaging/varna-launcher)
get_property(VARNA_MAN_PAGES GLOBAL PROPERTY VARNA_MAN_PAGES)
add_custom_target(varna-man ALL DEPENDS ${VARNA_MAN_PAGES})
