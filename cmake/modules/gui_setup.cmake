# The multiplayer setup screens over the console setup dialogs: the one set
# of console-dialog adaptors, standard window and handler dropdown they all
# share, and Team Control over the "Teams" and "Auto Team" dialogs (its
# presets are the room's team sort).
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_adaptors.cpp
  port/rastrel/gui/qvgui_menu_teamsetup.cpp)

# The adaptors against the test's recording handler on the headless GUI; the
# menu-cancel action, the sounds, the pop edges and the combos are recorded
# through the linker's wrapping.
qv_test(qv_gui_menu_adaptors_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_adaptors_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_adaptors_test)
  target_include_directories(qv_gui_menu_adaptors_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiMenuCancelPressed qvguiPlaySound menuGraphFirePop _ZN5ImGui10BeginComboEPKcS1_i)
    target_link_options(qv_gui_menu_adaptors_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Team Control on the headless GUI over the real menu engine, hot-swap
# registry and match configuration; the sounds, the menu-cancel action and
# the combos are the test's through the linker's wrapping.
qv_test(qv_gui_menu_teamsetup_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_teamsetup_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_teamsetup_test)
  target_include_directories(qv_gui_menu_teamsetup_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound qvguiMenuCancelPressed _ZN5ImGui10BeginComboEPKcS1_i)
    target_link_options(qv_gui_menu_teamsetup_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program under Xvfb: the solo room's Team Setup... opens Team
# Control, Two Teams deals the slots, Done returns to the room.
qv_test(qv_gui_menu_teamsetup_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_teamsetup_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_menu_teamsetup_program_test)
  add_dependencies(qv_gui_menu_teamsetup_program_test QorvaneVell qv_romfixture_tool)
endif()
