# The training stage's screens: holo-training and device training (lists,
# details with the turning model preview, results) and the frame, footer,
# label rows, list step and preview box every training screen shares; the
# firing range (weapon list with ratings, difficulty, information, result);
# the information and hangar terminals and the cheats terminal's last screen.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_training.cpp
  port/rastrel/gui/qvgui_menu_firingrange.cpp
  port/rastrel/gui/qvgui_menu_info.cpp)

# The screens on the headless GUI context over the real menu engine; the
# training code's lists, texts and session routines are the test's own.
qv_test(qv_gui_menu_training_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_training_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_menu_training_test)
  target_include_directories(qv_gui_menu_training_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_menu_training_test PRIVATE -Wl,--wrap=menuPlaySound -Wl,--wrap=langGet -Wl,--wrap=bgunGetName
    -Wl,--wrap=_ZN5ImGui15TextUnformattedEPKcS1_ -Wl,--wrap=_ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
endif()

# The built program on the training stage from a package of the test's own
# description: device training begun from the list and details and aborted from the pause.
qv_test(qv_gui_menu_training_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_training_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_gui_menu_training_program_test)
  target_include_directories(qv_gui_menu_training_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(qv_gui_menu_training_program_test QorvaneVell qv_romfixture_tool)
endif()
