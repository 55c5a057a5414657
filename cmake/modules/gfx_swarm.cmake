# Renderer: the GPU swarm simulation (an OpenGL 4.3 compute shader with its
# state-texture mirror) and the collision-mesh debug key.
target_sources(qv_gfx PRIVATE
  port/rastrel/meshdebug.cpp)

qv_test(qv_swarm_test
  SOURCES
    tests/port/rastrel/meshdebug_test.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_gfx qv_scenario qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)

# The mesh key on the title of the built program (F10 typed into its window).
qv_test(qv_meshdebug_program_test SOURCES tests/port/rastrel/meshdebug_program_test.cpp XVFB TIMEOUT 240)
if(TARGET qv_meshdebug_program_test)
  add_dependencies(qv_meshdebug_program_test QorvaneVell qv_romfixture_tool)
endif()
