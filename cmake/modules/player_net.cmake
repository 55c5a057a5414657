# Player I, network half: the cutscene mask a server sends and a client's
# skip request build with the network library (defined in net.cmake, read
# before this file).
if(TARGET qv_net)
  target_sources(qv_net PRIVATE src/game/player/player_cutscene_net.cpp)
endif()

qv_test(qv_player_net_test
  SOURCES tests/src/game/player/player_cutscene_net_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_player_net_test)
  # The test records the skip requests the player code writes.
  target_link_options(qv_player_net_test PRIVATE -Wl,--wrap=netmsgClcCutsceneSkipWrite)
endif()
