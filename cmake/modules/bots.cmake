# Simulants: their records, creation and spawn, the frame driver and
# movement, perception and aim, the inventory and weapon scoring, the
# ammunition and weapon actions, the hands' firing and the disarm, goals,
# team jobs, pickups, orders with distance keeping, and jumps. Above
# the characters, the spawn choice, the match and the network session they
# read; test programs without it keep the lower libraries' weak least forms
# of the simulant frame, creation and disarm.
qv_library(qv_bots APP
  SOURCES
    src/game/mplayer/bot.cpp
    src/game/mplayer/bot_tick.cpp
    src/game/mplayer/bot_perception.cpp
    src/game/mplayer/bot_inv.cpp
    src/game/mplayer/bot_act.cpp
    src/game/mplayer/bot_fire.cpp
    src/game/mplayer/bot_goal.cpp
    src/game/mplayer/bot_pickup.cpp
    src/game/mplayer/bot_cmd.cpp
    src/game/mplayer/bot_jump.cpp
    # STANDIN (weak): the throw trajectory and the
    # third-person animation choice where the gun memory's library is not linked.
    src/game/mplayer/bot_standins.cpp
  DEPS qv_pickup qv_playerspawn qv_bmove qv_chr qv_engine qv_core)

set(QV_BOTS_TEST_DEPS qv_bots qv_pickup qv_gunmem qv_weaponobj qv_propobj qv_solo qv_playerspawn qv_playertick qv_gunfire qv_hud qv_weather qv_effects qv_assets qv_audio qv_bmove qv_core
  qv_engine qv_chr qv_stagedata qv_frame qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input
  qv_romexport qv_weaponexport qv_romimport qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission
  qv_scenario_setup qv_stage qv_menutick qv_stagepkg qv_stagearchive qv_stagescene qv_title qv_weapongraph
  qv_weapongraph_runtime)

qv_test(qv_bots_test
  SOURCES tests/src/game/mplayer/bot_test.cpp
  DEPS ${QV_BOTS_TEST_DEPS})
if(TARGET qv_bots_test)
  # The weapon definitions, preferences, set weapons, body height, character tick, sounds, pads and the
  # character move, the route finder, the floor, rooms, spawn choice and standing are the test's own, as are the
  # weapons given to a hand, the fire slots freed, the thrown projectile, the sight line and room neighbours, the
  # guided rocket's launch and the damage of a through-wall hit, the hands' firing flags, the melee strike and the
  # weapon dropped.
  foreach(sym catalogManagerGetWeaponBotPref weaponGetAmmoByFunction weaponGetFunctionById bgunGetCapacityByAmmotype
      catalogGetMpWeaponNumChecked catalogGetBodyHeight chrTick psCreate playermgrGetModelOfWeapon padUnpack chrMoveToPos
      waypointFindClosestToPos navFindRoute navSetSeed cdFindFloorYColourTypeAtPos scenarioChooseSpawnLocation
      cdFindGroundAtCyl bgFindRoomsByPos chrStand chrGiveWeapon bgunFreeFireslotWrapper bgunCreateThrownProjectile2
      func0f065e74 cdTestLos07 bgRoomsAreNeighbours weaponCreateProjectileFromWeaponNum bgun0f09ebcc objGetProjectile
      gsetGetDamage chrGetHitRadius bgunPlayPropHitSound func0f0341dc objSetDropped chrSetHandFiring
      chrPunchInflictDamage)
    target_link_options(qv_bots_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Goals, team jobs, pickups, orders with distance keeping and jumps on a hand-built match. The weapon tables, the walk
# orders, texts, pads and cover points, rankings, the jump probe's sweeps and floors, the sight line to an item, the
# item quantities, sounds and freeing, and the route finder are the test's own.
qv_test(qv_bots_goal_test
  SOURCES tests/src/game/mplayer/bot_goal_test.cpp
  DEPS ${QV_BOTS_TEST_DEPS})
if(TARGET qv_bots_goal_test)
  foreach(sym catalogManagerGetWeaponBotPref weaponGetAmmoByFunction bgunGetCapacityByAmmotype
      catalogGetMpWeaponNumChecked weaponHasFlag chrGoToProp chrGoToRoomPos chrRunFromPos chrTryStop chrStand langGet
      amOpenPickTarget padUnpack padSetFlag padUnsetFlag coverGetCount coverUnpack coverIsSpecial coverSetFlag
      coverUnsetFlag mpGetPlayerRankings cdExamCylMove06 cdFindGroundAtCyl func0f065e74 cdTestLos05
      objCanPickupFromSafe func0f085194 weaponGetPickupAmmoQty ammocrateGetPickupAmmoQty objFree weaponPlayPickupSound
      psCreate waypointFindClosestToPos navFindRoute navSetSeed)
    target_link_options(qv_bots_goal_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# A Combat match of one player and eight simulants on the character tick loop's arena, played to its time limit
# with the stage loop's limits and the stage end. The tick loop's fixture answers the AI run and the team
# comparison itself (linked first, it wins over the character library's); the spawn weapon's record, preferences,
# ammunition and model and the weapon given to a character are the test's own, the generator's draws are counted.
qv_test(qv_bots_harness_test
  SOURCES
    tests/src/game/mplayer/bot_harness_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS ${QV_BOTS_TEST_DEPS})
if(TARGET qv_bots_harness_test)
  target_link_options(qv_bots_harness_test PRIVATE -Wl,--allow-multiple-definition)
  foreach(sym rngRandom catalogManagerGetWeaponBotPref weaponGetAmmoByFunction bgunGetCapacityByAmmotype weaponFindById
      catalogGetMpWeaponPriAmmoTypeChecked catalogGetMpWeaponPriAmmoQtyChecked playermgrGetModelOfWeapon chrGiveWeapon)
    target_link_options(qv_bots_harness_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The simulant frame of 8, 16 and 32 simulants with their character ticks on the character benchmark's grid stage.
qv_bench(qv_bots_bench
  SOURCES bench/bot_bench.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS ${QV_BOTS_TEST_DEPS})
if(TARGET qv_bots_bench)
  # The tick loop's fixture answers the AI run and the team comparison itself, as in the character benchmark.
  target_link_options(qv_bots_bench PRIVATE -Wl,--allow-multiple-definition)
endif()

# A match with simulants started from the command line of the built program on the fixture ROM.
qv_test(qv_bots_program_test
  SOURCES tests/src/game/mplayer/bot_program_test.cpp
  DEPS qv_core
  XVFB)
if(TARGET qv_bots_program_test)
  add_dependencies(qv_bots_program_test QorvaneVell qv_romfixture_tool)
endif()
