# Install time: one manual page, with the data folder of the prefix being
# installed under written into it as roff text. Set by the install rule:
#   INTRO_PAGE_BUILT      the page as configured, holding @INTRO_DATA_FOLDER@
#   INTRO_PAGE_INSTALLED  where it goes, relative to the prefix
#   INTRO_PAGE_DATADIR    the data folder, relative to the prefix
file(READ "${INTRO_PAGE_BUILT}" page)
set(folder "${CMAKE_INSTALL_PREFIX}/${INTRO_PAGE_DATADIR}")
string(REPLACE "\\" "\\e" folder "${folder}")
string(REPLACE "-" "\\-" folder "${folder}")
string(REPLACE "@INTRO_DATA_FOLDER@" "${folder}" page "${page}")
set(path "${CMAKE_INSTALL_PREFIX}/${INTRO_PAGE_INSTALLED}")
message(STATUS "Installing: $ENV{DESTDIR}${path}")
file(WRITE "$ENV{DESTDIR}${path}" "${page}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")  # as CMake lists files: without DESTDIR
