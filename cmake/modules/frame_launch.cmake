# Launch latch ticks: the per-frame half of the launch, automation and
# debug options. They call stage, player and network services, so they sit
# in the frame library beside the main loop that calls them.
target_sources(qv_frame PRIVATE port/src/boot/bootcli_tick.cpp)
# The test scenario launcher the latch dispatches (the empty map opens the level editor).
target_sources(qv_frame PRIVATE port/src/boot/testscen.cpp)
# The swarm stress test's modes, size ladder and placement geometry.
target_sources(qv_frame PRIVATE port/src/boot/swarmtest.cpp)

qv_test(qv_swarmtest_test
  SOURCES tests/port/src/boot/swarmtest_test.cpp
  DEPS ${QV_FRAME_DEPS})
if(TARGET qv_swarmtest_test)
  target_include_directories(qv_swarmtest_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/boot)
endif()

qv_test(qv_launch_tick_test
  SOURCES tests/port/src/boot/bootcli_tick_test.cpp
  DEPS ${QV_FRAME_DEPS}
  LIBS qv_romfixture
  XVFB)
if(TARGET qv_launch_tick_test)
  # One case runs the program through the smoke harness.
  add_dependencies(qv_launch_tick_test QorvaneVell)
  target_include_directories(qv_launch_tick_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
