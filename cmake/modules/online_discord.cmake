# Rich presence: the activity sent to a chat program's local socket, and the
# platform's local stream sockets it goes through. Start-up, the frame loop
# and the exit handler call it; it reads the core's stage, mission, match
# and session state, the network library's game mode and the editor's
# session by weak reference.
target_sources(qv_core PRIVATE
  port/src/online/discord.cpp
  port/src/platform/ipc_posix.cpp)

find_program(QV_DISCORD_PYTHON3 NAMES python3)

# On a clock of the test's own, against real listening sockets in the test's
# own runtime folder: the handshake, the activity table, names, escaping
# (every frame read by nlohmann-json and by python3's json), the 15 s
# re-send, the 30 s retry without a listener, a listener that closes, and
# the bounded drain.
qv_test(qv_online_discord_test
  SOURCES tests/port/src/online/discord_test.cpp
  DEPS qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_online_discord_test)
  target_include_directories(qv_online_discord_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_compile_definitions(qv_online_discord_test PRIVATE QV_PYTHON3="${QV_DISCORD_PYTHON3}")
endif()

# The built program on the fixed step beside a python3 listener on
# "discord-ipc-0": the handshake, "In Main Menu" and its re-send 900 frames
# later with the same start, the mission's text once a scripted start of it
# lands; a dedicated server's text without state.
qv_test(qv_online_discord_program_test XVFB
  SOURCES tests/port/src/online/discord_program_test.cpp
  DEPS ${QV_FRAME_DEPS}
  LIBS nlohmann_json::nlohmann_json
  TIMEOUT 400)
if(TARGET qv_online_discord_program_test)
  add_dependencies(qv_online_discord_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_discord_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/online
    ${CMAKE_SOURCE_DIR}/tests/port/src/net)
  target_compile_definitions(qv_online_discord_program_test PRIVATE QV_PYTHON3="${QV_DISCORD_PYTHON3}")
endif()

# One frame of the update, connected, with an unchanged text, as a share of
# a 60 Hz frame and of its 0.5 % budget; the 15 s re-send frame beside a
# bare send of its bytes.
qv_bench(qv_discord_bench SOURCES bench/discord_bench.cpp DEPS qv_core)
