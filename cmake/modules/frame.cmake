# Frame loop: the main loop with its stage changes, the scheduler's calls
# around every frame, the console's drawing and the renderer binding of the
# video facade. It stands above the engine and the renderer, so it is a
# library of its own; what core-library code reads of it (the facade, the
# scheduler record, the first stage) is in core_frame.cmake.
qv_library(qv_frame APP
  SOURCES
    port/src/boot/qvmain.cpp
    port/src/boot/qvsched_frame.cpp
    port/src/sys/console_render.cpp
    port/src/boot/video_gfx.cpp
    # STANDIN: least forms of the services of subsystems not built yet.
    port/src/boot/qvmain_standins.cpp
  DEPS qv_core qv_engine qv_gfx qv_audio)
target_include_directories(qv_frame PRIVATE ${CMAKE_SOURCE_DIR}/port/src)

set(QV_FRAME_DEPS qv_frame qv_gfx qv_audio qv_engine qv_core)
# The tests, fuzz targets and benchmarks that link the frame loop without
# the stage loop and the title get least forms of both (weak, so the real
# ones win where linked).
if(QV_TESTS OR QV_BENCH OR QV_FUZZ)
  qv_library(qv_frame_stagefakes SOURCES tests/fixtures/frame_stage_fakes.cpp)
  target_include_directories(qv_frame_stagefakes PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  list(APPEND QV_FRAME_DEPS qv_frame_stagefakes)
endif()

qv_test(qv_frame_test
  SOURCES
    tests/port/src/sys/console_test.cpp
    tests/port/src/boot/video_test.cpp
    tests/port/src/boot/qvsched_test.cpp
    tests/port/src/boot/qvmain_test.cpp
    tests/src/lib/vi_test.cpp
  DEPS ${QV_FRAME_DEPS})
if(TARGET qv_frame_test)
  target_include_directories(qv_frame_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The program in a real window under Xvfb.
qv_test(qv_frame_xvfb_test
  SOURCES tests/port/src/boot/frame_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_frame_xvfb_test)
  add_dependencies(qv_frame_xvfb_test QorvaneVell)
endif()

# The program's frame beside a bare SDL+GL window (runs the built program
# and the fixture ROM tool from the same build folder).
qv_bench(qv_frame_bench SOURCES bench/frame_bench.cpp DEPS qv_core)
if(TARGET qv_frame_bench)
  add_dependencies(qv_frame_bench QorvaneVell qv_romfixture_tool)
  # The fixture stage's packaging scripts live in the source tree.
  target_compile_definitions(qv_frame_bench PRIVATE QV_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
endif()

# Start-up to the first frame beside a minimal SDL+GL window (starts the
# built program and itself as the reference, alternately).
qv_bench(qv_startup_bench SOURCES bench/startup_bench.cpp DEPS qv_core)
if(TARGET qv_startup_bench)
  add_dependencies(qv_startup_bench QorvaneVell qv_romfixture_tool)
endif()
