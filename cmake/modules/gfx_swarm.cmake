# Renderer: the GPU swarm simulation (an OpenGL 4.3 compute shader with its
# state-texture mirror) and the collision-mesh debug key.
target_sources(qv_gfx PRIVATE
  port/rastrel/swarm_gpu.cpp
  port/rastrel/meshdebug.cpp
  # Link fallbacks of the swarm test's behaviour hooks and of the characters'
  # placement and surface sampling.
  port/rastrel/swarm_gpu_standins.cpp)

# Without a GL context: the probe, the argument checks, the shader text
# through glslangValidator, the mesh key's line.
qv_test(qv_swarm_test
  SOURCES
    tests/port/rastrel/swarm_gpu_test.cpp
    tests/port/rastrel/meshdebug_test.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_gfx qv_scenario qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_swarm_test)
  target_include_directories(qv_swarm_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_swarm_test PRIVATE QV_GLSLANG_VALIDATOR="${QV_GLSLANG_VALIDATOR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The compute shader on llvmpipe under Xvfb, against a numpy reference of one
# step, with characters on the fixture stage's floor; the characters' own floor
# sample finds the floor tiles the test lays under them.
qv_test(qv_swarm_gl_test XVFB
  SOURCES
    tests/port/rastrel/swarm_gpu_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/fixtures/stage_world.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_gfx qv_chr qv_scenario qv_engine qv_core
  LIBS qv_stb nlohmann_json::nlohmann_json
  LABELS gl)
if(TARGET qv_swarm_gl_test)
  target_include_directories(qv_swarm_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel
    ${CMAKE_SOURCE_DIR}/tests/src/game)
  target_compile_definitions(qv_swarm_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# A GL 4.2 context (Mesa's version override): the fallback.
qv_test(qv_swarm_gl42_test XVFB
  SOURCES
    tests/port/rastrel/swarm_gpu_gl42_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb
  LABELS gl)
if(TARGET qv_swarm_gl42_test)
  target_include_directories(qv_swarm_gl42_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()

# The mesh key on the title of the built program (F10 typed into its window).
qv_test(qv_meshdebug_program_test SOURCES tests/port/rastrel/meshdebug_program_test.cpp XVFB TIMEOUT 240)
if(TARGET qv_meshdebug_program_test)
  add_dependencies(qv_meshdebug_program_test QorvaneVell qv_romfixture_tool)
endif()

# The swarm state dump of the built program on the fixture package's stage, and its GL 4.2 fallback.
qv_test(qv_swarm_dump_program_test SOURCES tests/port/rastrel/swarm_dump_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_swarm_dump_program_test)
  target_include_directories(qv_swarm_dump_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  add_dependencies(qv_swarm_dump_program_test QorvaneVell qv_romfixture_tool)
endif()

# A client's received swarm state over random lengths and floats (GL faked).
qv_fuzz(qv_swarm_remote_fuzz
  SOURCES tests/fuzz/swarm_remote_fuzz.cpp tests/fixtures/swarm_gl_fake.cpp
  DEPS qv_gfx qv_engine qv_core)
if(TARGET qv_swarm_remote_fuzz)
  target_include_directories(qv_swarm_remote_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# A step's host work for 4,096 characters on the fixture stage (GL faked).
qv_bench(qv_swarm_bench
  SOURCES bench/swarm_gpu_bench.cpp tests/fixtures/swarm_gl_fake.cpp tests/fixtures/stage_world.cpp
  DEPS qv_gfx qv_scenario qv_engine qv_core)
if(TARGET qv_swarm_bench)
  target_include_directories(qv_swarm_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/src/game)
  target_compile_definitions(qv_swarm_bench PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(qv_swarm_bench PRIVATE nlohmann_json::nlohmann_json)
  target_link_options(qv_swarm_bench PRIVATE -Wl,--wrap=cdFindGroundInfoAtCyl)
endif()
