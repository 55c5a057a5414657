# One player's multiplayer configuration screens over the console dialogs:
# load player, load settings and presets, statistics with medals, and the
# character with its model preview, on the shared console-dialog adaptors.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_playerconfig.cpp)

# The screens on the headless GUI over the real menu engine, hot-swap
# registry, menu graph, catalog and player configuration. The load lists'
# handlers and the statistics title are the test's recording stand-ins
# through the linker's wrapping, and so are the sounds, the menu-cancel
# action, the dialog frame's title and the network's settings resend.
set(QV_GUI_PLAYERCONFIG_WRAPS
  qvguiPlaySound qvguiMenuCancelPressed qvguiDrawQvDialog netClientSettingsChanged
  mpLoadPlayerMenuHandler mpLoadSettingsMenuHandler mpMenuTitleStatsForPlayerName)
qv_test(qv_gui_menu_playerconfig_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_playerconfig_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_playerconfig_test)
  target_include_directories(qv_gui_menu_playerconfig_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_PLAYERCONFIG_WRAPS})
    target_link_options(qv_gui_menu_playerconfig_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
