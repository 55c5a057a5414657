# Model hit tests: rays against spheres, boxes and display-list triangles,
# the character's nearest triangle and the projectiles' path tests.
target_sources(qv_engine PRIVATE
  src/game/props/modelhit.cpp
  src/game/props/modelhit_standins.cpp)

# Shots, hits and melee: the hands' attack, the shot trace and its hit list,
# the aim query, the line-of-sight probe, the melee blow and the surface
# types; stand-ins for the gun, character, object and effect services.
target_sources(qv_engine PRIVATE
  src/game/props/propshot.cpp
  src/game/props/propshot_standins.cpp)

# Auto-aim: the per-frame target choice, its score, the Vazadiro's target
# and the follow-lock; stand-ins for the gun, range and character services.
target_sources(qv_engine PRIVATE
  src/game/weapons/autoaim.cpp
  src/game/weapons/autoaim_standins.cpp)

# Blood splats: sprays, wounded and dead drips placed as wall-hit decals.
target_sources(qv_engine PRIVATE
  src/game/world/splat.cpp
  src/game/world/splat_standins.cpp)

# Box faces, the triangle walks and the character tests on synthetic model
# files, with numpy references over random ray tables.
qv_test(qv_modelhit_test
  SOURCES tests/src/game/props/modelhit_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_modelhit_test)
  target_compile_definitions(qv_modelhit_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  # The collision geometry of off-screen props is a recording fake.
  target_link_options(qv_modelhit_test PRIVATE -Wl,--wrap=cd0002ded8 -Wl,--wrap=cdGetPos)
endif()

# Random model blocks (through the loader's checks) with random rays.
qv_fuzz(qv_modelhit_fuzz SOURCES tests/fuzz/modelhit_fuzz.cpp DEPS qv_engine qv_core)

# The shooting gallery: the shot trace, the hit list, wall effects, the aim
# query and melee against fixture models, with the background wrapped and
# recording fakes of the gun, character, object and effect stand-ins.
qv_test(qv_propshot_test
  SOURCES tests/src/game/props/propshot_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_propshot_test)
  # The built wall hits and explosions are recorded in their place.
  foreach(sym bgTestHitInRoom bgGetForceOnscreenRooms portal00018148 func0f065e74 lightsHandleHit cdTestLos04
      wallhitCreate explosionCreateSimple gsetPopulateFromCurrentPlayer gsetGetWeaponFunction gsetGetSinglePenetration
      gsetGetDamage bgunIsFiring bgunGetAttackType bgunSetHitPos bgunCalculatePlayerShotSpread bgunGetShotsToTake
      bgunSetLastShootInfo bgunPlayBgHitSound bgunPlayGlassHitSound)
    target_link_options(qv_propshot_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Auto-aim on a fixed view with recording fakes of the movement code's
# receivers and the characters' aim extents; the line of sight is wrapped.
qv_test(qv_autoaim_test
  SOURCES tests/src/game/weapons/autoaim_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_autoaim_test)
  # The built weapon lookups are answered by the test.
  target_link_options(qv_autoaim_test PRIVATE -Wl,--wrap=cdTestLos03 -Wl,--wrap=weaponHasFlag -Wl,--wrap=gsetGetWeaponFunction)
endif()

# Blood splats over a wrapped floor and onto fixture-model glass and crates,
# with recording fakes of the wall-hit decals.
qv_test(qv_splat_test
  SOURCES tests/src/game/world/splat_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_splat_test)
  foreach(sym bgTestHitInRoom portal00018148 wallhitCreateWith20Args wallhitRemoveOldestWoundedSplatByChr)
    target_link_options(qv_splat_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The shot trace with 130 rooms and 199 props on screen as a share of a frame,
# and its prop walk beside every triangle of the same props.
qv_bench(qv_propshot_bench SOURCES bench/propshot_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_propshot_bench)
  foreach(sym bgTestHitInRoom bgGetForceOnscreenRooms portal00018148 func0f065e74)
    target_link_options(qv_propshot_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
