# The agent create screen's character preview in the built program (Xvfb):
# the model lands in the preview's framebuffer and shows in the panel.
qv_test(qv_gui_charpreview_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_charpreview_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_charpreview_program_test)
  add_dependencies(qv_gui_charpreview_program_test QorvaneVell qv_romfixture_tool)
endif()
