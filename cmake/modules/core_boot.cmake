# Start-up: the boot worker pool, boot progress, the boot catalog job, the
# entry's start-up state and first-stage rule, the command-line catalog
# probes, screen manifests and the title guard.
target_sources(qv_core PRIVATE
  port/src/boot/bootpool.cpp
  port/src/boot/bootprogress.cpp
  port/src/boot/boot.cpp
  port/src/boot/bootjob.cpp
  port/src/boot/bootcli.cpp
  port/src/boot/bootprobe.cpp
  port/src/boot/screenmanifest.cpp
  # What the core calls of the GUI when linked without it (qv_gui).
  port/rastrel/gui/weak/qvgui_weak.cpp
  # The main thread's stack recorded for the character tick's stack guard.
  src/game/chr/chr.cpp
  # STANDIN: least forms of what start-up calls of modules not built yet.
  # Whoever builds one takes its file into their own library (or module
  # list) and drops it from here.
  port/src/catalog/catalog.cpp
  port/src/net/net.cpp
  port/rastrel/gui/weak/qvgui_bootoverlay.cpp
  port/rastrel/gui/weak/qvgui_theme.cpp
  src/game/player/options.cpp
  src/game/mplayer/mplayer.cpp
  src/lib/snd.cpp)

# The threaded parts (pool and progress) have their own test program, so a
# ThreadSanitizer build (label "tsan") needs only this target.
qv_test(qv_boot_pool_test
  SOURCES
    tests/port/src/boot/bootpool_test.cpp
    tests/port/src/boot/bootprogress_test.cpp
  DEPS qv_core
  LABELS tsan)

qv_test(qv_boot_test
  SOURCES
    tests/port/src/boot/boot_test.cpp
    tests/port/src/boot/bootprobe_test.cpp
    tests/port/src/boot/screenmanifest_test.cpp
    tests/port/src/platform/platform_cores_test.cpp
  DEPS qv_core)
if(TARGET qv_boot_test)
  add_dependencies(qv_boot_test QorvaneVell)
endif()
foreach(t qv_boot_pool_test qv_boot_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/platform)
  endif()
endforeach()

qv_bench(qv_boot_pool_bench SOURCES bench/bootpool_bench.cpp DEPS qv_core)
if(TARGET qv_boot_pool_bench)
  target_include_directories(qv_boot_pool_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  # OpenMP's chunked loop is the benchmark's reference, not a dependency of the game.
  find_package(OpenMP REQUIRED COMPONENTS CXX)
  target_link_libraries(qv_boot_pool_bench PRIVATE OpenMP::OpenMP_CXX)
endif()
