# Device and holo training of the training stage: the sessions, their stage
# flags and ticks, the player's restore, and the device and holo dialogs with
# their handlers and texts. Part of the solo game library (read after
# solo.cmake and training_menus.cmake: modules are read in name order).
target_sources(qv_solo PRIVATE
  src/game/menus/training_devices.cpp
  src/game/menus/training_devices_menus.cpp)

# The sessions over the real stage flags, game-file flags and navigation
# graph, the dialogs' time texts through the training menus' own; what they
# ask of the guns, the object store, the rooms' prop lists, the health bar,
# the file manager, the menu stack and the language banks is recorded by
# wraps.
qv_test(qv_training_devices_test
  SOURCES
    tests/src/game/menus/training_devices_test.cpp
    tests/src/game/menus/training_devices_menus_test.cpp
  DEPS qv_solo qv_hud qv_weather qv_propobj qv_effects qv_menutick qv_playerspawn qv_playertick qv_gunmem qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame
    qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport
    qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg
    qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)
if(TARGET qv_training_devices_test)
  foreach(sym filemgrSaveOrLoad endscreenSaveAgent func0f0f85e0 bgunSetPassiveMode bgunSetAmmoQuantity objFreePermanently psStopSound
      playerDisplayHealth roomGetProps menuPushDialog func0f0f8120 func0f105948 langGet)
    target_link_options(qv_training_devices_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the training stage from a package of the test's own
# description: the pause in room 30 and in room 22 opens the device and the
# holo list; the save files are read back unchanged.
qv_test(qv_training_devices_program_test XVFB
  SOURCES tests/src/game/menus/training_devices_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_training_devices_program_test)
  target_include_directories(qv_training_devices_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(qv_training_devices_program_test QorvaneVell qv_romfixture_tool)
endif()
