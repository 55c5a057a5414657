# The combat simulator's whole setup walked as a user walks it, with clicks
# on the headless GUI, over the real menu engine, hot-swap registry, menu
# graph, console setup dialogs and their handlers, catalog and match setup,
# then the match started by the real menu tick (so the test links every
# library the tick reaches) with every choice. Only the sounds, the
# menu-cancel action and the text lookup (no language banks are loaded) are
# the test's; the texts and selectables drawn are recorded on their way
# through, so hub rows can be found by their label.
set(QV_GUI_MPWALK_WRAPS
  qvguiPlaySound qvguiMenuCancelPressed langGet
  _ZN5ImGui10SelectableEPKcbiRK6ImVec2 _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_ _ZN5ImGui15TextUnformattedEPKcS1_)
qv_test(qv_gui_menu_mpwalk_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mpwalk_test.cpp
  DEPS qv_menutick qv_solo qv_gunmem qv_hud qv_weather qv_propobj qv_effects qv_playerspawn qv_playertick qv_assets qv_audio
    qv_bmove qv_core qv_engine qv_chr qv_stagedata qv_frame qv_gfx qv_gui qv_menudraw qv_modasset qv_mods qv_net
    qv_player_input qv_romexport qv_weaponexport qv_romimport qv_scenario qv_scenario_ai qv_scenario_level
    qv_scenario_mission qv_scenario_setup qv_stage qv_stagepkg qv_stagearchive qv_stagescene qv_title qv_weapongraph
    qv_weapongraph_runtime)
if(TARGET qv_gui_menu_mpwalk_test)
  target_include_directories(qv_gui_menu_mpwalk_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_MPWALK_WRAPS})
    target_link_options(qv_gui_menu_mpwalk_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
