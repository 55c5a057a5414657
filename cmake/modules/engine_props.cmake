# Props: the prop records and lists, the rooms of props, the frame and
# player walks with sorting and the drawing passes, the pad effects, and
# stand-ins for the object, effect, character and player services the
# walks call until those are built.
target_sources(qv_engine PRIVATE
  src/game/prop.cpp
  src/game/prop_rooms.cpp
  src/game/prop_walk.cpp
  src/game/prop_padeffects.cpp
  src/game/prop_standins.cpp)

# The lists, rooms and walks on the props harness: a small stage pool and room
# table, recording fakes of the per-type ticks and draws, the invariant checker
# and the model of the lists.
qv_test(qv_props_test
  SOURCES
    tests/src/game/prop_test.cpp
    tests/src/game/prop_rooms_test.cpp
    tests/src/game/prop_walk_test.cpp
    tests/fixtures/prop_harness.cpp
  DEPS qv_engine qv_core)
