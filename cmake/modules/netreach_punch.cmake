# The connection waterfall and the server's side of the hole punch, and the
# network menus of the console menu engine, in the network library.
target_sources(qv_net PRIVATE
  port/src/net/netpunch.cpp
  port/src/net/netmenus.cpp)

# The multiplayer menu, the GUI drawing of the console network dialog.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_network.cpp
  # LINK FALLBACK (weak): the network entry points it reads, for GUI
  # programs without the network library.
  port/rastrel/gui/qvgui_menu_network_fallbacks.cpp)

# The waterfall against silent sockets, a plain ENet server and a dropping
# relay on loopback; the link hands the STUN answers and the rate table to
# the test.
qv_test(qv_netpunch_test
  SOURCES tests/port/src/net/netpunch_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_netpunch_test)
  target_include_directories(qv_netpunch_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  foreach(fn stunGetNatType stunGetStatus stunGetExternalIP stunGetExternalPort netServerQueryRateAllow)
    target_link_options(qv_netpunch_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# The console network dialogs' handlers over the real session; the link
# hands the menu engine's dialog stack and the cancel action to the test.
qv_test(qv_netmenus_test
  SOURCES tests/port/src/net/netmenus_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_netmenus_test)
  target_include_directories(qv_netmenus_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  foreach(fn menuPushDialog menuPopDialog menuIsDialogOpen actionPressed)
    target_link_options(qv_netmenus_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# The multiplayer menu on the headless GUI over the real menu engine and
# network session.
qv_test(qv_gui_menu_network_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_network_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net
  LIBS PkgConfig::ENET)
if(TARGET qv_gui_menu_network_test)
  target_include_directories(qv_gui_menu_network_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_menu_network_test PRIVATE -Wl,--wrap=menuPlaySound)
endif()

# The built program: a dedicated server, and a client under Xvfb joining it
# from the main menu by its connect code.
qv_net_program_test(qv_netpunch_program_test tests/port/src/net/netpunch_program_test.cpp XVFB TIMEOUT 420)

qv_fuzz(qv_netpunch_fuzz SOURCES tests/fuzz/netpunch_fuzz.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_netpunch_fuzz)
  target_include_directories(qv_netpunch_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()
