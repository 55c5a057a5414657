# Room collision: geometry records and the shared result, ground and
# ceiling queries, line tests and line of sight, cylinder volume and movement
# tests, block overlap, the plane routines and the portal room tracer; with
# the least forms of the stage, props and background services they read
# until those subsystems are built.
target_sources(qv_engine PRIVATE
  src/lib/collision.cpp
  src/lib/collision_ground.cpp
  src/lib/collision_line.cpp
  src/lib/collision_cyl.cpp
  src/lib/collision_block.cpp
  src/lib/portal.cpp
  src/game/world/collisionutils.cpp
  src/game/world/bg.cpp
  src/game/world/tiles.cpp)

qv_test(qv_collision_test
  SOURCES
    tests/src/lib/collision_test.cpp
    tests/src/lib/collision_ground_test.cpp
    tests/src/lib/collision_line_test.cpp
    tests/src/lib/collision_cyl_test.cpp
    tests/src/lib/collision_block_test.cpp
    tests/src/lib/portal_test.cpp
    tests/src/game/world/collisionutils_test.cpp
    tests/src/lib/collision_shapely_test.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_engine qv_core)

qv_fuzz(qv_collision_fuzz SOURCES tests/fuzz/collision_fuzz.cpp DEPS qv_engine qv_core)

qv_bench(qv_collision_bench SOURCES bench/collision_bench.cpp tests/fixtures/tilebuilder.cpp DEPS qv_engine qv_core)
