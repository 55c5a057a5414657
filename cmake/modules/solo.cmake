# Solo missions: mission selection and start (stage rows, unlock rule,
# difficulty and custom mode, co-op and counter-op options, briefing, start
# and abort), the mission end screens (statistics, best times, cheat
# unlocks, the agent's saves, what comes next) and the solo pause status.
# It starts stages through the title and the frame loop, so it stands
# above both; the frame loop calls its end screens through weak references.
qv_library(qv_solo APP
  SOURCES
    src/game/menus/solomission.cpp
    src/game/menus/endscreen.cpp
    src/game/menus/solopause.cpp
    src/game/menus/solooptions.cpp
    src/game/menus/soloinventory.cpp
    # The automated campaign driver plays these missions through.
    port/src/boot/autocampaign.cpp
    # STANDIN (weak): the GUI's solo room.
    src/game/menus/solomission_standins.cpp
  DEPS qv_title qv_playertick qv_frame qv_engine qv_core)
# The stage rows are plain data that catalog and GUI code read without the engine.
target_sources(qv_core PRIVATE src/game/menus/solostages.cpp)

# The rules, texts and start over small game files and the real catalog;
# the end screens over a real save folder and EEPROM image (python3 reads
# the image, the agent file and the statistics back). Dialogs go through the
# real menu engine with its test neighbours; the file manager is the real one.
qv_test(qv_solo_test
  SOURCES
    tests/src/game/menus/solomission_test.cpp
    tests/src/game/menus/endscreen_test.cpp
    tests/src/game/menus/menu_fixture.cpp
  DEPS qv_solo qv_hud qv_weather qv_propobj qv_effects qv_menutick qv_playerspawn qv_playertick qv_gunmem qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame
    qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport
    qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg
    qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)
if(TARGET qv_solo_test)
  find_program(QV_SOLO_PYTHON3 NAMES python3)
  target_compile_definitions(qv_solo_test PRIVATE QV_PYTHON3="${QV_SOLO_PYTHON3}")
  target_include_directories(qv_solo_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  # The inventory's carried items, hands and devices are the test's own table.
  set(qv_solo_wraps ${QV_MENU_TEST_WRAPS} setNumPlayers invGetCount invGetWeaponNumByIndex invSetCurrentIndex
    bgunEquipWeapon2 invHasDoubleWeaponIncAllGuns currentPlayerGetDeviceState currentPlayerSetDeviceActive)
  list(REMOVE_ITEM qv_solo_wraps filemgrSaveOrLoad)
  foreach(sym ${qv_solo_wraps})
    target_link_options(qv_solo_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture stage as solo row 0 with agent BOB: the
# fall through the floor's hole fails the mission; the statistics and the
# agent file on disk are read back by python3. Its window has an X server of
# its own, so no other test's window takes the keyboard focus from it.
qv_test(qv_endscreen_program_test
  SOURCES tests/src/game/menus/endscreen_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_endscreen_program_test)
  add_dependencies(qv_endscreen_program_test QorvaneVell qv_romfixture_tool)
endif()

# The automated campaign driver's state machine over fake game services.
qv_test(qv_autocampaign_test
  SOURCES tests/port/src/boot/autocampaign_test.cpp
  DEPS qv_solo qv_hud qv_weather qv_propobj qv_effects qv_menutick qv_playerspawn qv_playertick qv_gunmem qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame
    qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport
    qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg
    qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)
if(TARGET qv_autocampaign_test)
  target_include_directories(qv_autocampaign_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/boot)
endif()

# The built program plays two fixture missions through the campaign driver
# to the credits (frame-keyed smoke exit on the fixed step).
qv_test(qv_autocampaign_program_test
  SOURCES tests/port/src/boot/autocampaign_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_autocampaign_program_test)
  add_dependencies(qv_autocampaign_program_test QorvaneVell qv_romfixture_tool)
endif()
