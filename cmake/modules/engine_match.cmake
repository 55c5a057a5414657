# The combat-simulator match: the participant pool with the participants'
# configurations, the weapon sets, and the rankings, titles, lock, handicap and limits. They
# sit in the core library beside the player configurations (mplayer.cpp)
# that start-up, the saves and the network already read there.
target_sources(qv_core PRIVATE
  src/game/mplayer/mppool.cpp
  src/game/mplayer/mprank.cpp
  src/game/mplayer/mpweaponset.cpp)

qv_test(qv_match_test
  SOURCES
    tests/src/game/mplayer/mppool_test.cpp
    tests/src/game/mplayer/mprank_test.cpp
    tests/src/game/mplayer/mpweaponset_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)

qv_bench(qv_match_bench SOURCES bench/mprank_bench.cpp DEPS qv_mods qv_assets qv_engine qv_core)

# Match defaults, start, reset, end and awards, the simulants' setup, the music, the scenario table and its menus, the
# stage hooks, surface patches, presets, lookups, heads and bodies, the weapon menus and the random arena and
# quick-team choices of the start: they read the stage's
# variables, menus and language texts of the engine library.
target_sources(qv_engine PRIVATE
  src/game/mplayer/mpmatch.cpp
  src/game/mplayer/mpsimulant.cpp
  src/game/mplayer/mptrack.cpp
  src/game/mplayer/mpscenario.cpp
  src/game/mplayer/mpscenariomenu.cpp
  src/game/mplayer/mpstagehooks.cpp
  src/game/mplayer/mpsurface.cpp
  src/game/mplayer/mppreset.cpp
  src/game/mplayer/mplookup.cpp
  src/game/mplayer/mpheads.cpp
  src/game/mplayer/mpweaponmenu.cpp
  src/game/mplayer/mpstartchoices.cpp
  src/game/mplayer/mpplayerfile.cpp
  src/game/mplayer/mpsetupfile.cpp
  src/game/mplayer/mpkoh.cpp
  src/game/mplayer/mppac.cpp
  src/game/mplayer/mphtb.cpp
  src/game/mplayer/mphtm.cpp
  src/game/mplayer/mpctc.cpp
  src/game/mplayer/mpscenariopads.cpp
  # The setup dialogs: hub, advanced setup, players, simulants and teams.
  src/game/mplayer/mpsetupmenu.cpp
  # Presets and saved setups: the load list with its marquee, the save name, overwrite and copy.
  src/game/mplayer/mpsetupmenu_saved.cpp
  # Limits, handicaps and the setup lock.
  src/game/mplayer/mpsetupmenu_limits.cpp
  # The arena list in its seven groups.
  src/game/mplayer/mpsetupmenu_arena.cpp
  # Weapon sets, slots and the random weapons.
  src/game/mplayer/mpsetupmenu_weapons.cpp
  # The soundtrack and the tune list.
  src/game/mplayer/mpsetupmenu_music.cpp
  # Quick team: its setup dialog, the mode's dropdowns and the players' teams at the finish.
  src/game/mplayer/mpsetupmenu_quickteam.cpp
  # The end-of-match dialogs, the in-match pause chain and the pause toggle (STANDIN (weak): the GUI's in-match
  # pause menu).
  src/game/mplayer/mpendscreenmenu.cpp
  # The saved-setups file reads and writes setup records, so it sits beside them.
  port/src/saves/mpsetups.cpp
  # Its dialogs in the console menu engine.
  port/src/saves/mpsetups_menu.cpp
  # STANDIN (weak): the presets table, network clients, stage limits,
  # spawn choice, weapon names.
  src/game/mplayer/mpmatch_standins.cpp)

qv_test(qv_match_engine_test
  SOURCES
    tests/src/game/mplayer/mpmatch_test.cpp
    tests/src/game/mplayer/mpsimulant_test.cpp
    tests/src/game/mplayer/mptrack_test.cpp
    tests/src/game/mplayer/mpscenario_test.cpp
    tests/src/game/mplayer/mpscenariomenu_test.cpp
    tests/src/game/mplayer/mpstagehooks_test.cpp
    tests/src/game/mplayer/mpsurface_test.cpp
    tests/src/game/mplayer/mppreset_test.cpp
    tests/src/game/mplayer/mplookup_test.cpp
    tests/src/game/mplayer/mpheads_test.cpp
    tests/src/game/mplayer/mpweaponmenu_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_match_engine_test)
  # The heads' model definitions: the catalog's, or one a test installs for a head number (mpheads_test.cpp).
  target_link_options(qv_match_engine_test PRIVATE -Wl,--wrap=catalogGetHeadModeldef)
endif()

