# The tests' support libraries, shared by the tests and the fuzz targets:
# - gif_peer: pictures encoded and decoded by giflib, the loader's peer
#   (the image tests, the fuzz seed generator);
# - the image loader's reference decoder and the runs that hold the loader
#   to it (the image tests, load_image_fuzzer), made by
#   intro_image_reference(NAME IMAGE_LIBRARY [compile options]) once for
#   each build of the loader it is linked with: image for the tests,
#   the instrumented image_fuzzed for the fuzz targets.
set(INTRO_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

if(NOT TARGET gif_peer)
  add_library(gif_peer STATIC ${INTRO_SUPPORT_DIR}/giflib_peer.cpp)
  target_include_directories(gif_peer PUBLIC ${INTRO_SUPPORT_DIR})
  target_link_libraries(gif_peer PUBLIC intro_options GIF::GIF)
endif()

function(intro_image_reference name image_library)
  add_library(${name} STATIC ${INTRO_SUPPORT_DIR}/reference_decoder.cpp)
  target_include_directories(${name} PUBLIC ${INTRO_SUPPORT_DIR})
  target_link_libraries(${name} PUBLIC ${image_library})
  target_compile_options(${name} PRIVATE ${ARGN})
endfunction()
