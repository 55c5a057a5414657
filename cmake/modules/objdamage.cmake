# Object damage and destruction: the damage entry and counter, destruction per
# type, prop explosions, glass, deformation, debris, linked scenery and
# padlocks. A library of its own so the tests of the prop walks, objects and
# shots keep their stand-ins and recording fakes of these calls.
qv_library(qv_objdamage APP
  SOURCES
    src/game/props/objdamage.cpp
    src/game/props/objdamage_deform.cpp
    src/game/props/objdamage_hit.cpp
    # STANDIN: falling, bouncing, gas, TV screens, hover-car paths, the firing range,
    # camera lenses, door glass and the damage message.
    src/game/props/objdamage_standins.cpp
  DEPS qv_core)

# Damage on the small object stage with the real objects and vertex store; explosions, objective
# records, dropping, falling, gas, shards, path blockers and the damage message recorded by the test.
set(QV_OBJDAMAGE_WRAPS explosionCreateComplex explosionCreateSimple explosionCreate objectiveRecordObjectState
  objSetDropped objFall objDestroySupportedObjects gasReleaseFromPos objDeform shardsCreate
  objSetBlockedPathUnblocked netmsgSvcPropDamageWrite gsetGetWeaponFunction gsetGetDamage wallhitCreate objBounce
  func0f082e84 mpstatsIncrementPlayerShotCount2)
qv_test(qv_objdamage_test
  SOURCES
    tests/src/game/props/objdamage_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_objdamage_test)
  target_include_directories(qv_objdamage_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game)
  foreach(fn ${QV_OBJDAMAGE_WRAPS})
    target_link_options(qv_objdamage_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Damage, hits, deformation and the list walks over objects made of random bytes.
qv_fuzz(qv_objdamage_fuzz SOURCES tests/fuzz/objdamage_fuzz.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  tests/fixtures/objdamage_links.cpp
  DEPS qv_interact qv_pickup qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_objdamage_fuzz)
  target_include_directories(qv_objdamage_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# Deformation of 2,000 vertices beside a plain copy-and-jitter loop over them.
qv_bench(qv_objdamage_bench SOURCES bench/objdamage_bench.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  tests/fixtures/objdamage_links.cpp DEPS qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