# The setup dialogs' handlers over the real setup and participants; the engine's pushes and pops, the file
# manager's saves, loads and dialogs, the sounds and the network's disconnect are recorded, and the team rankings'
# leader can be named (mpsetupmenu_test.cpp).
qv_test(qv_mpsetupmenu_test
  SOURCES tests/src/game/mplayer/mpsetupmenu_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_mpsetupmenu_test)
  foreach(fn menuPushDialog menuPopDialog menuPushRootDialog filemgrSaveOrLoad filemgrPushErrorDialog
    filemgrPushSelectLocationDialog sndStart func0f0f8300 mpGetTeamRankings netDisconnect)
    target_link_options(qv_mpsetupmenu_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# The limits, handicaps and lock over the real setup and lock, and the arena list over arenas registered in the
# catalog; the bank texts answered by the test (mpsetupmenu_limits_test.cpp).
qv_test(qv_mpsetupmenu_limits_test
  SOURCES
    tests/src/game/mplayer/mpsetupmenu_limits_test.cpp
    tests/src/game/mplayer/mpsetupmenu_arena_test.cpp
    tests/src/game/mplayer/mpsetupmenu_weapons_test.cpp
    tests/src/game/mplayer/mpsetupmenu_music_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_mpsetupmenu_limits_test)
  target_link_options(qv_mpsetupmenu_limits_test PRIVATE -Wl,--wrap=langGet)
endif()

# The main menu's Combat Simulator to the setup hub and the advanced setup, in the built program on the fixture ROM.
qv_test(qv_mpsetupmenu_program_test
  SOURCES tests/src/game/mplayer/mpsetupmenu_program_test.cpp
  DEPS qv_core
  XVFB TIMEOUT 420)
if(TARGET qv_mpsetupmenu_program_test)
  add_dependencies(qv_mpsetupmenu_program_test QorvaneVell qv_romfixture_tool)
endif()

# The scenarios' play through their rows of the scenario table, on a pads file of the pad fixture, with the HUD
# messages and sounds recorded.
qv_test(qv_match_scenario_test
  SOURCES
    tests/src/game/mplayer/scenario_fakes.cpp
    tests/src/game/mplayer/mpkoh_test.cpp
    tests/src/game/mplayer/mppac_test.cpp
    tests/src/game/mplayer/mphtb_test.cpp
    tests/src/game/mplayer/mphtm_test.cpp
    tests/src/game/mplayer/mpctc_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_match_scenario_test)
  # The object and weapon placement (mphtb_test.cpp, mphtm_test.cpp), the current player's inventory and right hand
  # (scenario_fakes.cpp), answered by the tests; the drops, radar and spawn choice above the match by mpctc_test.cpp.
  foreach(fn setupPlaceWeapon setupCreateObject invHasSingleWeaponIncAllGuns invGiveSingleWeapon invRemoveItemByNum
    bgunGetWeaponNum)
    target_link_options(qv_match_scenario_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# A whole Combat match through the stage loop's limits and the stage end: every
# library the game program links.
qv_test(qv_match_combat_test
  SOURCES tests/src/game/mplayer/mpmatch_combat_test.cpp
  DEPS qv_solo qv_playerspawn qv_playertick qv_gunmem qv_hud qv_weather qv_propobj qv_effects qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame qv_gfx qv_gui qv_menudraw
    qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport qv_scenario qv_scenario_ai
    qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_menutick qv_stagepkg qv_stagearchive qv_stagescene
    qv_title qv_weapongraph qv_weapongraph_runtime)

# A match started from the command line of the built program on the fixture ROM, with a mod's game mode.
qv_test(qv_match_program_test
  SOURCES tests/src/game/mplayer/match_program_test.cpp
  DEPS qv_core
  XVFB)
if(TARGET qv_match_program_test)
  add_dependencies(qv_match_program_test QorvaneVell qv_romfixture_tool)
endif()

# The player file, the setup record and the saved-setups file against records and files written by python
# (tests/fixtures/mprecord_golden.py), with the pak setup files of an EEPROM image.
find_program(QV_MPRECORD_PYTHON3 NAMES python3)
qv_test(qv_mprecord_test
  SOURCES
    tests/src/game/mplayer/mpplayerfile_test.cpp
    tests/src/game/mplayer/mpsetupfile_test.cpp
    tests/port/src/saves/mpsetups_test.cpp
    tests/port/src/saves/mpsetups_menu_test.cpp
    tests/src/game/mplayer/mpsetupmenu_saved_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_mprecord_test)
  # The dialogs the saved-setups handlers open and close, recorded (mpsetups_menu_test.cpp); the menu alternative
  # button the setup list reads (mpsetupmenu_saved_test.cpp).
  target_link_options(qv_mprecord_test PRIVATE -Wl,--wrap=menuPushDialog -Wl,--wrap=menuPopDialog
    -Wl,--wrap=menuAltAnyPressed)
  target_include_directories(qv_mprecord_test PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/src/game/mplayer)
  target_compile_definitions(qv_mprecord_test PRIVATE QV_PYTHON3="${QV_MPRECORD_PYTHON3}")
endif()

# Outside bytes through both record readers and the saved-setups file loader.
qv_fuzz(qv_mprecord_fuzz SOURCES tests/fuzz/mprecord_fuzz.cpp DEPS qv_mods qv_assets qv_engine qv_core)
# Names from outside through the setup dialogs' keyboards and text providers.
qv_fuzz(qv_mpsetupmenu_fuzz SOURCES tests/fuzz/mpsetupmenu_fuzz.cpp DEPS qv_mods qv_assets qv_engine qv_core)
# A stage package's "spawns.json" with its intro rows, then the match's walk of the intro words they become.
qv_fuzz(qv_spawns_intro_fuzz SOURCES tests/fuzz/spawns_intro_fuzz.cpp DEPS qv_scenario qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_spawns_intro_fuzz)
  target_include_directories(qv_spawns_intro_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The saved-setups file at the built program's start: made from an EEPROM image's pak setup files (written in
# process through the pak layer), or loaded with its default and left unchanged.
qv_test(qv_mpsetups_program_test
  SOURCES tests/port/src/saves/mpsetups_program_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core
  XVFB)
if(TARGET qv_mpsetups_program_test)
  target_include_directories(qv_mpsetups_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/src/game/mplayer)
  target_compile_definitions(qv_mpsetups_program_test PRIVATE QV_PYTHON3="${QV_MPRECORD_PYTHON3}")
  add_dependencies(qv_mpsetups_program_test QorvaneVell qv_romfixture_tool)
endif()
