# The installation's own manifest, kept with the installation (not in the
# build folder, which `make clean` deletes and which knows only the last
# install made from it): INTRO_INSTALL_DATADIR/install-manifest.txt lists,
# relative to the prefix, every file the install put there and every folder
# it made, the prefix itself ("./") included; scripts/uninstall.sh removes
# exactly those.
#
# At configure time this file defines the two functions below. At install
# time it is included again by the install script (with INTRO_MANIFEST_STEP
# set), where CMAKE_INSTALL_PREFIX, DESTDIR and CMAKE_INSTALL_MANIFEST_FILES
# (every file installed so far) are those of the install being made.

if(NOT DEFINED INTRO_MANIFEST_STEP)
  # The first install rule: FOLDERS are every folder (relative to the
  # prefix) that the installation puts files into.
  function(intro_install_manifest_begin)
    install(CODE "set(INTRO_MANIFEST_FOLDERS \"${ARGN}\")\nset(INTRO_MANIFEST_STEP begin)")
    install(SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  endfunction()
  # The last install rule: writes the manifest to MANIFEST (relative).
  function(intro_install_manifest_end manifest)
    install(CODE "set(INTRO_MANIFEST_FILE \"${manifest}\")\nset(INTRO_MANIFEST_STEP end)")
    install(SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  endfunction()
  return()
endif()

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

if(INTRO_MANIFEST_STEP STREQUAL "begin")
  # Each folder and the folders above it, up to the prefix: which ones the
  # install will make. A folder a previous install to this prefix made and
  # listed is still this installation's to remove.
  set(INTRO_MANIFEST_KNOWN "")
  set(INTRO_MANIFEST_MADE "")
  foreach(folder IN LISTS INTRO_MANIFEST_FOLDERS)
    while(NOT folder STREQUAL "" AND NOT folder STREQUAL ".")
      list(APPEND INTRO_MANIFEST_KNOWN "${folder}")
      if(NOT IS_DIRECTORY "${_root}/${folder}")
        list(APPEND INTRO_MANIFEST_MADE "${folder}")
      endif()
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES INTRO_MANIFEST_KNOWN)
  set(INTRO_MANIFEST_PREVIOUS "")
  foreach(folder IN LISTS INTRO_MANIFEST_KNOWN)
    if(EXISTS "${_root}/${folder}/install-manifest.txt")
      file(STRINGS "${_root}/${folder}/install-manifest.txt" lines REGEX "/$")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "/$" "" line "${line}")
        list(FIND INTRO_MANIFEST_KNOWN "${line}" known)  # (no IN_LIST: no policies here)
        if(known GREATER -1)
          list(APPEND INTRO_MANIFEST_MADE "${line}")
        endif()
      endforeach()
    endif()
  endforeach()
  # The prefix itself ("."), when this install makes it or a previous one
  # listed it as made.
  if(NOT IS_DIRECTORY "${_root}")
    list(APPEND INTRO_MANIFEST_MADE ".")
  endif()
  foreach(folder IN LISTS INTRO_MANIFEST_KNOWN)
    if(EXISTS "${_root}/${folder}/install-manifest.txt")
      file(STRINGS "${_root}/${folder}/install-manifest.txt" lines REGEX "^\\./$")
      if(lines)
        list(APPEND INTRO_MANIFEST_MADE ".")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES INTRO_MANIFEST_MADE)
  return()
endif()

# The end: the files installed, relative to the prefix, then the folders
# made, deepest first.
set(_files "")
set(_folders "")
foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # (CMake lists each file by its path under the prefix, without DESTDIR.)
  string(FIND "${path}" "${CMAKE_INSTALL_PREFIX}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "install manifest: ${path} lies outside ${CMAKE_INSTALL_PREFIX}")
  endif()
  string(LENGTH "${CMAKE_INSTALL_PREFIX}/" skip)
  string(SUBSTRING "${path}" ${skip} -1 relative)
  list(APPEND _files "${relative}")
  get_filename_component(folder "${relative}" DIRECTORY)
  list(FIND INTRO_MANIFEST_KNOWN "${folder}" known)
  if(known EQUAL -1)
    message(FATAL_ERROR "install manifest: ${relative} goes into a folder the manifest does not "
                        "know; add it to intro_install_manifest_begin() in CMakeLists.txt")
  endif()
endforeach()
set(_manifest "${INTRO_MANIFEST_FILE}")
list(APPEND _files "${_manifest}")
list(REMOVE_DUPLICATES _files)
list(SORT _files)
foreach(folder IN LISTS INTRO_MANIFEST_MADE)
  list(APPEND _folders "${folder}/")
endforeach()
list(SORT _folders ORDER DESCENDING)  # a folder after everything inside it, "./" last
string(REPLACE ";" "\n" _files "${_files}")
string(REPLACE ";" "\n" _folders "${_folders}")
message(STATUS "Installing: ${_root}/${_manifest}")
file(WRITE "${_root}/${_manifest}"
     "# What the last install to this prefix put there, relative to the prefix:\n"
     "# files, then the folders it made (ending in /). `make uninstall` reads it.\n"
     "${_files}\n${_folders}\n")
