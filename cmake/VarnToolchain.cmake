# Compiler, linker and cache settings shared by every target.
find_program(VARN_CCACHE ccache)
if(VARN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VARN_CCACHE})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without it clang stamps each precompiled header with its time and the cache cannot reuse what includes it.
    add_compile_options(-Xclang -fno-pch-timestamp)
  endif()
endif()

find_program(VARN_LLD ld.lld)
if(VARN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -fdiagnostics-color=always)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Widgets take their parameters as aggregates with designated initializers, where leaving fields out is the point.
  add_compile_options(-Wno-missing-designated-field-initializers)
endif()
if(VARN_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g")
else()
  set(CMAKE_CXX_FLAGS_DEBUG "-O0")
endif()
if(VARN_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A batch includes its sources, so GCC takes each for a header and warns about its file-local types.
  add_compile_options(-Wno-subobject-linkage)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# A fuzzing tree (clang): every library instrumented for libFuzzer, ASan and UBSan. Clang 14 cannot emit the
# function sanitizer's data for coroutines, so that one check is left out.
option(VARN_FUZZ "Build the fuzz targets (clang)" OFF)
if(VARN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function)
  add_link_options(-fsanitize=address,undefined)
endif()

set(CMAKE_AUTOMOC OFF)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Concurrent Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3.10 REQUIRED)
if(VARN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  enable_testing()
endif()
if(VARN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
