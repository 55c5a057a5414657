# The multiplayer pause screens over the console pause dialogs: the control
# hub, the inventory, the player statistics, the player and team rankings
# and the display options, on the shared console-dialog adaptors.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_mppause.cpp)

# The screens on the headless GUI over the real menu engine, hot-swap
# registry, menu graph and console dialogs. The match's rankings, the pause
# and network handlers, the inventory list and the statistics title are the
# test's recording stand-ins through the linker's wrapping, and so are the
# sounds, the menu-cancel action, the dialog frame's title, the texts drawn
# and the selectables; the display options and the stats-for dropdown are
# the console's.
set(QV_GUI_MPPAUSE_WRAPS
  qvguiPlaySound qvguiMenuCancelPressed qvguiDrawQvDialog
  mpGetPlayerRankings mpGetTeamRankings mpMenuTitleStatsFor menutextPauseOrUnpause mpMenuTextInGameLimit
  menuhandlerMpPause menuhandlerNetTeamSwitch menuhandlerNetPauseControls menuhandlerInventoryList
  menuhandlerMpInGameLimitLabel mpMenuTextWeaponDescription
  _ZN5ImGui10BeginComboEPKcS1_i _ZN5ImGui10SelectableEPKcbiRK6ImVec2 _ZN5ImGui15TextUnformattedEPKcS1_
  _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
qv_test(qv_gui_menu_mppause_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mppause_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_mppause_test)
  target_include_directories(qv_gui_menu_mppause_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_MPPAUSE_WRAPS})
    target_link_options(qv_gui_menu_mppause_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
