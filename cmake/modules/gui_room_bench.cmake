# The room screen (combat simulator tab and player panel) and the social
# lobby screen, headless at 1920 x 1080, as a share of a 60 Hz frame. The
# lobby rows, the network mode, the sends and the preview renderer are the
# benchmark's through the linker's wrapping.
set(QV_GUI_ROOM_BENCH_WRAPS
  netGetMode netGetMaxClients lobbyUpdate lobbyIsLocalLeader lobbyGetPlayerCount lobbyGetPlayerInfo
  lobbyGetPlayerHeadId lobbyGetPlayerBodyId qvguiCharPreviewRequest qvguiCharPreviewIsReady
  qvguiCharPreviewBakeToTexture qvguiCharPreviewFreeTexture netSendRoomSettingsUpdate netSend)
qv_bench(qv_gui_room_bench SOURCES bench/qvgui_room_bench.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_room_bench)
  foreach(sym ${QV_GUI_ROOM_BENCH_WRAPS})
    target_link_options(qv_gui_room_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
