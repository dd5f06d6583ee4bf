# Keeps the program's folders in their order: a folder of src/ and of
# include/Kestrova/ includes the headers of its own folder and of the folders
# below it, never of one above. The tests run it:
#
#   cmake -DKESTROVA_DIR=<this folder> -P CheckLayers.cmake
#
# From the bottom up:
#
#   base        what several features use and that knows none of them
#   model       the shortcut registry, the running applications, their windows
#   windows  shortcuts  screens
#               features, which know nothing of each other
#   switcher    the feature that opens the windows list, so it knows that one
#   app         the application delegate and the storyboard's classes
cmake_minimum_required(VERSION 3.25)

set(layers base model windows shortcuts screens switcher app)
set(below_base)
set(below_model base)
set(below_windows base model)
set(below_shortcuts base model)
set(below_screens base model)
set(below_switcher base model windows)
set(below_app base model windows shortcuts screens switcher)
list(JOIN layers ", " order)

if(NOT IS_DIRECTORY "${KESTROVA_DIR}/src")
  message(FATAL_ERROR "No program sources in \"${KESTROVA_DIR}\"")
endif()

file(GLOB_RECURSE files RELATIVE "${KESTROVA_DIR}" "${KESTROVA_DIR}/src/*" "${KESTROVA_DIR}/include/*")
set(faults)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^(src|include/Kestrova)/([^/]+)/[^/]+$" OR NOT CMAKE_MATCH_2 IN_LIST layers)
    list(APPEND faults "${file} is in none of the folders ${order}")
    continue()
  endif()
  set(layer ${CMAKE_MATCH_2})
  file(STRINGS "${KESTROVA_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"Kestrova/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"Kestrova/([^/\"]+)/[^/\"]+\"")
      list(APPEND faults "${file}: ${line} names no folder")
    elseif(NOT CMAKE_MATCH_1 STREQUAL layer AND NOT CMAKE_MATCH_1 IN_LIST below_${layer})
      list(APPEND faults "${file}: ${line} reaches ${CMAKE_MATCH_1}, which is not below ${layer}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the order of the program's folders:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep the order ${order}")
