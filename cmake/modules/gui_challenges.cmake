# The combat-simulator challenges screen and the control-style dialogs
# (the style chooser and the multiplayer control options).
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_challenges.cpp
  port/rastrel/gui/qvgui_menu_controldiagram.cpp)

# The screens on the headless GUI over the real menu engine, hot-swap
# registry, menu graph, challenge table and GUI bridge. The sounds, the
# menu's Accept, Cancel and Up/Down actions, the challenge names and the
# challenge match start are the test's through the linker's wrapping, and
# so are the texts drawn (with their colour) and the selectables.
set(QV_GUI_CHALLENGES_WRAPS
  qvguiPlaySound qvguiMenuCancelPressed qvguiMenuAcceptPressed qvguiMenuDownRepeat qvguiMenuUpRepeat langGet
  matchStartFromChallenge
  _ZN5ImGui10SelectableEPKcbiRK6ImVec2 _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
foreach(t qv_gui_menu_challenges_test qv_gui_menu_controldiagram_test)
  if(t STREQUAL qv_gui_menu_challenges_test)
    set(src tests/port/rastrel/gui/qvgui_menu_challenges_test.cpp)
  else()
    set(src tests/port/rastrel/gui/qvgui_menu_controldiagram_test.cpp)
  endif()
  qv_test(${t} SOURCES ${src} DEPS ${QV_GUI_DEPS})
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
      ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
    foreach(sym ${QV_GUI_CHALLENGES_WRAPS})
      target_link_options(${t} PRIVATE -Wl,--wrap=${sym})
    endforeach()
  endif()
endforeach()

# The built program from the main menu's Combat Simulator through a match of
# three simulants to the end screen, Play Again and the setup's challenges.
qv_test(qv_gui_menu_challenges_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_challenges_program_test.cpp
  TIMEOUT 500)
if(TARGET qv_gui_menu_challenges_program_test)
  target_include_directories(qv_gui_menu_challenges_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(qv_gui_menu_challenges_program_test QorvaneVell qv_romfixture_tool)
endif()
