# Engine library, models II: animation playback, the fast matrix walker with
# its frame decoder, model rendering and hit tests; stand-ins for the texture
# selection, the frame's colour memory and the mod asset compiler's queries
# they call.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/lib/model_anim.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/modelasm.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/model_render.cpp
  ${CMAKE_SOURCE_DIR}/src/game/world/tex.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/gfx.cpp
  # Weak forms of the mod asset compiler's render-audit and
  # generated-definition queries, for programs without the compiler.
  ${CMAKE_SOURCE_DIR}/port/src/mods/modasset_compiler_standins.cpp)

qv_test(qv_models2_test
  SOURCES
    tests/src/lib/model_anim_test.cpp
    tests/src/lib/modelasm_test.cpp
    tests/src/lib/model_render_test.cpp
    tests/fixtures/gfx_recording_api.cpp
  DEPS qv_engine qv_core qv_gfx)

# The numpy references run under the system python3, which has numpy.
if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()
if(TARGET qv_models2_test)
  target_include_directories(qv_models2_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_models2_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_modelasm_fuzz SOURCES tests/fuzz/modelasm_fuzz.cpp DEPS qv_engine qv_core)

qv_bench(qv_models2_bench SOURCES bench/models2_bench.cpp DEPS qv_engine qv_core)

# A synthetic model drawn by the OpenGL renderer into a real window (Xvfb).
qv_test(qv_models2_gl_test XVFB
  SOURCES
    tests/src/lib/model_render_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_engine qv_core qv_gfx
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_models2_gl_test)
  target_include_directories(qv_models2_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()
