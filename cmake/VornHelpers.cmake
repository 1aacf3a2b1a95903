# vorn_use_pch(<target> common|test|cli|desktop|bench): precompiles the heavy shared headers for a
# target.
# Debug builds spend most of their time parsing the same JSON, fmt, glm, gtest and CLI11 headers.
function(vorn_use_pch target kind)
  if(kind STREQUAL "test")
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Test.h)
  elseif(kind STREQUAL "cli")
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Cli.h)
  elseif(kind STREQUAL "desktop")
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Desktop.h)
  elseif(kind STREQUAL "bench")
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Bench.h)
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Common.h)
  endif()
endfunction()

# vorn_reuse_test_pch(<target>): the first test executable builds the test precompiled header and
# the others reuse it instead of building their own (each costs seconds and a few hundred
# megabytes in debug builds). Executables share it, not libraries: they compile position
# independent for executables. Extra definitions of a test target (VORN_SERVER_EXE, ...) do not
# appear in the precompiled headers.
function(vorn_reuse_test_pch target)
  get_property(first GLOBAL PROPERTY VORN_TEST_PCH_TARGET)
  if(first)
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    vorn_use_pch(${target} test)
    set_property(GLOBAL PROPERTY VORN_TEST_PCH_TARGET ${target})
  endif()
endfunction()

# vorn_add_test_dir(<dir>): every .cpp under tests/<dir> becomes one test executable. It links
# the libraries named in VORN_TEST_LINK_<dir> (the layer it tests) with the engine-only test
# helpers, or vorn_testing (the helpers and the whole game with its scenes) when that is not set.
function(vorn_add_test_dir dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${dir})
  add_executable(${target} ${sources})
  if(DEFINED VORN_TEST_LINK_${dir})
    set(tested ${VORN_TEST_LINK_${dir}} vorn_test_support)
  else()
    set(tested vorn_testing)
  endif()
  target_link_libraries(${target} PRIVATE ${tested} GTest::gtest_main GTest::gmock)
  vorn_reuse_test_pch(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "VORN_CONTENT_DIR=${VORN_CONTENT_DIR}")
endfunction()
