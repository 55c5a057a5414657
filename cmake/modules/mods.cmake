# Mod files: component INI files and their templates, mod manifests and
# identity hashes, the ".qvmod" packer, the legacy folder migration and
# component packs.
qv_library(qv_mods APP
  SOURCES
    port/src/mods/modfiles.cpp
    port/src/mods/modini.cpp
    port/src/mods/modini_templates.cpp
    port/src/mods/modmanifest.cpp
    port/src/mods/modpack_qvmod.cpp
    port/src/mods/modpack.cpp
    port/src/mods/modmigrate.cpp
    port/src/mods/modmgr.cpp
    port/src/mods/modmgr_install.cpp
    # STANDIN: weak forms of services the manager calls that are not built yet.
    port/rastrel/gui/qvgui_standins.cpp)

qv_test(qv_mods_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/typed_archive_fixture.cpp
    tests/port/src/mods/modini_test.cpp
    tests/port/src/mods/modmanifest_test.cpp
    tests/port/src/mods/modpack_qvmod_test.cpp
    tests/port/src/mods/modmigrate_test.cpp
    tests/port/src/mods/modpack_test.cpp
    tests/port/src/mods/modmgr_test.cpp
    tests/port/src/mods/modfiles_test.cpp
  DEPS qv_mods qv_assets qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_mods_test)
  target_include_directories(qv_mods_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_mods_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # The migration test runs the game program.
  add_dependencies(qv_mods_test QorvaneVell)
endif()

# The path layer reads the mod table from boot workers; ThreadSanitizer builds this test too (label tsan).
qv_test(qv_modmgr_thread_test SOURCES tests/port/src/mods/modmgr_thread_test.cpp DEPS qv_mods qv_assets qv_core
  LIBS ZLIB::ZLIB LABELS tsan)

qv_fuzz(qv_modmanifest_fuzz SOURCES tests/fuzz/modmanifest_fuzz.cpp DEPS qv_mods qv_assets qv_core)
qv_fuzz(qv_modpack_fuzz SOURCES tests/fuzz/modpack_fuzz.cpp DEPS qv_mods qv_assets qv_core)
qv_fuzz(qv_modmgr_fuzz SOURCES tests/fuzz/modmgr_fuzz.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)

qv_bench(qv_modmgr_bench SOURCES bench/modmgr_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)
qv_bench(qv_modpack_qvmod_bench SOURCES bench/modpack_qvmod_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)

# The load hooks of mod textures and animations, and the model data guard (engine library).
qv_test(qv_modhooks_test
  SOURCES tests/port/src/mods/modhooks_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_stb)
if(TARGET qv_modhooks_test)
  target_include_directories(qv_modhooks_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# Image sources over random bytes: sizing, decoding and packing.
qv_fuzz(qv_modhooks_image_fuzz SOURCES tests/fuzz/modhooks_image_fuzz.cpp DEPS qv_engine qv_core)

# A mod texture component on the program: magenta where a mesh names it, broken images falling back (Xvfb).
qv_test(qv_modhooks_program_test SOURCES tests/port/src/mods/modhooks_program_test.cpp DEPS qv_core LIBS qv_stb
  XVFB TIMEOUT 300)
if(TARGET qv_modhooks_program_test)
  add_dependencies(qv_modhooks_program_test QorvaneVell qv_romfixture_tool)
endif()

# The animation descriptor reader over random text.
qv_fuzz(qv_modhooks_animdesc_fuzz SOURCES tests/fuzz/modhooks_animdesc_fuzz.cpp DEPS qv_romimport qv_engine qv_core)

# The model data guard beside a binary search over the same ranges.
qv_bench(qv_modhooks_bench SOURCES bench/modhooks_bench.cpp DEPS qv_engine qv_core)

# Music sequences: the compiler's bytes beside the python reference compiler, division lines, siblings, private tracks.
qv_test(qv_modsequence_test
  SOURCES tests/port/src/mods/modsequence_test.cpp
  DEPS qv_audio qv_engine qv_core)
if(TARGET qv_modsequence_test)
  target_include_directories(qv_modsequence_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_modsequence_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()

# The sequence compile over random "sequence.json" text.
qv_fuzz(qv_modsequence_fuzz SOURCES tests/fuzz/modsequence_fuzz.cpp DEPS qv_audio qv_engine qv_core)

# The mod music player: MP3 (our libmpg123 layer), Ogg and WAV decoded whole to the output's format, mixed at a rate.
# A library of its own: audio tests link fakes of its calls beside the output, which keeps weak forms for them.
qv_library(qv_modmusic APP SOURCES port/src/mods/modmusic.cpp)

# The player's decoders and its edge list on files made by sox, lame and oggenc.
qv_test(qv_modmusic_test
  SOURCES tests/port/src/mods/modmusic_test.cpp
  DEPS qv_modmusic qv_audio qv_engine qv_core)
if(TARGET qv_modmusic_test)
  target_include_directories(qv_modmusic_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The player's WAV and MP3 decoding over random bytes.
qv_fuzz(qv_modmusic_wav_fuzz SOURCES tests/fuzz/modmusic_fuzz.cpp DEPS qv_modmusic qv_audio qv_engine qv_core)
qv_fuzz(qv_modmusic_mp3_fuzz SOURCES tests/fuzz/modmusic_fuzz.cpp DEPS qv_modmusic qv_audio qv_engine qv_core)
foreach(f qv_modmusic_wav_fuzz qv_modmusic_mp3_fuzz)
  if(TARGET ${f})
    target_include_directories(${f} PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()
if(TARGET qv_modmusic_mp3_fuzz)
  target_compile_definitions(qv_modmusic_mp3_fuzz PRIVATE MODMUSIC_FUZZ_MP3)
endif()

# A mod song archive's MP3 for the fixture stage's track on the program, heard in the disk driver's capture; the same
# archive as a sequence source (Xvfb).
qv_test(qv_modmusic_program_test SOURCES tests/port/src/mods/modmusic_program_test.cpp DEPS qv_core XVFB TIMEOUT 300)
if(TARGET qv_modmusic_program_test)
  add_dependencies(qv_modmusic_program_test QorvaneVell qv_romfixture_tool)
endif()

# The player's whole-file decoding beside libmpg123 and libvorbisfile alone, and one mix block beside a frame.
qv_bench(qv_modmusic_bench SOURCES bench/modmusic_bench.cpp DEPS qv_modmusic qv_audio qv_engine qv_core)
if(TARGET qv_modmusic_bench)
  target_include_directories(qv_modmusic_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
