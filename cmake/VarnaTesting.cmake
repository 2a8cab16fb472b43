# varna_add_gtest(<target> SOURCES ... LIBS ... [NETNS] [DISPLAY] [OFFSCREEN])
#   NETNS     runs the test inside a private network namespace (multicast)
#   DISPLAY   runs the test under its own Xvfb (real windows)
#   OFFSCREEN runs the test with Qt's offscreen platform (panels, images)
# TIMEOUT (seconds) is what a plain build needs at most on a loaded machine; a
# sanitizer build is several times slower, so its bounds are scaled.
if(VARNA_SANITIZE)
  set(VARNA_TIMEOUT_SCALE 4)
else()
  set(VARNA_TIMEOUT_SCALE 1)
endif()

# One CTest entry per test binary; the working directory is a scratch folder
# of its own so that files such as demodb.db never collide.
function(varna_add_gtest target)
  cmake_parse_arguments(ARG "NETNS;DISPLAY;OFFSCREEN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set(wrapper)
  if(ARG_NETNS)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/scripts/netns)
  endif()
  if(ARG_DISPLAY)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/scripts/with-xvfb)
  endif()
  set(workdir ${CMAKE_BINARY_DIR}/testrun/${target})
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${target} COMMAND ${wrapper} $<TARGET_FILE:${target}>
           WORKING_DIRECTORY ${workdir})
  set(env "VARNA_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "VARNA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(ARG_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${env}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${VARNA_TIMEOUT_SCALE}")
  set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout})
endfunction()

# varna_add_e2e(<name> <script>): the real program under its own Xvfb, inside a
# private network namespace, against varna-sim. The script gets both paths.
function(varna_add_e2e name script)
  set(workdir ${CMAKE_BINARY_DIR}/testrun/${name})
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/netns ${CMAKE_SOURCE_DIR}/scripts/with-xvfb
            ${script} $<TARGET_FILE:varna> $<TARGET_FILE:varna-sim>
    WORKING_DIRECTORY ${workdir})
  # Each step of a script waits for its own condition with its own deadline
  # (tests/e2e/waits.sh); this bounds the whole script.
  math(EXPR timeout "300 * ${VARNA_TIMEOUT_SCALE}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()
