# The room and lobby screens of the built program on the network: a dedicated
# server and windowed clients under the test's Xvfb (lobby, create, join,
# leave, disconnect), and a listen host's connect code from loopback STUN
# responders. Up to three programs at once: four jobs' worth.
qv_test(qv_gui_menu_room_net_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_net_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  LIBS PkgConfig::ENET
  TIMEOUT 420
  PROCESSORS 4)
if(TARGET qv_gui_menu_room_net_program_test)
  add_dependencies(qv_gui_menu_room_net_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_gui_menu_room_net_program_test PRIVATE ${CMAKE_SOURCE_DIR}/src/include)
endif()
