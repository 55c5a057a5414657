# The stage scene background: the binary glTF reader (JSON through
# nlohmann-json, images through stb_image) and its drawing.
target_sources(qv_gfx PRIVATE
  port/rastrel/scenario_scene_cpu.cpp
  port/rastrel/scenario_scene_renderer.cpp
  port/rastrel/gfx_pc_drawscene.cpp)
target_link_libraries(qv_gfx PRIVATE qv_stb nlohmann_json::nlohmann_json)

find_program(QV_SCENE_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

# The reader's table of well-formed and malformed files (no display needed).
qv_test(qv_scene_cpu_test
  SOURCES tests/port/rastrel/scenario_scene_cpu_test.cpp
  DEPS qv_gfx qv_core qv_engine
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_scene_cpu_test)
  target_include_directories(qv_scene_cpu_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_scene_cpu_test PRIVATE QV_PYTHON3="${QV_SCENE_PYTHON3}")
endif()

# Scenes drawn into a real window (Xvfb, Mesa): pixels, restored state, cameras.
qv_test(qv_scene_gl_test XVFB
  SOURCES
    tests/port/rastrel/scenario_scene_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_core qv_engine
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_scene_gl_test)
  target_include_directories(qv_scene_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
  target_compile_definitions(qv_scene_gl_test PRIVATE QV_PYTHON3="${QV_SCENE_PYTHON3}")
endif()

qv_fuzz(qv_scene_glb_fuzz SOURCES tests/fuzz/scene_glb_fuzz.cpp DEPS qv_gfx qv_core qv_engine)

qv_bench(qv_scene_bench SOURCES bench/scene_bench.cpp DEPS qv_gfx qv_core qv_engine)
if(TARGET qv_scene_bench)
  target_link_libraries(qv_scene_bench PRIVATE qv_stb nlohmann_json::nlohmann_json)
  target_compile_definitions(qv_scene_bench PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
