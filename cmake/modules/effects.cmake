# World effects and prop sounds: sparks with the custom spark registry,
# smoke clouds, shards and the positional prop-sound channels. Prop sounds
# start and adjust sounds through the sound player, and the effects replace
# the prop walk's null forms, so they build apart from the engine library:
# programs and tests that link the engine alone keep those null forms.
qv_library(qv_effects APP
  SOURCES
    src/game/props/propsnd.cpp
    src/game/world/sparks.cpp
    src/game/world/sparks_custom.cpp
    src/game/world/smoke.cpp
    src/game/world/shards.cpp
    # STANDIN (weak): the characters' sound counts and the HUD's subtitle hiding.
    src/game/props/propsnd_standins.cpp
    # Link fallback (weak): the common blood colour where the characters are not linked.
    src/game/world/sparks_standins.cpp
    # STANDIN (weak): the room matrix of room-relative drawing.
    src/game/world/smoke_standins.cpp
  DEPS qv_audio qv_engine qv_core)

# The effects and prop sounds over the recording sound player, with the
# independent volume and pan reference (tests/fixtures/propsnd_ref.py).
qv_test(qv_effects_test
  SOURCES
    tests/src/game/props/propsnd_test.cpp
    tests/src/game/world/sparks_test.cpp
    tests/src/game/world/smoke_test.cpp
    tests/src/game/world/shards_test.cpp
    tests/src/game/props/prop_padeffects_test.cpp
    tests/fixtures/sndplayer_recording.cpp
  DEPS qv_effects qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_effects_test)
  target_compile_definitions(qv_effects_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Prop sounds and the effects over the real sound player and synthesizer.
qv_test(qv_effects_audio_test
  SOURCES
    tests/src/game/props/propsnd_audio_test.cpp
    tests/fixtures/synth_harness.cpp
    tests/fixtures/synthbank_fixture.cpp
    tests/fixtures/snd_services_fake.cpp
  DEPS qv_effects qv_audio qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json qv_romfixture)
if(TARGET qv_effects_audio_test)
  target_link_options(qv_effects_audio_test PRIVATE -Wl,--wrap=mpChooseTrack)
endif()

# Custom spark rows from graph data with bursts, ticks and draws; prop-sound
# starts, plays, modifies, stops and ticks with any numbers.
# Both run over the recording sound player, which the effects library needs.
qv_fuzz(qv_sparks_custom_fuzz
  SOURCES tests/fuzz/sparks_custom_fuzz.cpp tests/fixtures/sndplayer_recording.cpp
  DEPS qv_effects qv_engine qv_core)
qv_fuzz(qv_propsnd_fuzz
  SOURCES tests/fuzz/propsnd_fuzz.cpp tests/fixtures/sndplayer_recording.cpp
  DEPS qv_effects qv_engine qv_core)
foreach(t qv_sparks_custom_fuzz qv_propsnd_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# One view's frame of 100 sparks, 20 full clouds, 200 shards and 40 live channels against 2% of a frame.
qv_bench(qv_effects_bench
  SOURCES bench/effects_bench.cpp tests/fixtures/sndplayer_recording.cpp
  DEPS qv_effects qv_engine qv_core)

# The program on the fixture stage with pad effects in its setup, under Xvfb.
qv_test(qv_effects_program_test SOURCES tests/src/game/world/effects_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_effects_program_test)
  add_dependencies(qv_effects_program_test QorvaneVell qv_romfixture_tool)
endif()
