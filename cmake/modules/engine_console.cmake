# Engine library, console platform: memory pools, the arena heap, tagged
# heap allocations, the global game state record and frame timing.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/lib/memp.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/mema.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/mempc.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/vars.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/timing.cpp)

qv_test(qv_console_test
  SOURCES
    tests/src/lib/memp_test.cpp
    tests/src/lib/mema_test.cpp
    tests/src/lib/vars_test.cpp
    tests/src/game/stage/timing_test.cpp
  DEPS qv_core qv_engine)
