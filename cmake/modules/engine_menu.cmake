# Menu engine I: menu records and the handler protocol, the dialog stack
# with its save queue and pool watchdog, dialog layout, item sizes and focus.
target_sources(qv_engine PRIVATE
  src/game/menus/menu.cpp
  src/game/menus/menustack.cpp
  src/game/menus/menulayout.cpp
  # STANDIN (weak): the services the menu engine calls of subsystems not built yet.
  src/game/menus/menu_standins.cpp)

# The test stands in for the engine's neighbours through the linker's
# wrapping: a recording dialog pool with a refusal knob, test text banks, a
# fixed-metric measurer, recorded sounds and saves, and fake players.
set(QV_MENU_TEST_WRAPS
  langGet textMeasure sndStart audioPostEvent musicStartMenu
  menupoolAcquireDialog menupoolReleaseDialog menupoolIsDialogActive menupoolCountActive
  menupoolReleaseAll menupoolCountLegacyStackLeaks menupoolDumpLegacyStackLeaks
  menupoolReleaseLegacyStackLeaks menupoolTypeForDialogdef menupoolTypeName
  filemgrSaveOrLoad menuPlayerConfigFileGuid menuitemInit menuSetBackground menuUnsetModel
  getNumPlayers optionsGetScreenSplit optionsGetEffectiveScreenSize mpIsPlayerLockedOut
  lvGetDifficulty menuBriefingObjectiveName menuBriefingObjectiveDifficulties
  playerDisplayHealth lvSetPaused mainChangeToStage inputAutoLockMouse actionPressed)

qv_test(qv_menu_test
  SOURCES
    tests/src/game/menus/menu_test.cpp
    tests/src/game/menus/menustack_test.cpp
    tests/src/game/menus/menulayout_test.cpp
    tests/src/game/menus/menu_fixture.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_menu_test)
  foreach(sym ${QV_MENU_TEST_WRAPS})
    target_link_options(qv_menu_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture image: Change Agent, chosen by keys,
# pushes the file-select dialog onto the engine's stack.
qv_test(qv_menu_program_test XVFB
  SOURCES tests/src/game/menus/menu_program_test.cpp
  DEPS qv_core
  TIMEOUT 400)
if(TARGET qv_menu_program_test)
  add_dependencies(qv_menu_program_test QorvaneVell qv_romfixture_tool)
endif()
