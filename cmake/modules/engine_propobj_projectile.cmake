# Moving objects: the projectile and embedment pools, the flight with its
# bounces and the turn to rest, the fly-by-wire rocket of simulants, and the
# two collision steps; weak null forms of the weapon objects' graph lookups, and stand-ins for poisoning,
# the pause state and the effect graphs' sparks.
target_sources(qv_propobj PRIVATE
  src/game/props/projectile.cpp
  src/game/props/projectile_tick.cpp
  src/game/props/projectile_step.cpp
  src/game/props/rocket_fbw.cpp
  src/game/props/objdrop.cpp
  src/game/props/projectile_standins.cpp)

# Flights on the object stage with the real collision; room triangles and gunfire on glass answered by the test,
# and the simulants' route planner, visibility rule and the smoke trail by the fly-by-wire rocket's test.
qv_test(qv_projectile_test
  SOURCES
    tests/src/game/props/projectile_test.cpp
    tests/src/game/props/rocket_fbw_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_projectile_test)
  # The room triangles and gunfire on glass are answered by the test, which records poisonings and dangers, and a
  # thrown weapon's blows, sparks and pushes on characters.
  foreach(fn ${QV_PROPOBJ_WRAPS} bgTestHitInRoom objTakeGunfire chrSetPoisoned propSetDangerous func0f0341dc
      chrEmitSparks chr0f0260c4)
    target_link_options(qv_projectile_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Thrown objects with random graph runtimes and flag words ticked on the object stage.
qv_fuzz(qv_projectile_fuzz
  SOURCES tests/fuzz/projectile_fuzz.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_projectile_fuzz)
  target_include_directories(qv_projectile_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn ${QV_PROPOBJ_UNLINKED_WRAPS})
    target_link_options(qv_projectile_fuzz PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# The full pool of 200 objects in flight, beside the same collision queries alone.
qv_bench(qv_projectile_bench SOURCES bench/projectile_bench.cpp tests/fixtures/obj_wraps.cpp
  tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_projectile_bench)
  foreach(fn ${QV_PROPOBJ_WRAPS})
    target_link_options(qv_projectile_bench PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
