# Live spectating's tests, which need the network library (declared after
# it): the spectator's state is in the core (core_presence.cmake), its
# messages in the network library (net.cmake).
# The spectator's subsets, focus, cameras and snapshots on a clock of the
# test's own; its messages against python3's struct; our dedicated server
# promoting raw ENet clients on loopback and pacing their state frames, and
# our client asking a raw server to watch. The theater's recorder is the
# test's (the link wraps it).
qv_test(qv_online_spectator_test
  SOURCES tests/port/src/online/spectator_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_online_spectator_test)
  target_include_directories(qv_online_spectator_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_link_options(qv_online_spectator_test PRIVATE -Wl,--wrap=theaterRecordSnapshot)
endif()


# The built programs: a dedicated server's combat match of A and B, and C,
# A's friend, in its lobby watching A from the sidebar of its window. It
# binds the peer services' fixed ports on loopback addresses, so it runs
# alone.
qv_test(qv_online_spectate_program_test XVFB SERIAL
  SOURCES tests/port/src/online/spectate_program_test.cpp
  LIBS PkgConfig::ENET
  TIMEOUT 600
  PROCESSORS 4)
if(TARGET qv_online_spectate_program_test)
  add_dependencies(qv_online_spectate_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_spectate_program_test PRIVATE ${CMAKE_SOURCE_DIR}/src/include
    ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_compile_definitions(qv_online_spectate_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The same match, C recording it from its social panel's Replays tab for
# ten seconds and playing it back: its trace of the played participants
# against the file as python3 reads it.
qv_test(qv_online_theater_program_test XVFB SERIAL
  SOURCES tests/port/src/online/theater_program_test.cpp
  LIBS PkgConfig::ENET
  TIMEOUT 600
  PROCESSORS 4)
if(TARGET qv_online_theater_program_test)
  add_dependencies(qv_online_theater_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_theater_program_test PRIVATE ${CMAKE_SOURCE_DIR}/src/include
    ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_compile_definitions(qv_online_theater_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
