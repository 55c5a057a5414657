# Renderer: the display-list interpreter (command set, vertex pipeline,
# triangles and rectangles), the colour combiner and its GLSL texts, behind
# the rendering back-end table GfxRenderingAPI.
qv_library(qv_gfx APP
  SOURCES
    port/rastrel/gfx_pc.cpp
    port/rastrel/gfx_pc_vertex.cpp
    port/rastrel/gfx_pc_tri.cpp
    port/rastrel/gfx_pc_texture.cpp
    port/rastrel/gfx_pc_frame.cpp
    port/rastrel/gfx_cc.cpp
    port/rastrel/gfx_cc_glsl.cpp
  DEPS qv_core qv_engine)
# The mods subsystem's render-audit switch (a stand-in) is built into qv_engine
# with the model renderer that also calls it (engine_models2.cmake).
target_include_directories(qv_gfx PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)

find_program(QV_GLSLANG_VALIDATOR glslangValidator)
find_program(QV_PYTHON3_NUMPY NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

qv_test(qv_gfx_test
  SOURCES
    tests/fixtures/gfx_recording_api.cpp
    tests/port/rastrel/gfx_pc_test.cpp
    tests/port/rastrel/gfx_pc_vertex_test.cpp
    tests/port/rastrel/gfx_pc_tri_test.cpp
    tests/port/rastrel/gfx_pc_texture_test.cpp
    tests/port/rastrel/gfx_pc_frame_test.cpp
    tests/port/rastrel/gfx_pacing_test.cpp
    tests/port/rastrel/gfx_cc_test.cpp
  DEPS qv_gfx qv_core qv_engine
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_gfx_test)
  target_include_directories(qv_gfx_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_gfx_test PRIVATE
    QV_GLSLANG_VALIDATOR="${QV_GLSLANG_VALIDATOR}"
    QV_PYTHON3="${QV_PYTHON3_NUMPY}"
    QV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The display-list interpreter and texture import through the null and
# headless back-ends; the OpenGL view case runs only with a display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/<dir>/qv_gfx_bench
qv_bench(qv_gfx_bench
  SOURCES bench/gfx_bench.cpp bench/gfx_texture_bench.cpp tests/fixtures/gfx_recording_api.cpp
  DEPS qv_gfx qv_core qv_engine)
if(TARGET qv_gfx_bench)
  target_include_directories(qv_gfx_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
endif()

# Arbitrary command streams through the interpreter and the recording
# back-end (addresses turned into the target's own, unknown opcodes counted).
qv_fuzz(qv_gfx_dl_fuzz
  SOURCES tests/fuzz/gfx_dl_fuzz.cpp tests/fixtures/gfx_recording_api.cpp
  DEPS qv_gfx qv_core qv_engine)
if(TARGET qv_gfx_dl_fuzz)
  target_include_directories(qv_gfx_dl_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
