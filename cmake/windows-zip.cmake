# The zip of the Windows programs (`make windows`): build-windows/
# krandolite-intro-windows-x64.zip with the two programs under their
# installed names, images.dat (the native build's, INTRO_IMAGES_DAT), the
# README and the LICENSE. Everything in it runs from the folder it is
# unpacked to.
set(INTRO_IMAGES_DAT "" CACHE FILEPATH "images.dat to ship (made by the native build)")
set(INTRO_ICON_PNG "" CACHE FILEPATH "the 256x256 icon of the window program (the native build's)")

# The window program carries the desktop icon (as an icon resource, made
# from the native build's PNG), for Explorer and the window's title bar.
if(INTRO_ICON_PNG)
  enable_language(RC)
  set(INTRO_ICO ${CMAKE_BINARY_DIR}/krandolite-intro.ico)
  add_custom_command(
    OUTPUT ${INTRO_ICO}
    COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/windows-ico.sh ${INTRO_ICON_PNG} ${INTRO_ICO}
    DEPENDS ${INTRO_ICON_PNG} ${PROJECT_SOURCE_DIR}/scripts/windows-ico.sh
    COMMENT "Making the program's icon"
    VERBATIM)
  set(INTRO_RC ${CMAKE_BINARY_DIR}/krandolite-intro.rc)
  file(WRITE ${INTRO_RC}.in "1 ICON \"${INTRO_ICO}\"\n")
  configure_file(${INTRO_RC}.in ${INTRO_RC} COPYONLY)
  add_custom_target(intro_icon DEPENDS ${INTRO_ICO})
  add_dependencies(intro intro_icon)
  set_source_files_properties(${INTRO_RC} TARGET_DIRECTORY intro PROPERTIES OBJECT_DEPENDS ${INTRO_ICO})
  target_sources(intro PRIVATE ${INTRO_RC})
endif()
set(INTRO_ZIP_NAME krandolite-intro-windows-x64)
set(INTRO_ZIP_DIR ${CMAKE_BINARY_DIR}/${INTRO_ZIP_NAME})
set(INTRO_ZIP ${CMAKE_BINARY_DIR}/${INTRO_ZIP_NAME}.zip)
set(INTRO_ZIP_FILES ${INTRO_INSTALLED_INTRO}.exe ${INTRO_INSTALLED_CAPTURE}.exe images.dat README.txt)
set(INTRO_ZIP_COPY
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:intro> ${INTRO_ZIP_DIR}/${INTRO_INSTALLED_INTRO}.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:intro-capture> ${INTRO_ZIP_DIR}/${INTRO_INSTALLED_CAPTURE}.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${INTRO_IMAGES_DAT} ${INTRO_ZIP_DIR}/images.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/README.txt ${INTRO_ZIP_DIR}/README.txt)
set(INTRO_ZIP_DEPENDS intro intro-capture ${INTRO_IMAGES_DAT} ${CMAKE_BINARY_DIR}/README.txt)
# The texts with Windows' line ends, as Notepad and the rest expect them.
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  list(APPEND INTRO_ZIP_FILES LICENSE.txt)
  list(APPEND INTRO_ZIP_COPY
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/LICENSE.txt ${INTRO_ZIP_DIR}/LICENSE.txt)
  list(APPEND INTRO_ZIP_DEPENDS ${CMAKE_BINARY_DIR}/LICENSE.txt)
endif()
if(NOT INTRO_IMAGES_DAT)
  message(FATAL_ERROR "INTRO_IMAGES_DAT must name the images.dat to ship (the native build's)")
endif()
list(TRANSFORM INTRO_ZIP_FILES PREPEND ${INTRO_ZIP_NAME}/ OUTPUT_VARIABLE INTRO_ZIP_ENTRIES)
# The entries carry the project's release date, so that the zip of one
# version is the same bytes wherever it is built.
add_custom_command(
  OUTPUT ${INTRO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${INTRO_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${INTRO_ZIP_DIR}
  ${INTRO_ZIP_COPY}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${INTRO_ZIP} --format=zip --mtime=${INTRO_RELEASE_DATE}
          ${INTRO_ZIP_ENTRIES}
  DEPENDS ${INTRO_ZIP_DEPENDS}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${INTRO_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${INTRO_ZIP})
