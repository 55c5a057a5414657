# ROM import: the ROM image and its segments, the file table and file
# loading, conversion of console data, first-start extraction with
# verification and the fast-cache stamps. The fixture ROM (tests/fixtures)
# is the project's own image for tests, benchmarks and fuzz seeds.
qv_library(qv_romimport APP
  SOURCES
    port/src/romimport/romdata.cpp
    port/src/romimport/romdata_files.cpp
    port/src/romimport/romextract.cpp
    port/src/romimport/romextract_qv_cache.cpp
    port/src/preprocess/common.cpp
    port/src/preprocess/gbi.cpp
    port/src/preprocess/filelang.cpp
    port/src/preprocess/segfonts.cpp
    port/src/preprocess/segaudio.cpp
    port/src/preprocess/misc.cpp
    port/src/preprocess/filemodel.cpp
    port/src/preprocess/filemodel_check.cpp
    port/src/preprocess/filetiles.cpp
    port/src/preprocess/filesetup.cpp
    port/src/preprocess/filepads.cpp
    # STANDIN: converters and exporters of later issues, and the services of
    # subsystems not built yet (romimport_svc.h).
    port/src/romimport/romextract_qv_standins.cpp
    port/src/romimport/romimport_standins.cpp
    # External animation descriptors, read while the animation table is converted.
    port/src/mods/modhooks_animdesc.cpp
  DEPS OpenSSL::Crypto)

# The fixture ROM: a support library, and a tool that writes the image
# (also for the try-out, which plays the project's own image).
if(QV_TESTS OR QV_BENCH OR QV_FUZZ OR QV_FIXTURE_TOOL)
  add_library(qv_romfixture STATIC tests/fixtures/rom_fixture.cpp)
  target_include_directories(qv_romfixture PUBLIC ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_options(qv_romfixture PRIVATE ${QV_WARNINGS})
  target_link_libraries(qv_romfixture PUBLIC ZLIB::ZLIB OpenSSL::Crypto)
  add_executable(qv_romfixture_tool tests/fixtures/rom_fixture_tool.cpp)
  target_link_libraries(qv_romfixture_tool PRIVATE qv_romfixture)
  # The texture blobs of the flat models come from the texture tests' encoder helpers.
  target_include_directories(qv_romfixture_tool PRIVATE ${CMAKE_SOURCE_DIR}/src/include)
  set_target_properties(qv_romfixture_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romimport_test
  SOURCES
    tests/port/src/romimport/romdata_test.cpp
    tests/port/src/romimport/romdata_files_test.cpp
    tests/port/src/romimport/romextract_qv_cache_test.cpp
    tests/port/src/preprocess/preprocess_test.cpp
    tests/port/src/platform/desktop_posix_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)

# Extraction and verification fan out on the boot pool, so their tests run
# with the pool started and also in the ThreadSanitizer build (label tsan),
# beside the once-per-site stand-in log that boot workers reach.
qv_test(qv_romextract_test
  SOURCES
    tests/port/src/romimport/romextract_test.cpp
    tests/port/src/sys/standin_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  LABELS tsan)
foreach(t qv_romimport_test qv_romextract_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
    target_compile_definitions(${t} PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  endif()
endforeach()

# The program itself with a fixture ROM.
qv_test(qv_romimport_program_test
  SOURCES tests/port/src/romimport/romimport_program_test.cpp
  LIBS qv_romfixture
  TIMEOUT 600)
if(TARGET qv_romimport_program_test)
  target_include_directories(qv_romimport_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  add_dependencies(qv_romimport_program_test QorvaneVell)
endif()

# One fuzz target per converter, and one for the file and name tables.
set(_qv_pp_fuzz lang font anim mpconfigs textures albank sequences midihdr gbi filetable)
list(LENGTH _qv_pp_fuzz _n)
math(EXPR _last "${_n} - 1")
foreach(i RANGE ${_last})
  list(GET _qv_pp_fuzz ${i} kind)
  qv_fuzz(qv_preprocess_${kind}_fuzz SOURCES tests/fuzz/preprocess_fuzz.cpp DEPS qv_romimport qv_core qv_engine)
  if(TARGET qv_preprocess_${kind}_fuzz)
    target_compile_definitions(qv_preprocess_${kind}_fuzz PRIVATE QV_PP_FUZZ=${i})
    target_link_libraries(qv_preprocess_${kind}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

qv_bench(qv_romextract_bench SOURCES bench/romextract_bench.cpp DEPS qv_romimport qv_core qv_engine)
if(TARGET qv_romextract_bench)
  target_link_libraries(qv_romextract_bench PRIVATE qv_romfixture)
  # The whole-process rows start the program itself.
  target_compile_definitions(qv_romextract_bench PRIVATE QV_PROGRAM="$<TARGET_FILE:QorvaneVell>")
  add_dependencies(qv_romextract_bench QorvaneVell)
endif()
