# The player panel's bot preset writer for GUI programs without the mods
# library (weak; the mods library's own wins where linked).
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_room_players_fallbacks.cpp)

# The room's player panel on the headless GUI over the real match
# configuration and catalog. The room frame's services, the lobby rows, the
# preset writer, the preview requests, the menu sounds and the drawn texts
# are the test's through the linker's wrapping.
set(QV_GUI_ROOM_PLAYERS_WRAPS
  lobbyGetPlayerCount lobbyGetPlayerInfo lobbyGetPlayerHeadId lobbyGetPlayerBodyId
  menuPlaySound qvguiCharPreviewRequest botVariantSave
  _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_
  _Z10roomIsSolov _Z21roomMarkSettingsDirtyv _Z25roomTakePlayerSectionJumpv
  _Z28roomRememberFocusedPlayerRowv _Z25roomRememberFocusedRegion15RoomFocusRegion
  _Z36roomContextPopupRequestedForLastItemv _Z19lobbyPortraitsResetv _Z18lobbyPortraitsSynci
  _Z18lobbyPortraitsTicki _Z20lobbyPortraitTextureiPf _Z22roomCharOverrideActivev
  _Z23roomCharOverrideRestorev _Z31roomCharOverrideCaptureIfNeededv)
qv_test(qv_gui_room_players_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_players_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net)
if(TARGET qv_gui_room_players_test)
  target_include_directories(qv_gui_room_players_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_ROOM_PLAYERS_WRAPS})
    target_link_options(qv_gui_room_players_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
