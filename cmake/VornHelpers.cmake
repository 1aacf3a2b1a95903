# vorn_add_test_dir(<dir>): every .cpp under tests/<dir> becomes one test executable.
function(vorn_add_test_dir dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${dir})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE vorn_testing GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "VORN_CONTENT_DIR=${VORN_CONTENT_DIR}")
endfunction()
