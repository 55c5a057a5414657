# Helpers shared by the module files under cmake/modules/.
#
#   qv_library(NAME [APP] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#     DEPS naming our own libraries (qv_*) are documentation only; tests and
#     programs list every library of ours they need.
#     A subsystem split over several module files defines its library once
#     (core.cmake, engine.cmake) and the others add to it with
#     target_sources(); module files are read in name order, so such files
#     are named <library-file>_<topic>.cmake.
#   qv_test(NAME SOURCES ... DEPS ... [LIBS ...] [LABELS ...] [XVFB] [SERIAL] [TIMEOUT s])
#     DEPS are our own libraries (linked whole), LIBS anything else.
#   qv_fuzz(NAME SOURCES ... DEPS ...)
#   qv_bench(NAME SOURCES ... DEPS ...)
#     Runs in a fresh temporary working folder, removed at exit.
#   qv_program(NAME SOURCES ... DEPS ...)
include_guard(GLOBAL)

set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# The game's own trigonometric and rounding functions replace the C library's
# everywhere; the compiler must neither inline its builtins nor fuse
# multiply-adds, or results would differ between call sites.
set(QV_MATH_FLAGS -ffp-contract=off -fno-builtin-sinf -fno-builtin-cosf
    -fno-builtin-acosf -fno-builtin-asinf -fno-builtin-atan2f
    -fno-builtin-floorf -fno-builtin-ceilf -fno-fast-math)

add_compile_options(${QV_MATH_FLAGS})
if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Relative relocations packed: unpacked, they were some 30 % of each sanitized test program, and the few hundred
  # programs filled a CI machine's disk during the run.
  add_link_options(-Wl,-z,pack-relative-relocs)
  # The tests' own code is unoptimised: it compiles in well under half the time, and the code under test keeps the
  # build type's optimisation.
  set(QV_TEST_CODE_FLAGS -O0)
endif()

if(QV_FUZZ)
  # Every library a fuzz target drives needs coverage instrumentation too.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set_property(GLOBAL PROPERTY QV_APP_LIBS "")

function(qv_library name)
  cmake_parse_arguments(A "APP" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC
    ${CMAKE_SOURCE_DIR}/src/include ${CMAKE_SOURCE_DIR}/port/include)
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  # Our own libraries never link each other: programs and tests name every
  # one they need and link each whole exactly once, so cycles between
  # subsystems cannot duplicate or drop objects. Only outside libraries
  # (SDL2, zlib ...) propagate.
  list(FILTER A_DEPS EXCLUDE REGEX "^qv_")
  list(FILTER A_PRIVATE_DEPS EXCLUDE REGEX "^qv_")
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  if(A_APP)
    set_property(GLOBAL APPEND PROPERTY QV_APP_LIBS ${name})
  endif()
endfunction()

# Links libraries whole, so registration by static constructors survives.
function(qv_link_whole target)
  # A library named twice (in a shared dependency list and again by the caller) is still linked once.
  set(libs ${ARGN})
  list(REMOVE_DUPLICATES libs)
  foreach(lib ${libs})
    target_link_libraries(${target} PRIVATE ${lib})
    # Whole wherever the library appears, also as another library's dependency.
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

function(qv_test name)
  cmake_parse_arguments(A "XVFB;SERIAL;PROGRAM" "TIMEOUT;PROCESSORS" "SOURCES;DEPS;LIBS;LABELS" ${ARGN})
  if(NOT QV_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_options(${name} PRIVATE ${QV_WARNINGS} ${QV_TEST_CODE_FLAGS})
  qv_link_whole(${name} ${A_DEPS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(testdir ${CMAKE_CURRENT_BINARY_DIR}/testrun/${name})
  file(MAKE_DIRECTORY ${testdir})
  set(envs "QV_HEADLESS=1;QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_BINARY_DIR=${CMAKE_BINARY_DIR}")
  # The game's release check at start asks a closed local port, never the
  # release feed on the internet; tests of the updater set their own.
  list(APPEND envs "QV_UPDATER_TEST_SETTINGS=${CMAKE_SOURCE_DIR}/tests/fixtures/updater_offline.ini")
  if(A_XVFB)
    # Mesa and the X libraries keep allocations until exit.
    list(APPEND envs "ASAN_OPTIONS=detect_leaks=0")
  else()
    list(APPEND envs "SDL_VIDEODRIVER=dummy" "SDL_AUDIODRIVER=dummy")
  endif()
  # The environment travels through an `env` launcher: ctest's ENVIRONMENT
  # list does not survive test discovery intact. Each case runs in a folder
  # of its own that goes when it passes (tests/fixtures/case_exec.sh).
  if(A_XVFB)
    # An X server of its own per test process: windows, focus and screen
    # captures never meet another test's, so no test needs the display alone.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${envs}
      ${CMAKE_SOURCE_DIR}/tests/fixtures/case_exec.sh ${CMAKE_BINARY_DIR}/t ${CMAKE_SOURCE_DIR}/tests/fixtures/xvfb_exec.sh)
  else()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${envs}
      ${CMAKE_SOURCE_DIR}/tests/fixtures/case_exec.sh ${CMAKE_BINARY_DIR}/t)
  endif()
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_SERIAL)
    # Alone on the machine: a measurement that a loaded machine would spoil.
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # A run of the program (or a GL test) keeps cores busy with its window,
  # draws, X server and boot workers, and its stage time falls behind the
  # clock once frames take longer than the tick loop's longest step: such
  # tests count as three jobs so a parallel ctest does not starve them (with
  # two, a loaded machine left scripted walks and bursts short of their marks).
  if(NOT A_PROCESSORS AND (A_XVFB OR A_PROGRAM OR name MATCHES "_program_test$"))
    set(A_PROCESSORS 3)
  endif()
  if(A_PROCESSORS)
    list(APPEND props PROCESSORS ${A_PROCESSORS})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${testdir}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(qv_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QV_FUZZ)
    return()
  endif()
  # Every target keeps the game's log quiet (tests/fuzz/fuzz_quiet.cpp).
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_quiet.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/include ${CMAKE_SOURCE_DIR}/port/include)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  qv_link_whole(${name} ${A_DEPS})
endfunction()

function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QV_BENCH)
    return()
  endif()
  # Every benchmark works in a temporary folder of its own (bench/bench_workdir.cpp).
  if(NOT TARGET qv_bench_workdir)
    add_library(qv_bench_workdir OBJECT ${CMAKE_SOURCE_DIR}/bench/bench_workdir.cpp)
    target_include_directories(qv_bench_workdir PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
    target_link_libraries(qv_bench_workdir PRIVATE benchmark::benchmark)
  endif()
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:qv_bench_workdir>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  # In a sanitizer build a benchmark is only built (measurements use a release build).
  target_compile_options(${name} PRIVATE ${QV_TEST_CODE_FLAGS})
  qv_link_whole(${name} ${A_DEPS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()

function(qv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/include ${CMAKE_SOURCE_DIR}/port/include)
  qv_link_whole(${name} ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# Called once after every module file was read: the game program links every
# library marked APP.
function(qv_finish)
  get_property(libs GLOBAL PROPERTY QV_APP_LIBS)
  qv_program(QorvaneVell SOURCES ${CMAKE_SOURCE_DIR}/port/src/boot/main.cpp DEPS ${libs})
  # Exported data symbols read by hybrid-graphics drivers need the dynamic table.
  set_target_properties(QorvaneVell PROPERTIES ENABLE_EXPORTS ON)
endfunction()
