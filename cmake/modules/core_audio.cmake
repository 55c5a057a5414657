# PC audio output: the device behind its sink (SDL, virtual), the frame
# queued every tick with its diagnostics, the "Audio." settings and user
# volumes, the file-sound mixer with its WAV and Ogg Vorbis decoders, the
# mod playlist and the network music synchronisation. Part of qv_core, as
# the console-OS shim in it queues through the output.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_sources(qv_core PRIVATE
  port/src/audio/audio.cpp
  port/src/audio/audio_sdl.cpp
  port/src/audio/audio_virtual.cpp
  port/src/audio/audio_decode.cpp
  port/src/audio/audio_filesound.cpp
  port/src/audio/audio_playlist.cpp
  # Mod music sequences: audio files for a track, compiled public sources, virtual tracks.
  port/src/mods/modsequence.cpp
  port/src/mods/modsequence_slots.cpp
  port/src/mods/modsequence_trackid.cpp
  port/src/mods/modsequence_assign.cpp
  # Weak forms of the game music's volume, the music-advance message, the sound player's handle calls
  # and the mod music player (qv_modmusic), for test programs that leave their libraries out.
  port/src/audio/audio_standins.cpp)
target_link_libraries(qv_core PUBLIC PkgConfig::VORBISFILE)

qv_test(qv_audio_out_test
  SOURCES
    tests/port/src/audio/audio_test.cpp
    tests/port/src/audio/audio_filesound_test.cpp
    tests/port/src/audio/audio_playlist_test.cpp
    tests/port/src/audio/audio_fakes.cpp
    tests/src/lib/mp3_test.cpp
    tests/src/lib/snd_program_test.cpp
    tests/fixtures/synth_harness.cpp
    tests/fixtures/synthbank_fixture.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_audio_out_test)
  add_dependencies(qv_audio_out_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_audio_out_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
endif()

qv_fuzz(qv_audio_wav_fuzz SOURCES tests/fuzz/audio_decode_fuzz.cpp DEPS qv_audio qv_engine qv_core)
qv_fuzz(qv_audio_ogg_fuzz SOURCES tests/fuzz/audio_decode_fuzz.cpp DEPS qv_audio qv_engine qv_core)
qv_fuzz(qv_mp3_walker_fuzz SOURCES tests/fuzz/mp3_walker_fuzz.cpp DEPS qv_audio qv_engine qv_core)
foreach(f qv_audio_wav_fuzz qv_audio_ogg_fuzz qv_mp3_walker_fuzz)
  if(TARGET ${f})
    target_include_directories(${f} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()
if(TARGET qv_audio_ogg_fuzz)
  target_compile_definitions(qv_audio_ogg_fuzz PRIVATE AUDIO_FUZZ_OGG)
endif()

qv_bench(qv_audio_mix_bench SOURCES bench/audio_mix_bench.cpp DEPS qv_audio qv_engine qv_core)
if(TARGET qv_audio_mix_bench)
  target_include_directories(qv_audio_mix_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
