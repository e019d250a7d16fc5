# Helpers that every folder uses to declare its library, tests and benchmarks.

set(VARN_PCH_HEADERS
  "${CMAKE_SOURCE_DIR}/cmake/PchStdlib.h" <algorithm> <cstdint> <functional> <memory> <optional> <string> <string_view> <utility> <variant> <vector>
  <QtCore/QByteArray> <QtCore/QHash> <QtCore/QList> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>)

# Two precompiled headers serve the whole tree, one for the libraries and one with GoogleTest for the tests. Each is
# built once, in a small target of its own, and every other target reuses it: a precompiled header per target cost
# more than half a minute of processor time each.
function(varn_pch_host name)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/PchHost.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Core QCoro6::Core ${ARGN})
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
varn_pch_host(varn_pch_lib)
target_precompile_headers(varn_pch_lib PRIVATE ${VARN_PCH_HEADERS})
if(VARN_BUILD_TESTS)
  varn_pch_host(varn_pch_test GTest::gtest)
  target_precompile_headers(varn_pch_test PRIVATE ${VARN_PCH_HEADERS} <gtest/gtest.h>)
endif()

function(varn_pch target host)
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# varn_library(name SOURCES ... [DEPS ...] [PUBLIC_DEPS ...] [PCH header ...])
# A static library for one folder of src/; its include root is src/ so headers read as "base/Value.h". PCH gives a
# large library a precompiled header of its own, the shared one's headers plus those most of its sources include.
function(varn_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  if(A_PCH)
    list(TRANSFORM A_PCH PREPEND "${CMAKE_SOURCE_DIR}/src/")
    target_precompile_headers(${name} PRIVATE ${VARN_PCH_HEADERS} ${A_PCH})
  else()
    varn_pch(${name} varn_pch_lib)
  endif()
  # Only large libraries batch their sources: there it saves the most, and small ones keep their file-local names.
  list(LENGTH A_SOURCES source_count)
  if(VARN_UNITY AND source_count GREATER 16)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARN_UNITY_BATCH})
  endif()
endfunction()

# A test binary's time limit only catches a hang: it leaves room for one wait of a test to reach its own cap
# (testsupport::kHangCapMs, five minutes) and report it. The instrumented tree runs each several times slower.
if(VARN_FUZZ)
  set(VARN_TEST_TIMEOUT 2400)
else()
  set(VARN_TEST_TIMEOUT 1200)
endif()

# varn_test(name SOURCES ... DEPS ... [GUI | WIDGETS] [ARGS ...])
# One GoogleTest binary per folder, registered with CTest as one test that runs offscreen, with ARGS on its command
# line. WIDGETS gives it a widget application (for the web view).
function(varn_test name)
  cmake_parse_arguments(A "GUI;WIDGETS" "" "SOURCES;DEPS;ARGS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_WIDGETS)
    target_link_libraries(${name} PRIVATE varn_test_main_widgets)
  elseif(A_GUI)
    target_link_libraries(${name} PRIVATE varn_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE varn_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  varn_pch(${name} varn_pch_test)
  # Test sources parse the same heavy headers over and over: batching them saves most of a cold build.
  list(LENGTH A_SOURCES source_count)
  if(VARN_UNITY AND source_count GREATER 4)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARN_UNITY_BATCH})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=yes ${A_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${VARN_TEST_TIMEOUT})
endfunction()

# varn_test_shards(name binary count [ENV var=value ...] [ARGS ...]): more CTest entries for a test binary, name_0 …
# name_<count-1>, each running one share of the cases that ARGS select, so that the long cases of one binary run
# beside each other. They are long: CTest starts them first (COST), so that the run does not end waiting on them.
function(varn_test_shards name binary count)
  cmake_parse_arguments(A "" "" "ENV;ARGS" ${ARGN})
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}_${index} COMMAND ${binary} --gtest_color=yes ${A_ARGS} ${A_UNPARSED_ARGUMENTS})
    set_tests_properties(${name}_${index} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${index};${A_ENV}"
      TIMEOUT ${VARN_TEST_TIMEOUT} COST 1000)
  endforeach()
endfunction()

# varn_memcheck(name TARGET binary [TIMEOUT seconds] [ARGS ...] [VALGRIND_ARGS ...]): runs a test binary under
# valgrind's memory checker, offscreen, failing on any report. Qt's regular-expression JIT reads memory that valgrind
# cannot follow, so it is turned off there and undefined values are checked like every other error.
find_program(VALGRIND valgrind)
function(varn_memcheck name)
  cmake_parse_arguments(A "" "TARGET;TIMEOUT" "ARGS;VALGRIND_ARGS" ${ARGN})
  if(NOT VALGRIND)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${VALGRIND} -q --error-exitcode=9 ${A_VALGRIND_ARGS} $<TARGET_FILE:${A_TARGET}> ${A_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0"
                                          TIMEOUT ${A_TIMEOUT})
endfunction()

# varn_bench(name SOURCES ... DEPS ... [QT_APP | GUI]): built with the tree, never run by the tests. Every program
# lands in bench/ of the build, where scripts/bench looks. QT_APP gives it a main() that runs the benchmarks inside a
# QCoreApplication, GUI one inside an offscreen QGuiApplication.
function(varn_bench name)
  cmake_parse_arguments(A "QT_APP;GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE varn_bench_main_gui)
  elseif(A_QT_APP)
    target_link_libraries(${name} PRIVATE varn_bench_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# varn_add_subfolders(): every direct subfolder of the calling folder that has a CMakeLists.txt joins, in name order.
function(varn_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
