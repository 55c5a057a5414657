# The voice service of the social network, in the core library beside
# presence and chat: signed QVVOC frames on UDP, Opus for the codec and
# SDL's audio for its own capture and playback devices (opened whether or
# not the game's sound is on). The hub starts it, the main tick ticks it.
target_sources(qv_core PRIVATE
  port/src/online/voice.cpp)
target_link_libraries(qv_core PUBLIC PkgConfig::OPUS)

# Voice on a clock of the test's own, real keys, real sockets on loopback,
# SDL's disk audio driver for the devices: a tone written as the capture
# input reaches a friend on loopback as Opus while push-to-talk is held; a
# friend's frames decode to the playback file; the receive checks and the
# eight decoders.
qv_test(qv_online_voice_test
  SOURCES tests/port/src/online/voice_test.cpp
  DEPS qv_core)
if(TARGET qv_online_voice_test)
  # The shared peer fixture reads files back through python3.
  find_program(QV_VOICE_PYTHON3 NAMES python3)
  target_compile_definitions(qv_online_voice_test PRIVATE QV_PYTHON3="${QV_VOICE_PYTHON3}")
endif()

# Arbitrary datagrams to the receive path, raw and as frames a friend signed.
qv_fuzz(qv_voice_fuzz SOURCES tests/fuzz/voice_fuzz.cpp DEPS qv_core)

# One 20 ms frame's capture, encode, sign and send to 8 friends as a share of
# the frame, goal at most 10 %.
qv_bench(qv_voice_bench SOURCES bench/voice_bench.cpp DEPS qv_core)
