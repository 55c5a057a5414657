# Networking: the message buffer, the ENet session core, the message
# catalogue with its dispatchers and the connection messages, address text
# and recent servers, and the UPnP port mapping. The core library carries
# weak null forms of the entry points it names (port/src/net/net.cpp), so
# executables without this library still link.
qv_library(qv_net APP
  SOURCES
    port/src/net/netbuf.cpp
    port/src/net/net_session.cpp
    port/src/net/net_gate.cpp
    port/src/net/netmsg.cpp
    port/src/net/netmsg_conn.cpp
    port/src/net/netmsg_stage.cpp
    port/src/net/room.cpp
    port/src/net/netlobby.cpp
    port/src/net/netmsg_room.cpp
    port/src/net/netgate.cpp
    port/src/net/netmsg_lobbystart.cpp
    port/src/net/manifest.cpp
    port/src/net/manifest_build.cpp
    port/src/net/sessioncatalog.cpp
    port/src/net/netplayers.cpp
    port/src/net/netstage.cpp
    port/src/net/netsched.cpp
    port/src/net/netsync.cpp
    port/src/net/nettrace.cpp
    port/src/net/netmsg_move.cpp
    port/src/net/netswarm.cpp
    port/src/net/netmsg_world.cpp
    port/src/net/netmsg_prop.cpp
    port/src/net/netmsg_chr.cpp
    port/src/net/netaddr.cpp
    port/src/net/netupnp.cpp
    # The GUI bridge's network rows (the GUI reads the client table through them).
    port/rastrel/gui/qvgui_bridge_net.cpp
    # Weak: the console menus' reset, for programs without the GUI.
    port/src/net/net_standins.cpp
    # Weak: the GUI's in-room flag, for the rooms and the gate.
    port/src/net/netroom_standins.cpp
    # Spectating on the wire: the request, the answer and the state frames.
    port/src/net/netmsg_spectate.cpp
  DEPS PkgConfig::ENET PkgConfig::MINIUPNPC Threads::Threads)
target_include_directories(qv_net PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)

set(QV_NET_DEPS qv_net ${QV_FRAME_DEPS})

