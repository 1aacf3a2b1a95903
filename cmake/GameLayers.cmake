# vorn_add_game_layers(<folder>...): one library per game folder, in the order given (lowest
# first), plus vorn_game, which links them all for app/, tools and tests that need the whole game.
# A folder with no sources (yet) is an interface library, so the chain holds while folders fill.
function(vorn_add_game_layers)
  set(layers ${ARGN})
  string(REPLACE ";" "," layer_arg "${layers}")
  set(check_args -DVORN_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DVORN_GAME_LAYERS=${layer_arg})

  # Checked once now, so a wrong include fails the configure step too.
  execute_process(COMMAND ${CMAKE_COMMAND} ${check_args} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE check_result)
  if(NOT check_result EQUAL 0)
    message(FATAL_ERROR "The game's folders include each other against their order (see above)")
  endif()

  # And again by the build whenever a source of a checked folder changes.
  set(checked_sources)
  foreach(folder engine platform content ${layers})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h
         ${CMAKE_SOURCE_DIR}/${folder}/*.hpp ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.inl)
    list(APPEND checked_sources ${folder_sources})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} ${check_args} -DVORN_STAMP=${stamp}
                             -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
                     DEPENDS ${checked_sources} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
                     COMMENT "Checking the include order of the game's folders" VERBATIM)
  add_custom_target(vorn_layer_check DEPENDS ${stamp})

  set(previous "")
  set(pch_from "")
  foreach(folder ${layers})
    set(target vorn_${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    if(sources)
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
      if(previous)
        target_link_libraries(${target} PUBLIC ${previous})
      else()
        target_link_libraries(${target} PUBLIC vorn_engine vorn_platform vorn_content)
      endif()
      # Every layer compiles with the same flags, so one precompiled header serves them all.
      if(pch_from)
        target_precompile_headers(${target} REUSE_FROM ${pch_from})
      else()
        vorn_use_pch(${target} common)
        set(pch_from ${target})
      endif()
      add_dependencies(${target} vorn_layer_check)
    else()
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
      if(previous)
        target_link_libraries(${target} INTERFACE ${previous})
      else()
        target_link_libraries(${target} INTERFACE vorn_engine vorn_platform vorn_content)
      endif()
    endif()
    set(previous ${target})
  endforeach()

  add_library(vorn_game INTERFACE)
  target_link_libraries(vorn_game INTERFACE ${previous})
  add_dependencies(vorn_game vorn_layer_check)
endfunction()
