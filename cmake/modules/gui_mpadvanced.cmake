# The hub screens of the combat simulator's setup over the console dialogs:
# the game setup hub, the player setup hub, "Stuff", quick go and quick
# team with its game setup, on the shared console-dialog adaptors.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_mpadvanced.cpp)

# The screens on the headless GUI over the real menu engine, hot-swap
# registry, menu graph, console setup dialogs and their handlers. The
# sounds, the menu-cancel action, the dialog frame's title, the texts drawn
# and the selectables are recorded through the linker's wrapping.
set(QV_GUI_MPADVANCED_WRAPS
  qvguiPlaySound qvguiMenuCancelPressed qvguiDrawQvDialog
  _ZN5ImGui10SelectableEPKcbiRK6ImVec2 _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
qv_test(qv_gui_menu_mpadvanced_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mpadvanced_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_mpadvanced_test)
  target_include_directories(qv_gui_menu_mpadvanced_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_MPADVANCED_WRAPS})
    target_link_options(qv_gui_menu_mpadvanced_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
