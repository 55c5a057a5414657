# Input I: the action map (actions, mapping contexts, default bindings,
# binding strings, profiles, tuning, per-frame polling and queries) and the
# input layers, with a weak form of the level editor's free-fly query for
# programs without the editor session.
target_sources(qv_core PRIVATE
  port/src/input/actionmap.cpp
  port/src/input/actionmap_binds.cpp
  port/src/input/actionmap_poll.cpp
  port/src/input/inputlayer.cpp
  port/src/forge/forge.cpp)

qv_test(qv_actionmap_test
  SOURCES
    tests/port/src/input/actionmap_test.cpp
    tests/port/src/input/actionmap_binds_test.cpp
    tests/port/src/input/actionmap_poll_test.cpp
    tests/port/src/input/inputlayer_test.cpp
  DEPS qv_core)
if(TARGET qv_actionmap_test)
  target_include_directories(qv_actionmap_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()

qv_fuzz(qv_actionmap_fuzz SOURCES tests/fuzz/actionmap_fuzz.cpp DEPS qv_core)
if(TARGET qv_actionmap_fuzz)
  target_include_directories(qv_actionmap_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()

qv_bench(qv_actionmap_bench SOURCES bench/actionmap_bench.cpp DEPS qv_core)
if(TARGET qv_actionmap_bench)
  target_include_directories(qv_actionmap_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()
