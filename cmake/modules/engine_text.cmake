# Player VI: fonts and their cache, text layout, the 2D overlay primitives,
# the glyph renderers, the overlay projection with the menus' planes and the
# text colour effects.
target_sources(qv_engine PRIVATE
  src/game/weapons/textfont.cpp
  src/game/weapons/textwrap.cpp
  src/game/weapons/text2d.cpp
  src/game/weapons/textrender.cpp)

# The catalog's face builder is wrapped so the tests serve their own
# payloads (shorter, longer and hostile ones) through the loader's path.
qv_test(qv_text_test
  SOURCES
    tests/src/game/weapons/text_test.cpp
    tests/src/game/weapons/text_draw_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_text_test)
  target_link_options(qv_text_test PRIVATE -Wl,--wrap=fontCatalogBuildFace)
  # The letter colour is checked against a numpy model (engine_math finds python3).
  target_compile_definitions(qv_text_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_text_fuzz SOURCES tests/fuzz/text_fuzz.cpp DEPS qv_engine qv_core)

# Both renderers on real pixels: the renderer in an SDL2 window under Xvfb
# (one case reads the whole screen back).
qv_test(qv_text_gl_test XVFB
  SOURCES
    tests/src/game/weapons/text_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_text_gl_test)
  target_include_directories(qv_text_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()

# A full screen of text per frame: building and interpreting, beside their limits.
qv_bench(qv_text_bench
  SOURCES bench/text_bench.cpp tests/fixtures/gfx_recording_api.cpp
  DEPS qv_gfx qv_engine qv_core)
if(TARGET qv_text_bench)
  target_include_directories(qv_text_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
endif()

# The block font's console form through the ROM import's converter.
qv_test(qv_text_rom_test
  SOURCES tests/src/game/weapons/text_rom_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
