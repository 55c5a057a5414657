# Player VIII: the objects the player's guns throw and fire (grenades,
# mines, knives, rockets, bolts, grenade rounds), their trajectory
# correction and the rocket held in the launcher. Above the engine, the
# weapon objects, the projectile records and the player's rocket view;
# the engine keeps weak least forms of the two creation calls.
qv_library(qv_gunfire APP
  SOURCES
    src/game/weapons/bgun_shot.cpp
  DEPS qv_weaponobj qv_propobj qv_playertick qv_engine qv_core)

# Spread, noise, slide, hit sounds and the thrown and fired objects on the
# weapon fixture's player, with a recording sound player that hands out
# handles; the character's shield, the camera's ray, the line of sight, the
# aim point and the object and projectile layer are the test's.
set(QV_GUNFIRE_TEST_WRAPS sndStart psCreate chrGetShield weaponCreateProjectileFromGset laptopDeploy func0f06a580
  func0f0685e4 objGetProjectile projectileSetSticky projectileApplyGraphRuntime playerLaunchSlayerRocket
  projectileLaunch propFindAimingAt cdTestLos11 propActivate propEnable propFree modelmgrFreeModel
  objFreePermanently cam0f0b4c3c camGetProjectionMtxF netmsgSvcPropSpawnWrite netmsgSvcPropMoveWrite)
qv_test(qv_gunfire_test
  SOURCES
    tests/fixtures/weapon_fixture.cpp
    tests/fixtures/gunfire_fixture.cpp
    tests/src/game/weapons/bgun_spread_test.cpp
    tests/src/game/weapons/bgun_hitsnd_test.cpp
    tests/src/game/weapons/bgun_shot_test.cpp
  DEPS qv_gunfire qv_engine qv_core)
if(TARGET qv_gunfire_test)
  target_include_directories(qv_gunfire_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS} ${QV_GUNFIRE_TEST_WRAPS})
    target_link_options(qv_gunfire_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Random weapon and graph records, hand state, gun models and texture numbers through throws, shots,
# held rockets, the per-weapon gun effects (library qv_gunmem) and hit sounds, on the test's fake world.
qv_fuzz(qv_gunfire_fuzz
  SOURCES tests/fuzz/gunfire_fuzz.cpp tests/fixtures/weapon_fixture.cpp tests/fixtures/gunfire_fixture.cpp
  DEPS qv_gunfire qv_gunmem qv_stagedata qv_audio qv_engine qv_core)
if(TARGET qv_gunfire_fuzz)
  target_include_directories(qv_gunfire_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS} ${QV_GUNFIRE_TEST_WRAPS} playerRemoveChrBody)
    target_link_options(qv_gunfire_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The program on the fixture stage: three pistol shots at the wall, each heard as a ricochet of the
# background list (tone archives in the data folder) in the disk driver's capture.
qv_test(qv_gunfire_program_test SOURCES tests/src/game/weapons/gunfire_program_test.cpp XVFB TIMEOUT 400)
if(TARGET qv_gunfire_program_test)
  add_dependencies(qv_gunfire_program_test QorvaneVell qv_romfixture_tool)
endif()
