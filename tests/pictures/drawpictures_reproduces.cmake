# drawpictures still draws assets/pictures: the six pictures and the layout
# are drawn afresh into a folder of this test's own and compared with the
# committed files byte for byte, and no file is missing on either side.
#   cmake -DDRAWPICTURES=... -DPICTURES=assets/pictures -DOUT=folder -P this
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${DRAWPICTURES}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "drawpictures ${OUT} ended with ${status}")
endif()

file(GLOB drawn RELATIVE "${OUT}" "${OUT}/*")
file(GLOB committed RELATIVE "${PICTURES}" "${PICTURES}/*")
list(REMOVE_ITEM committed README.md)
list(SORT drawn)
list(SORT committed)
if(NOT drawn STREQUAL committed)
  message(FATAL_ERROR "drawpictures wrote [${drawn}], assets/pictures holds [${committed}]")
endif()
foreach(name IN LISTS drawn)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${PICTURES}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} as drawpictures draws it differs from assets/pictures/${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
