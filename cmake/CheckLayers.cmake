# Include check for the layers of the tree, run at configure time and again by the build whenever
# a source changes:  cmake -DVORN_SOURCE_DIR=<root> -DVORN_GAME_LAYERS=a,b,c [-DVORN_STAMP=<file>]
#                    -P CheckLayers.cmake
#
# engine/ includes only engine/; platform/ adds engine/; content/ adds engine/. A game folder
# includes engine/, platform/, content/, itself and the game folders listed before it. So a game
# folder that includes one listed after it, or the engine reaching into the game, fails here, and
# no cycle between two folders can build. app/, tools/, server/, tests/, bench/ and fuzz/ sit on
# top and may include anything.
cmake_minimum_required(VERSION 3.25)
if(NOT VORN_SOURCE_DIR OR NOT VORN_GAME_LAYERS)
  message(FATAL_ERROR "CheckLayers.cmake needs VORN_SOURCE_DIR and VORN_GAME_LAYERS")
endif()
string(REPLACE "," ";" layers "${VORN_GAME_LAYERS}")
set(top_folders app tools server tests bench fuzz)
set(checked_folders engine platform content ${layers} ${top_folders})

set(allowed_engine engine)
set(allowed_platform engine platform)
set(allowed_content engine content)
set(below engine platform content)
foreach(layer ${layers})
  set(allowed_${layer} ${below} ${layer})
  list(APPEND below ${layer})
endforeach()

set(violations "")
foreach(folder engine platform content ${layers})
  if(NOT IS_DIRECTORY "${VORN_SOURCE_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files "${VORN_SOURCE_DIR}/${folder}/*.h" "${VORN_SOURCE_DIR}/${folder}/*.hpp"
       "${VORN_SOURCE_DIR}/${folder}/*.cpp" "${VORN_SOURCE_DIR}/${folder}/*.inl")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"([A-Za-z0-9_]+)/" _ "${line}")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target IN_LIST checked_folders OR target IN_LIST allowed_${folder})
        continue()
      endif()
      file(RELATIVE_PATH shown "${VORN_SOURCE_DIR}" "${file}")
      string(STRIP "${line}" line)
      string(REPLACE ";" " " allowed "${allowed_${folder}}")
      string(APPEND violations "\n  ${shown}: ${line}  (${folder}/ may include: ${allowed})")
    endforeach()
  endforeach()
endforeach()

if(violations)
  string(REPLACE ";" " " order "${layers}")
  message(FATAL_ERROR "Include against the layer order (engine, platform, content, then ${order}):"
                      "${violations}\n")
endif()
if(VORN_STAMP)
  file(TOUCH "${VORN_STAMP}")
endif()
