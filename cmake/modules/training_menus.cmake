# Training facility bios and the training dialogs: the character, misc and
# hangar bios with their unlock rules and slot queries, the tour flag, and
# the console dialogs of the firing range, bios and hangar with their
# handlers and text providers. Part of the solo game library beside the
# range (read after solo.cmake: modules are read in name order).
target_sources(qv_solo PRIVATE
  src/game/menus/training_bios.cpp
  src/game/menus/training_menus.cpp)

# The bios over the real catalog and game file, the dialogs through the
# real menu engine with the menu fixture's neighbours (texts, pool) and the
# range's real weapon list and ratings; what the dialogs hand to the
# inventory, the guns, the weapon preview and the range's session start and
# end is recorded by wraps.
qv_test(qv_training_menus_test
  SOURCES
    tests/src/game/menus/training_bios_test.cpp
    tests/src/game/menus/training_menus_test.cpp
    tests/src/game/menus/menu_fixture.cpp
  DEPS qv_solo qv_hud qv_weather qv_propobj qv_effects qv_menutick qv_playerspawn qv_playertick qv_gunmem qv_assets qv_audio qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame
    qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net qv_player_input qv_romexport qv_weaponexport qv_romimport
    qv_scenario qv_scenario_ai qv_scenario_level qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg
    qv_stagearchive qv_stagescene qv_title qv_weapongraph qv_weapongraph_runtime)
if(TARGET qv_training_menus_test)
  set(qv_training_menus_wraps ${QV_MENU_TEST_WRAPS} invGiveSingleWeapon invRemoveItemByNum invSetCurrentIndex
    bgunEquipWeapon2 bgunGetName func0f105948 frLoadData frInitAmmo frBeginSession frEndSession
    videoGetAspect optionsGetScreenRatio)
  foreach(sym ${qv_training_menus_wraps})
    target_link_options(qv_training_menus_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
