# The modding hub's skin editor (tool 5): the character list and preview,
# the paint session with its capture into the Background layer, the canvas
# and its five tools, colour, recent colours and layer panel, the skin
# actions of the action map and the hub's four hooks.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_skin_editor.cpp)

# The tools, the canvas's mouse rules, recent colours, zoom and a session
# over a body registered in the real catalog; the screens inside the hub on
# the headless GUI with the action map's keys.
qv_test(qv_gui_skin_editor_test
  SOURCES tests/port/rastrel/gui/qvgui_skin_editor_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_skin_editor_test)
  target_include_directories(qv_gui_skin_editor_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The built program on the fixture image with a textured body, walked by a
# smoke script on the fixed step: the hub's Skin Editor captures the body's
# texture into the Background and the tool buttons paint layer 1.
qv_test(qv_gui_skin_editor_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_skin_editor_program_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_skin_editor_program_test)
  add_dependencies(qv_gui_skin_editor_program_test QorvaneVell qv_romfixture_tool)
endif()
