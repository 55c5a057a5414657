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
  # STANDIN: the services of later pieces the hub starts and presence reports to.
  port/src/online/socialhub_standins.cpp)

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

# The receive path under 20,000 forged frames a second from 10 sources as a
# share of a 60 Hz frame, and one valid frame beside one ed25519Verify.
qv_bench(qv_presence_bench SOURCES bench/presence_bench.cpp DEPS qv_core)
