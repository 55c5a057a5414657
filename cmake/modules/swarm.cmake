# The swarm stress test's per-frame driver and its bots' behaviour hooks.
# They spawn characters with simulant records and step them through the
# characters' locomotion, so they sit above the characters, the simulants
# and the frame loop; programs without this library keep the frame loop's
# and the renderer's weak least forms.
qv_library(qv_swarm APP
  SOURCES
    port/src/boot/swarmtest_tick.cpp
    port/src/boot/swarmtest_hooks.cpp
  DEPS qv_bots qv_chr qv_playerspawn qv_frame qv_gfx qv_engine qv_core SDL2::SDL2)
# The GPU swarm's declarations of the hooks it calls.
target_include_directories(qv_swarm PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)

# The driver and the hooks over characters of the test's own (fake services,
# the frame counter set by the test).
qv_test(qv_swarmdriver_test
  SOURCES tests/port/src/boot/swarmtest_tick_test.cpp
  DEPS qv_swarm ${QV_BOTS_TEST_DEPS})
if(TARGET qv_swarmdriver_test)
  target_include_directories(qv_swarmdriver_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/boot ${CMAKE_SOURCE_DIR}/port/rastrel)
endif()

# The built program runs the CPU and the GPU swarm on a packaged flat room as
# stage 0x43 (frame-keyed smoke events on the fixed step).
qv_test(qv_swarm_program_test
  SOURCES tests/port/src/boot/swarmtest_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_swarm_program_test)
  add_dependencies(qv_swarm_program_test QorvaneVell qv_romfixture_tool)
endif()

# The driver's tick with 4,096 live CPU bots over the benchmark's own characters.
qv_bench(qv_swarm_tick_bench
  SOURCES bench/swarm_tick_bench.cpp
  DEPS qv_swarm ${QV_BOTS_TEST_DEPS})
if(TARGET qv_swarm_tick_bench)
  target_include_directories(qv_swarm_tick_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/boot)
endif()
