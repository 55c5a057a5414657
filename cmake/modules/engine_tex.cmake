# Engine library, game textures: the texture format and its decoders, the
# texture pools and loading, the stage texture tables, the display-list
# rewrite of texture references and the animated-texture answer. Texture
# selection (src/game/world/tex.cpp) is built with the models.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/game/world/texdecomp.cpp
  ${CMAKE_SOURCE_DIR}/src/game/world/texload.cpp
  ${CMAKE_SOURCE_DIR}/src/game/world/texstage.cpp
  ${CMAKE_SOURCE_DIR}/src/game/world/texgdl.cpp
  # The mods subsystem's texture sources: public images and legacy blobs through the catalog.
  ${CMAKE_SOURCE_DIR}/port/src/mods/modhooks_tex.cpp)
# Public images are sized and decoded by stb.
target_link_libraries(qv_engine PRIVATE qv_stb)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_tex_test
  SOURCES
    tests/src/game/world/texdecomp_test.cpp
    tests/src/game/world/texload_test.cpp
    tests/src/game/world/texgdl_test.cpp
    tests/src/game/world/tex_test.cpp
  DEPS qv_engine qv_core qv_romimport
  LIBS qv_romfixture)
if(TARGET qv_tex_test)
  target_compile_definitions(qv_tex_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Encoded textures rewritten and drawn by the OpenGL renderer (Xvfb).
qv_test(qv_tex_gl_test XVFB
  SOURCES
    tests/src/game/world/tex_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_engine qv_core qv_gfx
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_tex_gl_test)
  target_include_directories(qv_tex_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
  target_compile_definitions(qv_tex_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# A mesh's game textures on the program: a setup object on the fixture stage, captured under Xvfb.
qv_test(qv_tex_program_test SOURCES tests/src/game/world/tex_program_test.cpp DEPS qv_core XVFB TIMEOUT 300)
if(TARGET qv_tex_program_test)
  add_dependencies(qv_tex_program_test QorvaneVell qv_romfixture_tool)
endif()

# Both decoders with random capacities, and the rewrite over random lists.
qv_fuzz(qv_tex_decode_fuzz SOURCES tests/fuzz/tex_decode_fuzz.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_tex_gdl_fuzz SOURCES tests/fuzz/tex_gdl_fuzz.cpp DEPS qv_engine qv_core)
foreach(_t qv_tex_decode_fuzz qv_tex_gdl_fuzz)
  if(TARGET ${_t})
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# A stage's worth of blobs decoded beside zlib inflating the same bytes.
qv_bench(qv_tex_bench SOURCES bench/tex_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_tex_bench)
  # The encoder is found in the source tree without QV_SOURCE_DIR set.
  target_compile_definitions(qv_tex_bench PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
endif()
