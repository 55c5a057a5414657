# GUI III: the main menu and its views, the unified settings view with its
# redirect window, the Video, Audio, Game and Input tabs (profiles, device
# rules, bindings with capture and conflicts, control tuning), the agent
# select and agent create screens, the GUI bridge's player configurations,
# and the ordered menu registration. Stand-ins (weak) for the screens and
# services these call that are not built yet.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menus.cpp
  port/rastrel/gui/qvgui_mainmenu.cpp
  port/rastrel/gui/qvgui_settings.cpp
  port/rastrel/gui/qvgui_settings_input.cpp
  port/rastrel/gui/qvgui_settings_bindings.cpp
  port/rastrel/gui/qvgui_settings_interface.cpp
  port/rastrel/gui/qvgui_menu_agentselect.cpp
  port/rastrel/gui/qvgui_menu_agentcreate.cpp
  port/rastrel/gui/qvgui_bridge.cpp
  # The bridge's network rows for programs without the network library (weak).
  port/rastrel/gui/qvgui_bridge_fallbacks.cpp
  # The F9 menu and input diagnostics window and the interaction-cast readout.
  port/rastrel/gui/qvgui_diagnostics.cpp
  # The Grid view (arena and game-type lists, rules, the editor start) and the Catalog tab.
  port/rastrel/gui/qvgui_grid.cpp
  port/rastrel/gui/qvgui_catalogbrowser.cpp
  # The editor's canvas start and the loaded manifest for programs without their libraries (weak).
  port/rastrel/gui/qvgui_grid_fallbacks.cpp
  # The statistics panel and the cinema list.
  port/rastrel/gui/qvgui_stats.cpp
  port/rastrel/gui/qvgui_cinema.cpp
  # STANDIN (weak): solo room, level editor,
  # the other settings tabs, the
  # solo menus' handlers and the menu tick.
  port/rastrel/gui/qvgui_mainmenu_standins.cpp)

# The screens on the headless GUI context over the real menu engine.
qv_test(qv_gui_screens_test
  SOURCES tests/port/rastrel/gui/qvgui_mainmenu_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_screens_test)
  target_include_directories(qv_gui_screens_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  # Menu sounds are recorded through the linker's wrapping of the engine's player.
  target_link_options(qv_gui_screens_test PRIVATE -Wl,--wrap=menuPlaySound)
endif()

# The agent select screen on the headless GUI context over the real menu
# engine; menu sounds and language texts through the linker's wrapping.
qv_test(qv_gui_agentselect_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_agentselect_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_agentselect_test)
  target_include_directories(qv_gui_agentselect_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_agentselect_test PRIVATE -Wl,--wrap=menuPlaySound -Wl,--wrap=langGet)
endif()

# The agent create screen on the headless GUI context over the real menu
# engine, catalog and file manager; menu sounds through the linker's wrapping.
qv_test(qv_gui_agentcreate_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_agentcreate_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_agentcreate_test)
  target_include_directories(qv_gui_agentcreate_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_agentcreate_test PRIVATE -Wl,--wrap=menuPlaySound)
endif()

# The built program walked by smoke scripts.
qv_test(qv_gui_screens_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_mainmenu_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_screens_program_test)
  add_dependencies(qv_gui_screens_program_test QorvaneVell qv_romfixture_tool)
endif()

# The input profile-state reader over arbitrary bytes.
qv_fuzz(qv_gui_inputprofiles_fuzz SOURCES tests/fuzz/qvgui_inputprofiles_fuzz.cpp DEPS ${QV_GUI_DEPS})

# The main menu's share of a 60 Hz frame on the headless back-end.
qv_bench(qv_gui_screens_bench SOURCES bench/qvgui_mainmenu_bench.cpp DEPS ${QV_GUI_DEPS})

# The GUI bridge's rows over the game's records on no HUD library (the test
# owns the HUD message table and the radar centre).
qv_test(qv_gui_bridge_test
  SOURCES tests/port/rastrel/gui/qvgui_bridge_test.cpp
  DEPS ${QV_GUI_DEPS})

# The F9 diagnostics window and the interaction-cast readout on the headless GUI.
qv_test(qv_gui_diagnostics_test
  SOURCES tests/port/rastrel/gui/qvgui_diagnostics_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_diagnostics_test)
  target_include_directories(qv_gui_diagnostics_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The Grid view and the Catalog tab on the headless GUI over the real catalog,
# match configuration and stage table; the language texts, menu sounds, the
# editor's session starts and the drawn text lines through the linker's wrapping.
qv_test(qv_gui_grid_catalog_test
  SOURCES tests/port/rastrel/gui/qvgui_grid_test.cpp tests/port/rastrel/gui/qvgui_catalogbrowser_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net)
if(TARGET qv_gui_grid_catalog_test)
  target_include_directories(qv_gui_grid_catalog_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym langGet qvguiPlaySound qvguiForgeStartSessionOn qvguiForgeStartSessionOnCanvas
      _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_grid_catalog_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The Grid view's Enter The Grid in the built program walked by a smoke script.
qv_test(qv_gui_grid_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_grid_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_grid_program_test)
  add_dependencies(qv_gui_grid_program_test QorvaneVell qv_romfixture_tool)
endif()

# The Catalog tab over a 10,000-entry catalog, headless at 1920 x 1080: a
# frame without change beside a bare frame, and a rebuild with a search text.
qv_bench(qv_gui_catalogbrowser_bench SOURCES bench/qvgui_catalogbrowser_bench.cpp DEPS ${QV_GUI_DEPS})

# The statistics panel over a statistics file the test writes, on the
# headless GUI context; drawn texts, progress bars, menu sounds and an extra
# achievement through the linker's wrapping.
qv_test(qv_gui_stats_test
  SOURCES tests/port/rastrel/gui/qvgui_stats_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_stats_test)
  target_include_directories(qv_gui_stats_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym menuPlaySound achievementGetCount achievementGetByIndex
      _ZN5ImGui15TextUnformattedEPKcS1_ _ZN5ImGui11ProgressBarEfRK6ImVec2PKc)
    target_link_options(qv_gui_stats_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The cinema list over the test's own cinema dialog handler and the real menu
# engine; drawn texts and menu sounds through the linker's wrapping.
qv_test(qv_gui_cinema_test
  SOURCES tests/port/rastrel/gui/qvgui_cinema_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_cinema_test)
  target_include_directories(qv_gui_cinema_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_cinema_test PRIVATE -Wl,--wrap=menuPlaySound -Wl,--wrap=_ZN5ImGui15TextUnformattedEPKcS1_)
endif()

# The built program opening and closing the statistics panel from the main
# menu over a statistics file the test wrote, which stays as it was.
qv_test(qv_gui_stats_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_stats_program_test.cpp
  DEPS qv_core
  TIMEOUT 300)
if(TARGET qv_gui_stats_program_test)
  add_dependencies(qv_gui_stats_program_test QorvaneVell qv_romfixture_tool)
endif()
