# The room's campaign, counter-operative and level editor tabs on the
# headless GUI. Menu sounds and drawn texts (unformatted texts, clipped
# labels, draw-list texts) are recorded through the linker's wrapping; the
# campaign tests also own the lobby's players and count settings marks.
set(QV_GUI_ROOM_TAB_WRAPS
  menuPlaySound
  _ZN5ImGui15TextUnformattedEPKcS1_
  _ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect
  _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_)

qv_test(qv_gui_room_coop_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_coop_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net)
if(TARGET qv_gui_room_coop_test)
  target_include_directories(qv_gui_room_coop_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym ${QV_GUI_ROOM_TAB_WRAPS} lobbyGetPlayerCount lobbyGetPlayerInfo _Z21roomMarkSettingsDirtyv)
    target_link_options(qv_gui_room_coop_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

qv_test(qv_gui_room_le_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_le_test.cpp
  DEPS ${QV_GUI_DEPS} qv_net)
if(TARGET qv_gui_room_le_test)
  target_include_directories(qv_gui_room_le_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym ${QV_GUI_ROOM_TAB_WRAPS})
    target_link_options(qv_gui_room_le_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
