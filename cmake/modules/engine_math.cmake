# Engine maths and data utilities: the game's own trigonometric and rounding
# functions (which replace the C library's for the whole program), random
# numbers, the studio decompression, matrices, graphics utilities,
# quaternions, game utilities with the zero-run coder and checksums, and the
# console-era support routines.
target_sources(qv_engine PRIVATE
  src/lib/orvix/gu/sinf.cpp
  src/lib/orvix/gu/cosf.cpp
  src/lib/orvix/gu/sins.cpp
  src/game/math/acosasin.cpp
  src/game/math/acosfasinf.cpp
  src/game/math/atan2f.cpp
  src/game/math/floor.cpp
  src/game/math/ceil.cpp
  src/lib/rng_c.cpp
  src/game/math/rng2_c.cpp
  src/game/math/crc.cpp
  src/lib/vzip_c.cpp
  src/lib/rmon.cpp
  src/lib/fault.cpp
  src/lib/mtx.cpp
  src/lib/orvix/gu/gu.cpp
  src/game/math/quaternion.cpp
  src/game/math/game_096360.cpp
  src/game/math/game_096b20.cpp
  src/game/math/game_097aa0.cpp
  src/game/math/utils.cpp
  src/lib/args.cpp
  src/lib/dma.cpp
  src/lib/base.cpp
  src/lib/debughud.cpp
  src/lib/profile.cpp
  src/lib/rdp.cpp
  src/lib/ailist.cpp
  src/lib/pathblocker.cpp
  src/lib/lib_standins.cpp
  src/game/stubs/stubs.cpp)
target_link_libraries(qv_engine PUBLIC ZLIB::ZLIB)

# The reference model (tests/fixtures/mathref.py) runs under the system
# python3, which has numpy.
find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3)
endif()

qv_test(qv_math_test
  SOURCES
    tests/src/lib/trig_test.cpp
    tests/src/lib/rng_test.cpp
    tests/src/lib/vzip_test.cpp
    tests/src/lib/mtx_test.cpp
    tests/src/lib/gu_test.cpp
    tests/src/game/math/quaternion_test.cpp
    tests/src/game/math/utils_test.cpp
    tests/src/lib/support_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_math_test)
  target_compile_definitions(qv_math_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_vzip_fuzz SOURCES tests/fuzz/vzip_fuzz.cpp DEPS qv_engine qv_core)

# Shared libraries reach the program's maths functions only when the
# executable exports them, as QorvaneVell does.
qv_test(qv_math_link_test SOURCES tests/src/lib/trig_link_test.cpp DEPS qv_engine qv_core LIBS SDL2::SDL2 ${CMAKE_DL_LIBS})
if(TARGET qv_math_link_test)
  set_target_properties(qv_math_link_test PROPERTIES ENABLE_EXPORTS ON)
endif()

qv_bench(qv_trig_bench SOURCES bench/trig_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_trig_bench)
  # The C library's versions are looked up past the program's own.
  set_target_properties(qv_trig_bench PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(qv_trig_bench PRIVATE ${CMAKE_DL_LIBS})
endif()
