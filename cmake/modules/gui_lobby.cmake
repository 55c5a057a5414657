# GUI V, lobby and spectator: the lobby layer's dispatcher with the dedicated
# server's, the listen host's and the in-game windows, the distribution
# overlays, the network kill feed and the room flags; the spectator overlay.
# Weak fallbacks for the distribution service and the kill-feed ring.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_lobby.cpp
  port/rastrel/gui/qvgui_spectator.cpp
  # LINK FALLBACK (weak): the distribution service and the kill-feed
  # ring for programs without the network library.
  port/rastrel/gui/qvgui_lobby_standins.cpp)

# The bridge rows, the connect code, the distribution status, the room and
# lobby screens and the drawn texts are recorded through the linker's wrapping; the spectator services
# are the tests' recording fakes; the kill feed is the network library's ring.
set(QV_GUI_LOBBY_WRAPS
  netGetMode netGetMaxClients netGetServerPort netGetPublicIP netLocalClientInLobby
  netLobbyGetClientCount netLobbyGetClientState netLobbyGetClientName lobbyGetPlayerCount
  lobbyGetPlayerInfo qvguiPauseGetNormMplayerIsRunning qvguiCountdownReset connectCodeEncode
  netDistribClientGetStatus netDistribClientSetTemporary netDistribServerGetClientStatus
  _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_
  _ZN5ImGui11ProgressBarEfRK6ImVec2PKc
  qvguiRoomScreenRender qvguiLobbyScreenRender qvguiRoomScreenReset qvguiRoomScreenSetSolo
  spectatorGet spectatorIsActive spectatorFocused spectatorSubsetName spectatorCycleSubset spectatorCycleMember
  spectatorToggleFirstPerson spectatorBeginFreeFly spectatorEndFreeFly spectatorStop spectatorFreeFlyInput)
qv_test(qv_gui_lobby_test
  SOURCES
    tests/port/rastrel/gui/qvgui_lobby_test.cpp
    tests/port/rastrel/gui/qvgui_spectator_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net)
if(TARGET qv_gui_lobby_test)
  target_include_directories(qv_gui_lobby_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym ${QV_GUI_LOBBY_WRAPS})
    target_link_options(qv_gui_lobby_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The server log window with the full ring against 40 lines, headless.
qv_bench(qv_gui_lobby_bench SOURCES bench/qvgui_lobby_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_lobby_bench)
  target_link_options(qv_gui_lobby_bench PRIVATE -Wl,--wrap=sysLogRingGetCount)
endif()

# The built program as a listen host in a window under Xvfb.
qv_test(qv_gui_lobby_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_lobby_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_lobby_program_test)
  add_dependencies(qv_gui_lobby_program_test QorvaneVell qv_romfixture_tool)
  # The room run's scripted leader is a raw ENet peer.
  target_link_libraries(qv_gui_lobby_program_test PRIVATE PkgConfig::ENET)
endif()
