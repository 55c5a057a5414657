# ROM import's exporters of typed archives: text banks (kind "lang") and
# fonts (kind "font"). A library of their own, as they write through the
# typed archive writer (qv_assets) that the ROM import alone does not link;
# the boot job reaches them through weak null forms in the core library
# when a program lacks them.
qv_library(qv_romexport APP
  SOURCES
    port/src/romimport/romextract_qvlang.cpp
    port/src/romimport/romextract_qvfont.cpp
    port/src/romimport/romextract_qvaudio.cpp
    port/src/romimport/romextract_qvsong.cpp
  DEPS OpenSSL::Crypto)

qv_test(qv_romextract_lang_test
  SOURCES
    tests/port/src/romimport/romextract_qvlang_test.cpp
    tests/port/src/romimport/romextract_qvfont_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_romextract_lang_test)
  target_include_directories(qv_romextract_lang_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_lang_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on the fixture image with every text bank and font.
qv_test(qv_romextract_langfont_program_test
  SOURCES tests/port/src/romimport/romextract_langfont_program_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 600)
if(TARGET qv_romextract_langfont_program_test)
  target_include_directories(qv_romextract_langfont_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  target_compile_definitions(qv_romextract_langfont_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_langfont_program_test QorvaneVell)
endif()

# One fuzz target per reader or builder: strings files, font members,
# text banks, font exports.
set(_qv_langfont_fuzz strings fontmembers textbank fontexport)
foreach(i RANGE 3)
  list(GET _qv_langfont_fuzz ${i} kind)
  qv_fuzz(qv_langfont_${kind}_fuzz SOURCES tests/fuzz/langfont_fuzz.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
  if(TARGET qv_langfont_${kind}_fuzz)
    target_compile_definitions(qv_langfont_${kind}_fuzz PRIVATE QV_LANGFONT_FUZZ=${i})
    target_link_libraries(qv_langfont_${kind}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

qv_bench(qv_langmanifest_bench SOURCES bench/langmanifest_bench.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_langmanifest_bench)
  target_link_libraries(qv_langmanifest_bench PRIVATE qv_romfixture)
endif()

# Sound and voice archives: decoder, WAV and the bank walk in process.
qv_test(qv_romextract_audio_test
  SOURCES tests/port/src/romimport/romextract_qvaudio_test.cpp tests/port/src/romimport/romextract_qvsong_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_romextract_audio_test)
  target_include_directories(qv_romextract_audio_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_audio_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on the fixture image with a sound at every alias leaf.
qv_test(qv_romextract_audio_program_test
  SOURCES tests/port/src/romimport/romextract_audio_program_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 900)
if(TARGET qv_romextract_audio_program_test)
  target_include_directories(qv_romextract_audio_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_audio_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_audio_program_test QorvaneVell)
endif()

# Sound and song exporters over outside bytes: the bank walk (dry, with
# VADPCM decoding) and one sequence's export.
set(_qv_audioexport_fuzz bank sequence)
foreach(i RANGE 1)
  list(GET _qv_audioexport_fuzz ${i} kind)
  qv_fuzz(qv_audioexport_${kind}_fuzz SOURCES tests/fuzz/audioexport_fuzz.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
  if(TARGET qv_audioexport_${kind}_fuzz)
    target_compile_definitions(qv_audioexport_${kind}_fuzz PRIVATE QV_AUDIOEXPORT_FUZZ=${i})
    target_link_libraries(qv_audioexport_${kind}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

# The sound and song walks on 16 boot workers; also in the ThreadSanitizer build (label tsan).
qv_test(qv_romextract_audio_thread_test
  SOURCES tests/port/src/romimport/romextract_audio_thread_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  LABELS tsan)
if(TARGET qv_romextract_audio_thread_test)
  target_include_directories(qv_romextract_audio_thread_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
endif()

# First-start export of sounds, voices and songs against the single-pass
# limit of the same archives (each member deflated, hashed, written once).
qv_bench(qv_audioexport_bench SOURCES bench/audioexport_bench.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_audioexport_bench)
  target_link_libraries(qv_audioexport_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
endif()
