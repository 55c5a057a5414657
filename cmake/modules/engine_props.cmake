# Props: the prop records and lists, the rooms of props, the frame and
# player walks with sorting and the drawing passes, the pad effects, and
# stand-ins for the object, effect, character and player services the
# walks call until those are built.
target_sources(qv_engine PRIVATE
  src/game/props/prop.cpp
  src/game/props/prop_rooms.cpp
  src/game/props/prop_walk.cpp
  src/game/props/prop_padeffects.cpp
  src/game/props/prop_standins.cpp
  # Explosions: slots, growth, portal reach, damage, alerts and the view's shake.
  src/game/world/explosion.cpp
  # STANDIN (weak): smoke, dangers, character and object damage that explosions call.
  src/game/world/explosion_standins.cpp)

# The lists, rooms and walks on the props harness: a small stage pool and room
# table, recording fakes of the per-type ticks and draws, the invariant checker
# and the model of the lists.
qv_test(qv_props_test
  SOURCES
    tests/src/game/props/prop_test.cpp
    tests/src/game/props/prop_rooms_test.cpp
    tests/src/game/props/prop_walk_test.cpp
    tests/src/game/world/explosion_test.cpp
    tests/fixtures/prop_harness.cpp
  DEPS qv_engine qv_core)

# The program on the fixture stage with the real prop walks, under Xvfb.
qv_test(qv_props_program_test SOURCES tests/src/game/props/prop_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_props_program_test)
  add_dependencies(qv_props_program_test QorvaneVell qv_romfixture_tool)
endif()

# Byte-driven sequences of list and room operations against the model.
qv_fuzz(qv_props_fuzz SOURCES tests/fuzz/props_fuzz.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)
if(TARGET qv_props_fuzz)
  target_include_directories(qv_props_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# One frame of 1,000 props in four views, roomGetProps against an array scan, and registration churn.
qv_bench(qv_props_bench SOURCES bench/props_bench.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)
if(TARGET qv_props_bench)
  target_include_directories(qv_props_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# Explosion requests and ticks with random types, rooms and positions.
qv_fuzz(qv_explosion_fuzz SOURCES tests/fuzz/explosion_fuzz.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)
if(TARGET qv_explosion_fuzz)
  target_include_directories(qv_explosion_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# A busy frame's explosions, footsteps and gun effects over the harness's rooms.
# (The footstep checks build with the characters library, whose ticks the harness fakes: their source comes alone.)
qv_bench(qv_worldfx_bench SOURCES bench/worldfx_bench.cpp tests/fixtures/prop_harness.cpp src/game/chr/footstep.cpp
  DEPS qv_engine qv_core)

# The harness records the built per-type ticks and draws in their place.
set(QV_PROP_HARNESS_WRAPS explosionTick explosionTickPlayer explosionRender)
foreach(t qv_props_test qv_props_fuzz qv_props_bench qv_explosion_fuzz qv_worldfx_bench)
  if(TARGET ${t})
    foreach(sym ${QV_PROP_HARNESS_WRAPS})
      target_link_options(${t} PRIVATE -Wl,--wrap=${sym})
    endforeach()
  endif()
endforeach()
if(TARGET qv_props_test)
  foreach(sym chrDamageByExplosion func0f085050 objApplyMomentum propGetBbox
      mpGetChrFromPlayerIndex chrGetTargetProp chrRecordLastHearTargetTime objIsHealthy)
    target_link_options(qv_props_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The program on the fixture stage with setup objects drawn from a data-folder mesh: placement and pickups.
qv_test(qv_obj_program_test SOURCES tests/src/game/props/obj_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_obj_program_test)
  add_dependencies(qv_obj_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage: walking into a pushable crate shoves it off its pad to slide to rest.
qv_test(qv_push_program_test SOURCES tests/src/game/props/push_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_push_program_test)
  add_dependencies(qv_push_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage: the use action opens the setup door standing in a doorway.
qv_test(qv_door_program_test SOURCES tests/src/game/props/door_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_door_program_test)
  add_dependencies(qv_door_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage: walking onto a setup weapon picks it up, frees it and counts it.
qv_test(qv_obj_pickup_program_test SOURCES tests/src/game/props/obj_pickup_program_test.cpp XVFB TIMEOUT 400)
if(TARGET qv_obj_pickup_program_test)
  add_dependencies(qv_obj_pickup_program_test QorvaneVell qv_romfixture_tool)
endif()
