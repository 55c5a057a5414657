# Menu engine III: the menu tick and its roots, the stage reset of the menu
# state and the way out of menu mode. menuStop and the small record helpers
# live in the engine (the network session and the stage stop call them
# without the front end); the tick is a library of its own because it
# reaches into nearly every subsystem.
target_sources(qv_engine PRIVATE src/game/menus/menustop.cpp)

qv_library(qv_menutick APP
  SOURCES
    src/game/menus/menutick.cpp
    src/game/menus/menutick_reset.cpp
    # STANDIN (weak): the setup, end-of-match, solo and gun-memory services not built yet.
    src/game/menus/menutick_standins.cpp)

# Every library the game program links: the tick runs against the real
# dialog stack, match pool, players and file lists; the services that
# leave the stage or open screens are wrapped by recorders.
set(QV_MENUTICK_TEST_DEPS qv_menutick qv_gunmem qv_hud qv_weather qv_propobj qv_effects qv_playerspawn qv_playertick qv_assets qv_audio qv_bmove qv_core qv_engine
  qv_chr qv_stagedata qv_frame qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport
  qv_weaponexport qv_romimport qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup
  qv_stage qv_stagepkg qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)

qv_test(qv_menutick_test
  SOURCES tests/src/game/menus/menutick_test.cpp
  DEPS ${QV_MENUTICK_TEST_DEPS})
if(TARGET qv_menutick_test)
  foreach(sym mainChangeToStage qvguiMainMenuOpenAtView playerPause sndStart musicStartMenu musicQueueStopAllEvent
      actionPressed sceneStageTransitionPrepare mpStartMatch bossfileSave func0f17fcb0 mpPushEndscreenDialog
      endscreenPushCoop endscreenPushAnti endscreenPushSolo isStageDifficultyUnlocked qvguiSoloRoomReturn
      bgunFreeGunMem playerRemoveChrBody filemgrSaveOrLoad gamefileLoadDefaults titleSetNextStage titleSetNextMode
      setNumPlayers viBlack menuSetBackground inputAutoLockMouse textMeasure
      texLoadFromConfig catalogStageIdByStagenum romdataFileGetName)
    target_link_options(qv_menutick_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture image with a prepared save folder: the
# training stage's first arrival opens the agent selection, keys close it;
# the pause hub's solo list shows a row's briefing. The game libraries give
# the test the stage table and the solo rows whose setup files it writes.
qv_test(qv_menutick_program_test XVFB
  SOURCES tests/src/game/menus/menutick_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 600)
if(TARGET qv_menutick_program_test)
  add_dependencies(qv_menutick_program_test QorvaneVell qv_romfixture_tool)
endif()
