# The room screen (frame with its tabs, player panel, combat simulator,
# campaign, counter-operative and level editor tabs) and the social lobby
# screen; they take the place of the lobby layer's weak screen stand-ins.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_room.cpp
  port/rastrel/gui/qvgui_menu_room_players.cpp
  port/rastrel/gui/qvgui_menu_room_cs.cpp
  port/rastrel/gui/qvgui_menu_room_coop.cpp
  port/rastrel/gui/qvgui_menu_room_le.cpp
  port/rastrel/gui/qvgui_menu_lobby.cpp
  # LINK FALLBACK (weak): the network entry points the screens use, for GUI
  # programs without the network library.
  port/rastrel/gui/qvgui_menu_room_fallbacks.cpp)

# The room frame and the social lobby screen on the headless GUI. The menu
# actions, the bridge, the start requests and the sends are the tests'
# through the linker's wrapping, and so are the other room files' panels
# (tested on their own): the frame is tested against their contract.
set(QV_GUI_ROOM_WRAPS
  qvguiMenuAcceptPressed qvguiMenuCancelPressed qvguiMenuTabPrevPressed qvguiMenuTabNextPressed
  qvguiMenuSkipUpPressed qvguiMenuSkipDownPressed bootConsumeDebugAutoStartMatch qvguiHotswapWasActive
  qvguiCountdownIsActive netGetMode lobbyIsLocalLeader lobbyGetPlayerCount lobbyUpdate netGetPublicIP
  matchStart netLobbyRequestStartWithSims netLobbyRequestStart catalogStageIdByStagenum
  netSendRoomSettingsUpdate netListenHostRoomLeave netSend
  _Z18renderCombatSimTabffb _Z17renderCampaignTabffb _Z18renderCounterOpTabffb _Z20renderLevelEditorTabff
  _Z28renderLevelEditorObjectPanelff _Z17renderPlayerPanelffb _Z23roomPlayersRenderModalsb
  _Z18roomCsRenderModalsb _Z19roomCsSelectedArenaPPKcS1_Ph _Z16roomCoopStagenumv _Z16roomAntiStagenumv
  _Z16roomAntiClientIdv _Z18roomCoopDifficultyv _Z18roomAntiDifficultyv
  lobbyGetPlayerHeadId lobbyGetPlayerBodyId qvguiCharPreviewRequest qvguiCharPreviewIsReady
  qvguiCharPreviewBakeToTexture qvguiCharPreviewFreeTexture _Z24roomBotSettingsRequestedv _Z19roomHumanRowHoveredv
  _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
qv_test(qv_gui_menu_room_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_room_test)
  target_include_directories(qv_gui_menu_room_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_ROOM_WRAPS})
    target_link_options(qv_gui_menu_room_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

set(QV_GUI_MENU_LOBBY_WRAPS
  netGetMode netGetMaxClients netGetServerPort netGetPublicIP lobbyUpdate lobbyGetPlayerCount
  lobbyGetPlayerInfo lobbyGetPlayerBodyId mpGetNumBodies mpGetBodyName qvguiMenuAcceptPressed
  qvguiMenuCancelPressed netSend netDisconnect
  _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)
qv_test(qv_gui_menu_lobby_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_lobby_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_lobby_test)
  target_include_directories(qv_gui_menu_lobby_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym ${QV_GUI_MENU_LOBBY_WRAPS})
    target_link_options(qv_gui_menu_lobby_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program's solo room under Xvfb: opened from the main menu, left
# through its confirmation.
qv_test(qv_gui_menu_room_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_program_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_menu_room_program_test)
  add_dependencies(qv_gui_menu_room_program_test QorvaneVell qv_romfixture_tool)
endif()
