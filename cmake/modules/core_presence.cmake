# The peer services of the social network that sit in the core library
# beside the identity and the social store: presence with the social hub,
# and chat with its history files. The per-agent preferences and the frame
# loop call them, and they call only the core (the GUI's toasts by weak
# reference). The platform's UDP sockets come with them.
target_sources(qv_core PRIVATE
  port/src/platform/net_posix.cpp
  port/src/online/peerguard.cpp
  port/src/online/presence.cpp
  port/src/online/chat.cpp
  port/src/online/socialhub.cpp
  # The peer-pair ladder and its six tiers.
  port/src/online/p2p.cpp
  port/src/online/p2p_tiers.cpp
  # The spectator's state (its messages are the network library's,
  # port/src/net/netmsg_spectate.cpp, called by weak reference).
  port/src/online/spectator.cpp
  # The replay theater: ".qvth" recordings of live spectating and their playback.
  port/src/online/theater.cpp
  port/src/online/groupsession.cpp)

find_program(QV_PRESENCE_PYTHON3 NAMES python3)

# Presence and chat on a clock of the test's own, real keys, real sockets on
# loopback; the history files read back by python3's json; a python3 friend
# (python3-cryptography for Ed25519) speaking both protocols over UDP.
qv_test(qv_online_presence_test
  SOURCES
    tests/port/src/online/presence_test.cpp
    tests/port/src/online/chat_test.cpp
  DEPS qv_core)
if(TARGET qv_online_presence_test)
  target_compile_definitions(qv_online_presence_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}")
endif()

# The group session over the real store, presence and peer-pair ladder on
# the test's clock; the connection waterfall it hands opened pairs to is
# recorded by the test (it lives in the network library).
qv_test(qv_online_groupsession_test
  SOURCES tests/port/src/online/groupsession_test.cpp
  DEPS qv_core)
if(TARGET qv_online_groupsession_test)
  target_compile_definitions(qv_online_groupsession_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}")
endif()

# Arbitrary datagrams to both receive paths and arbitrary text to the
# history reader.
qv_fuzz(qv_presence_fuzz SOURCES tests/fuzz/presence_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_chat_fuzz SOURCES tests/fuzz/chat_fuzz.cpp DEPS qv_core)

# The built program loads an agent and brings the hub online (its log and
# the histories it read); "--no-net" skips the hub. Two programs on their
# own loopback addresses as friends (identity files made by python3): each
# history gains the other's "came online" line, and one appearing offline
# answers pings without coming online. A python3 friend beside one program:
# its long message, a spoiled signature, a changed key, a replay of its ping
# from another address and a flood of forged frames from ten more.
qv_test(qv_online_presence_program_test
  SOURCES tests/port/src/online/presence_program_test.cpp
  TIMEOUT 300)
if(TARGET qv_online_presence_program_test)
  add_dependencies(qv_online_presence_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_presence_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_compile_definitions(qv_online_presence_program_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}")
endif()

# A group between two released programs with windows on their own loopback
# addresses (in a network namespace of their own when one can be made):
# A hosts and invites B from the sidebar, B accepts, B's pair opens on the
# LAN tier and the connection waterfall joins B to A's game.
qv_test(qv_online_group_program_test XVFB
  SOURCES tests/port/src/online/group_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_online_group_program_test)
  add_dependencies(qv_online_group_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_group_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/online ${CMAKE_SOURCE_DIR}/tests/port/rastrel/gui)
  target_compile_definitions(qv_online_group_program_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}")
endif()

# The receive path under 20,000 forged frames a second from 10 sources as a
# share of a 60 Hz frame, and one valid frame beside one ed25519Verify.
qv_bench(qv_presence_bench SOURCES bench/presence_bench.cpp DEPS qv_core)

# The peer-pair ladder on a clock of the test's own with scripted tiers, and
# the tiers on real sockets on loopback: the LAN cache, announces by
# broadcast both ways, and a python3 peer answering the direct, candidate
# and relay probes (tests/fixtures/p2p_peer.py).
qv_test(qv_online_p2p_test
  SOURCES
    tests/port/src/online/p2p_test.cpp
    tests/port/src/online/p2p_tiers_test.cpp
  DEPS qv_core)
if(TARGET qv_online_p2p_test)
  target_compile_definitions(qv_online_p2p_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}"
    QV_P2P_PEER="${CMAKE_SOURCE_DIR}/tests/fixtures/p2p_peer.py")
endif()

# Arbitrary datagrams to each tier's receive path.
qv_fuzz(qv_p2p_lan_fuzz SOURCES tests/fuzz/p2p_lan_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_p2p_direct_fuzz SOURCES tests/fuzz/p2p_direct_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_p2p_ice_fuzz SOURCES tests/fuzz/p2p_ice_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_p2p_turn_fuzz SOURCES tests/fuzz/p2p_turn_fuzz.cpp DEPS qv_core)

# One ladder tick with 64 working pairs as a share of a 60 Hz frame.
qv_bench(qv_p2p_ladder_bench SOURCES bench/p2p_ladder_bench.cpp DEPS qv_core)

# The replay theater over files python3's struct writes and reads
# (theater_files.py), damaged ones too, on a clock of the test's own; the
# spectator's calls watched through the linker's wrapping and passed on.
qv_test(qv_online_theater_test
  SOURCES tests/port/src/online/theater_test.cpp
  DEPS qv_core)
if(TARGET qv_online_theater_test)
  target_compile_definitions(qv_online_theater_test PRIVATE QV_PYTHON3="${QV_PRESENCE_PYTHON3}")
  foreach(sym spectatorGet spectatorBeginTheater spectatorStop spectatorIngestParticipantSnapshot)
    target_link_options(qv_online_theater_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Arbitrary bytes to the replay reader and to the list's header reader.
qv_fuzz(qv_theater_replay_fuzz SOURCES tests/fuzz/theater_replay_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_theater_list_fuzz SOURCES tests/fuzz/theater_list_fuzz.cpp DEPS qv_core)

# Recording and playing one 16-participant tick beside a bare write and
# read of the same bytes, and as a share of a 60 Hz frame.
qv_bench(qv_theater_bench SOURCES bench/theater_bench.cpp DEPS qv_core)
if(TARGET qv_theater_bench)
  target_link_options(qv_theater_bench PRIVATE -Wl,--wrap=spectatorGet)
endif()
