# The match settings over the console dialogs: team names, the soundtrack,
# the tune selection over the catalog's music and the mod playlist, and
# the player handicaps.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_mpsettings.cpp)

# The screens on the headless GUI over the real menu engine, hot-swap
# registry, catalog, mod playlist, music queue and match configuration; the
# sounds, the menu-cancel action, the mod music player and the room send
# are the test's through the linker's wrapping.
qv_test(qv_gui_menu_mpsettings_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mpsettings_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_mpsettings_test)
  target_include_directories(qv_gui_menu_mpsettings_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound qvguiMenuCancelPressed modMusicPlay modMusicStop netSendRoomPlaylistUpdate)
    target_link_options(qv_gui_menu_mpsettings_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program under Xvfb: the solo room's Select Music... opens the
# tune screen, Back returns to the room.
qv_test(qv_gui_menu_mpsettings_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_mpsettings_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_menu_mpsettings_program_test)
  add_dependencies(qv_gui_menu_mpsettings_program_test QorvaneVell qv_romfixture_tool)
endif()
