# The cheats hub: the console cheats root dialog as one screen of five tabs
# (checkboxes, the buddy radios, unlock hints), Turn Off All, the per-group
# dialogs redirected to its tabs, the Unlock All confirmation and the
# first-use notice.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_cheats.cpp)

# The hub on the headless GUI context over the real menu engine and the real
# cheat handlers; the menu sounds and the language texts are the test's own.
qv_test(qv_gui_cheats_test
  SOURCES tests/port/rastrel/gui/qvgui_cheats_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_cheats_test)
  target_include_directories(qv_gui_cheats_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_cheats_test PRIVATE -Wl,--wrap=menuPlaySound -Wl,--wrap=langGet)
endif()

# The built program: the main menu's Cheats, the hub's Unlock All... and its confirmation, then a row that was locked.
qv_test(qv_gui_cheats_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_cheats_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_cheats_program_test)
  add_dependencies(qv_gui_cheats_program_test QorvaneVell qv_romfixture_tool)
endif()