if(QV_TESTS OR QV_BENCH)
  # The harness: the network library at 60 Hz with the real options and a
  # short action script, printing its log (tests start it as a process).
  add_executable(qv_net_harness tests/tools/net_harness.cpp)
  target_compile_options(qv_net_harness PRIVATE ${QV_WARNINGS})
  target_include_directories(qv_net_harness PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  qv_link_whole(qv_net_harness ${QV_NET_DEPS})
  set_target_properties(qv_net_harness PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# In-process cases: a real server or client of ours against raw ENet peers
# on loopback, and the buffer, catalogue and address tables.
qv_test(qv_net_test
  SOURCES
    tests/port/src/net/netbuf_test.cpp
    tests/port/src/net/netmsg_test.cpp
    tests/port/src/net/netaddr_test.cpp
    tests/port/src/net/net_session_test.cpp
    tests/port/src/net/net_gate_test.cpp
    tests/port/src/net/netroom_test.cpp
    tests/port/src/net/manifest_test.cpp
    tests/port/src/net/netplayers_test.cpp
    tests/port/src/net/netstage_test.cpp
    tests/port/src/net/netsync_test.cpp
    tests/port/src/net/netswarm_test.cpp
    tests/port/src/net/networld_test.cpp
    tests/port/src/net/netreplication_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_net_test)
  target_include_directories(qv_net_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# The send schedule with its world-state writers recorded: the link sends
# the schedule's calls to the test's wrappers.
qv_test(qv_netsched_test
  SOURCES tests/port/src/net/netsched_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_netsched_test)
  target_include_directories(qv_netsched_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  foreach(fn netmsgClcMoveWrite netmsgSvcPlayerMoveWrite netmsgClcResyncReqWrite netmsgSvcChrMoveWrite
      netmsgSvcChrStateWrite netmsgSvcChrSyncWrite netmsgSvcChrResyncWrite netmsgSvcNpcMoveWrite
      netmsgSvcNpcStateWrite netmsgSvcNpcSyncWrite netmsgSvcNpcResyncWrite netmsgSvcPropResyncWrite
      netmsgSvcPlayerScoresWrite netmsgSvcObjStatusWrite netmsgClcBotMoveWrite netSendSpectateStateFrame
      netPropDirtyCheck netPropSnapReset)
    target_link_options(qv_netsched_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Harness processes: joins, chat, full server, killed client and server.
qv_test(qv_net_harness_test
  SOURCES tests/port/src/net/net_harness_test.cpp
  TIMEOUT 120)
if(TARGET qv_net_harness_test)
  add_dependencies(qv_net_harness_test qv_net_harness)
endif()

# A test that runs the game program as servers and clients (and a scripted
# peer on raw ENet): it links none of the program, only the peer's record
# types, and needs the program and the fixture ROM tool built.
function(qv_net_program_test name source)
  qv_test(${name} ${ARGN} SOURCES ${source} LIBS PkgConfig::ENET)
  if(TARGET ${name})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/include)
    add_dependencies(${name} QorvaneVell qv_romfixture_tool)
  endif()
endfunction()

# The game program as dedicated server and clients on the fixture ROM, and
# as a listen host playing the fixture stage.
# A server and its clients: four jobs' worth of a parallel ctest.
qv_net_program_test(qv_net_program_test tests/port/src/net/net_program_test.cpp TIMEOUT 420 PROCESSORS 4)

# A scenario's room launch with a one-minute limit, a mode a test: the server on the fixed step and a seed, one client.
qv_net_program_test(qv_net_room_scenario_program_test tests/port/src/net/net_room_scenario_program_test.cpp TIMEOUT 300
  PROCESSORS 2)

# A second player's window on the same match: the server, a headless client
# A and a windowed client B whose captures show A's body where A's traces
# place it. An X server of its own: the captures find B's window by its title.
qv_net_program_test(qv_net_body_program_test tests/port/src/net/net_body_program_test.cpp XVFB TIMEOUT 420
  PROCESSORS 4)
if(TARGET qv_net_body_program_test)
  # The numpy reference of the body's screen box (tests/fixtures/bodyview_ref.py).
  target_compile_definitions(qv_net_body_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Sixteen clients, the leader and eight simulants on a dedicated server for a
# minute of a match. It holds the server's own thread times to a 60 Hz frame,
# so it is built only in an optimised build without sanitizers
# (scripts/test.sh makes one); the whole machine's worth of a ctest.
if(QV_LOAD_TEST)
  qv_net_program_test(qv_net_load_program_test tests/port/src/net/net_load_program_test.cpp TIMEOUT 600
    PROCESSORS 16)
endif()

# A frame's messages through the buffer and the dispatcher beside an
# unchecked reader and writer of the same fields.
qv_bench(qv_net_bench SOURCES bench/net_bench.cpp DEPS ${QV_NET_DEPS})
# One lobby start with a 4,096-entry host manifest, reading to both sends,
# against a quarter of a 60 Hz frame.
qv_bench(qv_netroom_bench SOURCES bench/netroom_bench.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_netroom_bench)
  target_include_directories(qv_netroom_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# One tick of world replication (8 players, 32 simulants, 128 synced
# objects) through the real writers and readers, beside a plain copy of the
# same fields, with the tick's bytes at 60 Hz beside the per-client rate.
qv_bench(qv_networld_bench SOURCES bench/networld_bench.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_networld_bench)
  target_include_directories(qv_networld_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  # Twenty seconds of the send schedule count what it writes by message kind, and nothing leaves the process.
  target_link_options(qv_networld_bench PRIVATE -Wl,--wrap=netFlushSendBuffers -Wl,--wrap=netmsgWriteId)
endif()

# The manifest's build, wire form and diff at 4,096 entries and the session
# catalog's last id, beside the same work over a hash set.
qv_bench(qv_manifest_bench SOURCES bench/manifest_bench.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_manifest_bench)
  target_include_directories(qv_manifest_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# Arbitrary packets to both dispatchers in every sender state, and
# arbitrary text to the address parsers.
qv_fuzz(qv_net_dispatch_fuzz SOURCES tests/fuzz/net_dispatch_fuzz.cpp DEPS ${QV_NET_DEPS})
qv_fuzz(qv_net_addr_fuzz SOURCES tests/fuzz/net_addr_fuzz.cpp DEPS ${QV_NET_DEPS})
# Arbitrary packets to the room, lobby, lobby-start, manifest and gate
# readers of both sides, with and without an armed gate.
qv_fuzz(qv_netroom_fuzz SOURCES tests/fuzz/netroom_fuzz.cpp DEPS ${QV_NET_DEPS})
# Arbitrary bytes to the manifest, session catalog and stage-start readers.
qv_fuzz(qv_netstage_fuzz SOURCES tests/fuzz/netstage_fuzz.cpp DEPS ${QV_NET_DEPS})
# Arbitrary payloads to each world reader (moves, simulants, NPCs, props,
# events, swarm) on a small world loaded once.
qv_fuzz(qv_networld_fuzz SOURCES tests/fuzz/networld_fuzz.cpp DEPS ${QV_NET_DEPS})
# Arbitrary datagrams to the server's connection gate over peers the input sets up.
qv_fuzz(qv_net_gate_fuzz SOURCES tests/fuzz/net_gate_fuzz.cpp DEPS ${QV_NET_DEPS})
foreach(t qv_net_dispatch_fuzz qv_net_addr_fuzz qv_netroom_fuzz qv_netstage_fuzz qv_networld_fuzz qv_net_gate_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# The 60 s chat load of 32 harness clients (the harness test runs it short).
qv_bench(qv_net_load_bench SOURCES bench/net_load_bench.cpp)
if(TARGET qv_net_load_bench)
  target_include_directories(qv_net_load_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  add_dependencies(qv_net_load_bench qv_net_harness)
  # The harness is found in this build folder without QV_BINARY_DIR set.
  target_compile_definitions(qv_net_load_bench PRIVATE QV_BINARY_DIR_DEFAULT="${CMAKE_BINARY_DIR}")
endif()

# The UPnP worker thread, also built and run under ThreadSanitizer.
qv_test(qv_net_upnp_test
  SOURCES tests/port/src/net/netupnp_test.cpp
  DEPS ${QV_NET_DEPS}
  LABELS tsan)

# The match configuration record sits in the core library: the launch
# options, the saved scenarios and the spawn code read it.
target_sources(qv_core PRIVATE port/src/net/matchconfig.cpp)

# Match start: the match configuration made into the match setup and the
# participant pool (the record itself is in the core library). Its own
# library, since it frees the solo stage's ROM files and the network
# programs do not link the ROM import.
qv_library(qv_matchstart APP
  SOURCES
    port/src/net/matchstart.cpp
    # STANDIN (weak): the challenge table's start by slot.
    port/src/net/matchstart_standins.cpp
  DEPS qv_romimport qv_frame qv_engine qv_core)

qv_test(qv_matchconfig_test
  SOURCES tests/port/src/net/matchconfig_test.cpp
  DEPS qv_matchstart qv_romimport ${QV_NET_DEPS})
if(TARGET qv_matchconfig_test)
  target_include_directories(qv_matchconfig_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  # The challenges' feature recompute re-applies the weapon set; these tests look at the start's own slot rules.
  target_link_options(qv_matchconfig_test PRIVATE -Wl,--wrap=challengeDetermineUnlockedFeatures)
endif()

# Arbitrary word files to the simulant name reader.
qv_fuzz(qv_matchnames_fuzz SOURCES tests/fuzz/matchnames_fuzz.cpp DEPS qv_core)
if(TARGET qv_matchnames_fuzz)
  target_include_directories(qv_matchnames_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# The GUI bridge's network rows over the real client table, lobby and ready
# gate without transport.
qv_test(qv_gui_bridge_net_test
  SOURCES tests/port/rastrel/gui/qvgui_bridge_net_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_gui_bridge_net_test)
  target_include_directories(qv_gui_bridge_net_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()
