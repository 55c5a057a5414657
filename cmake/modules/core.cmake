# Start-up and platform services: log, arguments, configuration, hashing,
# strings, crash handling, game settings and the platform layer.
execute_process(COMMAND git rev-parse --short HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE QV_GIT_REV OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT QV_GIT_REV)
  set(QV_GIT_REV "nogit")
endif()
if(QV_SANITIZE)
  set(QV_BUILD_KIND "test")
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(QV_BUILD_KIND "debug")
else()
  set(QV_BUILD_KIND "release")
endif()

qv_library(qv_core APP
  SOURCES
    port/src/sys/system.cpp
    port/src/sys/system_logfold.cpp
    port/src/sys/config.cpp
    port/src/sys/sha256.cpp
    port/src/sys/strutil.cpp
    port/src/sys/crash.cpp
    port/src/sys/gamesettings.cpp
    port/src/sys/console.cpp
    port/src/boot/smoke.cpp
    port/src/boot/repeatrun.cpp
    port/src/sys/fs.cpp
    port/src/sys/oscalls.cpp
    port/src/net/net_role.cpp
    port/src/platform/platform_posix.cpp
    port/src/platform/crash_posix.cpp
  DEPS SDL2::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
# The smoke harness writes its captures as PNG.
target_link_libraries(qv_core PUBLIC qv_stb)
set(QV_VERSION_TEXT "${QV_BUILD_KIND} ${QV_GIT_REV} (${CMAKE_SYSTEM_PROCESSOR}-${CMAKE_SYSTEM_NAME})")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/qv_version.h
  CONTENT "#define QV_VERSION_TEXT \"@QV_VERSION_TEXT@\"\n" @ONLY)
target_include_directories(qv_core PRIVATE ${CMAKE_BINARY_DIR}/generated)

qv_test(qv_core_test
  SOURCES
    tests/port/src/sys/system_test.cpp
    tests/port/src/sys/config_test.cpp
    tests/port/src/sys/sha256_test.cpp
    tests/port/src/sys/strutil_test.cpp
    tests/port/src/sys/crash_test.cpp
    tests/port/src/sys/gamesettings_test.cpp
  DEPS qv_core LIBS ZLIB::ZLIB)
# The log tests read the console's rows (sys/console_internal.h).
if(TARGET qv_core_test)
  target_include_directories(qv_core_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The log from many threads; ThreadSanitizer builds it too (label tsan).
qv_test(qv_log_thread_test SOURCES tests/port/src/sys/system_thread_test.cpp DEPS qv_core LABELS tsan)

qv_fuzz(qv_config_fuzz SOURCES tests/fuzz/config_fuzz.cpp DEPS qv_core)

qv_bench(qv_log_bench SOURCES bench/log_bench.cpp DEPS qv_core)

# Starts the built program itself.
qv_test(qv_program_test SOURCES tests/port/src/boot/main_test.cpp TIMEOUT 600)
