# Weapon objects (slots, creation for characters, hands, muzzle flash, proximity
# table, remote detonation, the fuse tick), hats, run-time ammo crates, pushes between objects and their slide.
qv_library(qv_weaponobj APP
  SOURCES
    src/game/props/weaponobj.cpp
    src/game/props/weaponobj_tick.cpp
    src/game/props/weaponobj_drop.cpp
    src/game/props/laptop.cpp
    src/game/props/hat.cpp
    # Pushes passed from a mover to a pushable object, and the slide they start (the projectile tick runs it).
    src/game/props/propobj_push.cpp
    src/game/props/propobj_slide.cpp
    # STANDIN: explosions of objects, nerve-bomb storms, projectile records, the detonator animation, bolt beams,
    # object drops and mission-critical items; a link fallback of the match's dropped-case handler.
    src/game/props/weaponobj_standins.cpp
  DEPS qv_core)

# What the weapon tests answer in place of explosions, projectile records, storms, the room flash, the setup's reuse search,
# match indexes, sounds, model loading,
# the inventory, weapon table and drop motion of player drops, and the sentry's graphs, thrower and explosion (the test installs its definitions).
set(QV_WEAPONOBJ_WRAPS propExplode nbombCreateStorm roomFlashLighting setupFindObjForReuse mpPlayerGetIndex sndStart
  setupLoadModeldef invHasSingleWeaponIncAllGuns playermgrGetModelOfWeapon bgunIsMissionCritical
  weaponFindById invRemoveItemByNum objSetDropped objDrop func0f0685e4
  weaponGraphRuntimeGetHeldFunctionForGameplay weaponGraphRuntimeGetProjectileForHeldFunction
  weaponGraphRuntimeGetEntityForHeldFunction weaponGraphRuntimeGetEntityForProjectile weaponGraphAutogunFireInterval
  explosionCreateSimple playermgrGetPlayerNumByProp cheatIsActive bgunGetAmmoQtyForWeapon bgunSetAmmoQtyForWeapon)

# Weapons, hats and crates on the object test stage with the real object code.
qv_test(qv_weaponobj_test
  SOURCES
    tests/src/game/props/weaponobj_test.cpp
    tests/src/game/props/propobj_push_test.cpp
    tests/src/game/props/laptop_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_weaponobj qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_weaponobj_test)
  foreach(fn ${QV_PROPOBJ_WRAPS} ${QV_WEAPONOBJ_WRAPS})
    target_link_options(qv_weaponobj_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Sentry deploys over random graph records, then weapon ticks over random weapons, fuses, flags, owners, masks
# and frame times.
qv_fuzz(qv_weaponobj_fuzz
  SOURCES tests/fuzz/weaponobj_fuzz.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_weaponobj qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_weaponobj_fuzz)
  target_include_directories(qv_weaponobj_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn propExplode nbombCreateStorm weaponGraphRuntimeGetHeldFunctionForGameplay weaponGraphRuntimeGetProjectileForHeldFunction
      weaponGraphRuntimeGetEntityForHeldFunction weaponGraphRuntimeGetEntityForProjectile weaponGraphAutogunFireInterval)
    target_link_options(qv_weaponobj_fuzz PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# A frame of 200 weapon ticks after 40 characters tested 120 proximity devices, and 40 crates sliding in contact
# (on the machines' hover move), beside plain distance tests.
qv_bench(qv_weaponobj_bench
  SOURCES bench/weaponobj_bench.cpp tests/fixtures/machines_fixture.cpp tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_machines qv_weaponobj qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_weaponobj_bench)
  target_include_directories(qv_weaponobj_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn ${QV_MACHINES_WRAPS} nbombCreateStorm)
    target_link_options(qv_weaponobj_bench PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
