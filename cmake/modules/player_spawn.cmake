# Player V: the per-stage player reset, the match's spawn pool, the spawn
# location choice and the spawn that gives a player its life. It places the
# player through the movement modes and makes its chr, and reads the match
# seed of the network session, so it stands above the movement, chr, frame
# and network libraries.
qv_library(qv_playerspawn APP
  SOURCES
    src/game/player/player_reset.cpp
    src/game/player/player_spawnpool.cpp
    src/game/player/player_spawnchoice.cpp
    src/game/player/player_life.cpp
    src/game/player/player_stats.cpp
    src/game/player/player_stats_simulant.cpp
    # The match-start assignment of spawn-pool points to every participant.
    src/game/mplayer/mporchestrate.cpp
    # STANDIN: inventory, hands, shield, tick mode, camera placement, swirl,
    # the scenario's spawn rule, weapon flags
    # and the kill feed.
    src/game/player/player_spawn_standins.cpp
  DEPS ${QV_PLAYER_INPUT_DEPS})

# The reset, pool, choice and life against an analytic world: its collision,
# room, pad and movement queries, weapon records, model boxes and the chr,
# HUD, rumble and eyespy calls are wrapped by tests/fixtures/spawn_world.cpp.
set(QV_SPAWN_WORLD_WRAPS cdFindGroundInfoAtCyl cdExamCylMove01 cdTestVolume bgFindRoomsByPos bgTestPosInRoom
  bgTestHitInRoom padUnpack bmoveSetMode bmoveUpdateRooms modelmgrLoadProjectileModeldefs bgRoomIsOnPlayerScreen
  bgRoomIsOnPlayerStandby invGiveSingleWeapon invGiveDoubleWeapon bgunSetAmmoQuantity weaponFindById modelFindBboxRodata
  hudmsgCreate pakEnableRumbleForPlayer chrMoveToPos chrRemove bodyAllocateEyespy catalogManagerWeaponSetEyespyForStage)
qv_test(qv_playerspawn_test
  SOURCES
    tests/src/game/player/player_reset_test.cpp
    tests/src/game/player/player_spawnpool_test.cpp
    tests/src/game/player/player_spawnchoice_test.cpp
    tests/src/game/player/player_stats_test.cpp
    tests/src/game/player/player_life_test.cpp
    tests/src/game/player/player_match_test.cpp
    tests/src/game/mplayer/mporchestrate_test.cpp
    tests/fixtures/spawn_world.cpp
  DEPS qv_playerspawn ${QV_PLAYER_INPUT_DEPS})
if(TARGET qv_playerspawn_test)
  target_compile_definitions(qv_playerspawn_test PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  foreach(sym ${QV_SPAWN_WORLD_WRAPS})
    target_link_options(qv_playerspawn_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  # The life test records the statistics a server queues.
  target_link_options(qv_playerspawn_test PRIVATE -Wl,--wrap=netmsgSvcPlayerStatsWrite)
endif()

qv_fuzz(qv_player_intro_fuzz
  SOURCES tests/fuzz/player_intro_fuzz.cpp tests/fixtures/spawn_world.cpp
  DEPS qv_playerspawn ${QV_PLAYER_INPUT_DEPS})
if(TARGET qv_player_intro_fuzz)
  target_include_directories(qv_player_intro_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_SPAWN_WORLD_WRAPS})
    target_link_options(qv_player_intro_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# A pool build on a large arena against its candidate validations alone.
qv_bench(qv_player_spawnpool_bench
  SOURCES bench/player_spawnpool_bench.cpp tests/fixtures/spawn_world.cpp
  DEPS qv_playerspawn ${QV_PLAYER_INPUT_DEPS})
if(TARGET qv_player_spawnpool_bench)
  foreach(sym ${QV_SPAWN_WORLD_WRAPS})
    target_link_options(qv_player_spawnpool_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture stage with the fixture weapon set, headless with the leak check on: the intro
# weapons are given, fired, reloaded, cycled and picked from the active menu with the mouse before the kill plane
# ends the solo stage.
qv_test(qv_player_spawn_program_test
  SOURCES tests/src/game/player/player_spawn_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_player_spawn_program_test)
  add_dependencies(qv_player_spawn_program_test QorvaneVell qv_romfixture_tool)
endif()
