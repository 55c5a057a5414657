# The firing range of the training stage: its session, ratings and weapon
# list, the data segment's weapon, target and help scripts, the targets, and
# the HUD read-out. Part of the solo game library (read after solo.cmake:
# modules are read in name order).
target_sources(qv_solo PRIVATE
  src/game/menus/training_range.cpp
  src/game/menus/training_scripts.cpp
  src/game/menus/training_hud.cpp)

# The session, the scripts and targets and the HUD texts over segments of the
# fixture builder, a player in room 10 and 18 target objects of the test's
# own; what a session asks of the guns, sounds, object store, rooms, menus and
# file manager is recorded by wraps, pads stand 10 units apart and texts are
# their ids.
qv_test(qv_training_range_test
  SOURCES
    tests/src/game/menus/training_range_test.cpp
    tests/src/game/menus/training_scripts_test.cpp
    tests/src/game/menus/training_hud_test.cpp
    tests/src/game/menus/training_range_fixture.cpp
  DEPS qv_solo qv_hud qv_weather qv_propobj qv_effects qv_menutick qv_playerspawn qv_playertick qv_gunmem qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame
    qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport
    qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg
    qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)
if(TARGET qv_training_range_test)
  target_include_directories(qv_training_range_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/src/game/menus)
  # The clock texts, zone points and goal check against tests/fixtures/firingrange_ref.py.
  find_program(QV_FR_PYTHON3 NAMES python3)
  target_compile_definitions(qv_training_range_test PRIVATE QV_PYTHON3="${QV_FR_PYTHON3}")
  foreach(sym filemgrSaveOrLoad endscreenSaveAgent func0f0f85e0 bgunSetPassiveMode bgunSetAmmoQuantity
      bgunGetReservedAmmoCount bgunGetCapacityByAmmotype weaponGetAmmoByFunction bgunEquipWeapon invHasSingleWeaponIncAllGuns psStopSound
      psCreate sndStart objFree objFreePermanently func0f069c70 explosionCreateSimple hudmsgCreate
      playerDisplayHealth roomSetLightOp roomGetProps bgRoomGetNeighbours coordTriggerProxies doorsRequestMode
      objFindByTagId padUnpack mempAlloc langGet textMeasure textRender text0f153628 text0f153780 viGetViewLeft
      viGetViewTop viGetViewWidth)
    target_link_options(qv_training_range_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# What the range touches of the world, wrapped for the programs that link its
# sources alone (tests/fixtures/training_range_world.cpp).
set(QV_FR_WORLD_WRAPS filemgrSaveOrLoad endscreenSaveAgent func0f0f85e0 bgunSetPassiveMode bgunSetAmmoQuantity bgunGetReservedAmmoCount
  bgunGetCapacityByAmmotype weaponGetAmmoByFunction bgunEquipWeapon invHasSingleWeaponIncAllGuns psStopSound psCreate
  sndStart objFree objFreePermanently func0f069c70 explosionCreateSimple hudmsgCreate playerDisplayHealth
  roomSetLightOp roomGetProps bgRoomGetNeighbours coordTriggerProxies doorsRequestMode objFindByTagId padUnpack
  mempAlloc langGet chrSetStageFlag chrUnsetStageFlag shardsCreate objFindBboxRodata modelGetScreenCoords)

# Random segments through loading, the weapon script, placement and the
# frames of the target and help scripts; the range's own sources over the
# engine, the world it touches wrapped (tests/fixtures/training_range_world.cpp).
qv_fuzz(qv_training_range_fuzz
  SOURCES tests/fuzz/training_range_fuzz.cpp tests/fixtures/training_range_world.cpp
    src/game/menus/training_range.cpp src/game/menus/training_scripts.cpp src/game/menus/training_hud.cpp
  DEPS qv_engine qv_audio qv_core)
if(TARGET qv_training_range_fuzz)
  target_include_directories(qv_training_range_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_FR_WORLD_WRAPS})
    target_link_options(qv_training_range_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# A range frame with 18 travelling targets, the dry test over 256 props in
# 20 rooms and the HUD, against a 60 Hz frame (goal: under 1 %).
qv_bench(qv_training_range_bench
  SOURCES bench/training_range_bench.cpp tests/fixtures/training_range_world.cpp
    src/game/menus/training_range.cpp src/game/menus/training_scripts.cpp src/game/menus/training_hud.cpp
  DEPS qv_engine qv_audio qv_core)
if(TARGET qv_training_range_bench)
  foreach(sym ${QV_FR_WORLD_WRAPS})
    target_link_options(qv_training_range_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture image with its range segment and a training
# package of the test's own: the weapon list by the pause in room 10. The
# session the typed dialogs cannot start there runs in process: the range's own
# sources over the world it touches wrapped (tests/fixtures/training_range_world.cpp),
# the file manager and the pak layer real (its save is not wrapped), the image
# read back and unpacked by tests/fixtures/gamefile_pack.py.
qv_test(qv_training_range_program_test XVFB
  SOURCES tests/src/game/menus/training_range_program_test.cpp tests/fixtures/training_range_world.cpp
    src/game/menus/training_range.cpp src/game/menus/training_scripts.cpp src/game/menus/training_hud.cpp
  DEPS qv_engine qv_audio qv_core
  TIMEOUT 600)
if(TARGET qv_training_range_program_test)
  target_include_directories(qv_training_range_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_training_range_program_test PRIVATE QV_PYTHON3="${QV_FR_PYTHON3}")
  set(qv_fr_program_wraps ${QV_FR_WORLD_WRAPS})
  list(REMOVE_ITEM qv_fr_program_wraps filemgrSaveOrLoad)
  foreach(sym ${qv_fr_program_wraps})
    target_link_options(qv_training_range_program_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  add_dependencies(qv_training_range_program_test QorvaneVell qv_romfixture_tool)
endif()
