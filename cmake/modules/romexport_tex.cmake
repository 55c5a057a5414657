# ROM import's texture exporter: the texture decoder for export (the game's
# decompressor into a private pool, level 0 to RGBA, TGA and PNG through
# Debian's stb), the ".qvtexture" archives with their binding check, and the
# UI phase that forwards to the GUI theme's emitter (weak stand-in until
# the theme's emitter is built).
target_sources(qv_romexport PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvtexture_decode.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvtexture.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvui.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvui_standins.cpp)
target_link_libraries(qv_romexport PUBLIC qv_stb)

# The decoder's formats, slots and TGA; the exporter's archives, skips,
# rewrites, fast cache, failure and binding check, in process.
qv_test(qv_romextract_texture_test
  SOURCES tests/port/src/romimport/romextract_qvtexture_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_romextract_texture_test)
  target_include_directories(qv_romextract_texture_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_texture_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on the standard fixture image: every texture archive.
qv_test(qv_romextract_texture_program_test
  SOURCES tests/port/src/romimport/romextract_texture_program_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 900)
if(TARGET qv_romextract_texture_program_test)
  target_include_directories(qv_romextract_texture_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_texture_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_texture_program_test QorvaneVell)
endif()

# The decoder for export over random texture segments.
qv_fuzz(qv_texexport_fuzz SOURCES tests/fuzz/texexport_fuzz.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_texexport_fuzz)
  target_link_libraries(qv_texexport_fuzz PRIVATE qv_romfixture)
endif()

# First-start export of every texture against the single-pass limit of the
# same archives (each member deflated, hashed, written once; one thread).
qv_bench(qv_texexport_bench SOURCES bench/texexport_bench.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_texexport_bench)
  target_link_libraries(qv_texexport_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
endif()

# Texels of the common export formats to RGBA against a plain table-driven
# decoder of the same texels.
qv_bench(qv_texdecode_bench SOURCES bench/romextract_texdecode_bench.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
