# Turns the 4096-byte font file into a C++ source defining hw::kFont8x16.
# Run as: cmake -DINPUT=<font8x16.bin> -DOUTPUT=<file.cpp> -P embed_font.cmake
file(SIZE "${INPUT}" size)
if(NOT size EQUAL 4096)
  message(FATAL_ERROR "${INPUT}: ${size} bytes, a font of 256 8x16 glyphs has 4096")
endif()
file(READ "${INPUT}" hex HEX)
# One glyph (16 bytes, 32 hex digits) to a line.
set(bytes "")
foreach(glyph RANGE 255)
  math(EXPR start "${glyph} * 32")
  string(SUBSTRING "${hex}" ${start} 32 row)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," row "${row}")
  string(APPEND bytes "    ${row}\n")
endforeach()
file(WRITE "${OUTPUT}"
  "// Generated from font8x16.bin; do not edit.\n"
  "#include <cstdint>\n\nnamespace hw {\n"
  "extern const uint8_t kFont8x16[4096];\n"
  "const uint8_t kFont8x16[4096] = {\n${bytes}};\n}  // namespace hw\n")
