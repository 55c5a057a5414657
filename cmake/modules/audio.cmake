# Audio: the console-era wavetable synthesizer (src/lib/naudio) and the game
# side around it (src/lib): audio manager, sample-fetch cache, speaker modes
# and the tremolo/vibrato oscillators.
qv_library(qv_audio APP
  SOURCES
    src/lib/naudio/n_heap.cpp
    src/lib/naudio/n_synthesizer.cpp
    src/lib/naudio/n_evtq.cpp
    src/lib/naudio/n_env.cpp
    src/lib/naudio/n_resample.cpp
    src/lib/naudio/n_adpcm.cpp
    src/lib/naudio/n_bus.cpp
    src/lib/naudio/n_reverb.cpp
    src/lib/naudio/n_cseq.cpp
    src/lib/naudio/n_csplayer.cpp
    src/lib/naudio/n_sndplayer.cpp
    src/lib/naudio/n_bank.cpp
    src/lib/audiomgr.cpp
    src/lib/snd_init.cpp
    src/lib/snd_fx.cpp
    src/lib/snd_tables.cpp
    src/lib/snd_cache.cpp
    src/lib/snd_mp3.cpp
    src/lib/music.cpp
    src/lib/music_seq.cpp
    # STANDIN (weak): services of subsystems the sound layer and music call.
    src/lib/snd_standins.cpp
    src/lib/audiodma.cpp
    src/lib/speaker.cpp
    src/lib/osc.cpp
    # Stand-in of the MP3 voice-line stream's pull until that stream exists.
    src/lib/mp3.cpp
  DEPS qv_core qv_engine)

# The offline renderer the tests drive: a script of voice calls and an
# optional sequence, with the synthetic test bank, to a WAV file.
if(QV_TESTS)
  qv_program(qv_synthrender
    SOURCES
      tests/tools/synthrender.cpp
      tests/fixtures/synth_harness.cpp
      tests/fixtures/synthbank_fixture.cpp
    DEPS qv_audio qv_engine qv_core)
  target_include_directories(qv_synthrender PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_test(qv_audio_test
  SOURCES
    tests/fixtures/synth_harness.cpp
    tests/fixtures/synthbank_fixture.cpp
    tests/src/lib/naudio/n_synthesizer_test.cpp
    tests/src/lib/naudio/synthrender_test.cpp
    tests/src/lib/naudio/n_evtq_test.cpp
    tests/src/lib/naudio/n_env_test.cpp
    tests/src/lib/naudio/n_adpcm_test.cpp
    tests/src/lib/naudio/n_reverb_test.cpp
    tests/src/lib/naudio/n_cseq_test.cpp
    tests/src/lib/naudio/n_csplayer_test.cpp
    tests/src/lib/naudio/n_sndplayer_test.cpp
    tests/src/lib/snd_fx_test.cpp
    tests/src/lib/snd_mp3_test.cpp
    tests/src/lib/music_test.cpp
    tests/fixtures/snd_services_fake.cpp
    tests/src/lib/naudio/n_bank_test.cpp
    tests/src/lib/audiomgr_test.cpp
    tests/src/lib/audiodma_test.cpp
    tests/src/lib/speaker_test.cpp
    tests/src/lib/osc_test.cpp
  DEPS qv_audio qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json qv_romfixture)
if(TARGET qv_audio_test)
  add_dependencies(qv_audio_test qv_synthrender)
  target_compile_definitions(qv_audio_test PRIVATE
    QV_SYNTHRENDER="$<TARGET_FILE:qv_synthrender>")
endif()

qv_fuzz(qv_audio_load_fuzz
  SOURCES tests/fuzz/audio_load_fuzz.cpp tests/fixtures/synthbank_fixture.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_audio_load_fuzz)
  target_include_directories(qv_audio_load_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_fuzz(qv_sndplayer_fuzz
  SOURCES tests/fuzz/sndplayer_fuzz.cpp tests/fixtures/synthbank_fixture.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_sndplayer_fuzz)
  target_include_directories(qv_sndplayer_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
qv_fuzz(qv_seqplay_fuzz
  SOURCES tests/fuzz/seqplay_fuzz.cpp tests/fixtures/synthbank_fixture.cpp tests/fixtures/rom_fixture.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_seqplay_fuzz)
  target_include_directories(qv_seqplay_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_audio_players_bench
  SOURCES bench/audio_players_bench.cpp tests/fixtures/synth_harness.cpp tests/fixtures/synthbank_fixture.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_audio_players_bench)
  target_include_directories(qv_audio_players_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_audio_bench
  SOURCES bench/audio_bench.cpp tests/fixtures/synth_harness.cpp tests/fixtures/synthbank_fixture.cpp
  DEPS qv_audio qv_engine qv_core)

# The sound fakes answer the match's track choice.
if(TARGET qv_audio_test)
  target_link_options(qv_audio_test PRIVATE -Wl,--wrap=mpChooseTrack)
endif()

# The ambient music on the program, on the fixture stage with a room its AI flags.
qv_test(qv_music_program_test SOURCES tests/src/lib/music_program_test.cpp XVFB TIMEOUT 240)
if(TARGET qv_music_program_test)
  add_dependencies(qv_music_program_test QorvaneVell qv_romfixture_tool)
endif()
