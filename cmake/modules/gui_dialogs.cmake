# GUI IV: the typed dialogs (the catch-all renderer of console dialogs in
# three looks, the end-match modal, the pak file-manager placeholder and the
# suppressed dialogs) and the "Extended Options" dialog tables with their
# handlers.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_typeddialog.cpp
  port/rastrel/gui/qvgui_extoptions.cpp
  # Weak empty fallbacks of the console tables the typed dialogs bind, for programs without their owners.
  port/rastrel/gui/qvgui_typeddialog_standins.cpp)

# The typed dialogs and the extended handlers on the headless GUI context
# over the real menu engine, input layer and action map.
qv_test(qv_gui_dialogs_test
  SOURCES tests/port/rastrel/gui/qvgui_typeddialog_test.cpp tests/port/rastrel/gui/qvgui_extoptions_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_dialogs_test)
  target_include_directories(qv_gui_dialogs_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_dialogs_test PRIVATE -Wl,--wrap=menuPlaySound)
endif()

# The built program: the main menu's cheats hub and its danger confirmation, their unlock opening a stage the
# agent had not reached.
qv_test(qv_gui_dialogs_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_typeddialog_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_dialogs_program_test)
  add_dependencies(qv_gui_dialogs_program_test QorvaneVell qv_romfixture_tool)
endif()
