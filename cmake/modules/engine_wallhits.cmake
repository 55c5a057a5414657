# Stage world effects beside the background: room matrices and acoustics,
# portal open fractions and the portal outline in camera space, wall hits,
# the vertex store and the z-buffer area, with stand-ins for the character,
# weapon and object services they call.
target_sources(qv_engine PRIVATE
  src/game/world/portalconv.cpp
  src/game/world/portalfrac.cpp
  src/game/world/roommtx.cpp
  src/game/world/vtxstore.cpp
  src/game/world/vtxstore_standins.cpp
  src/game/world/wallhit.cpp
  src/game/world/wallhit_standins.cpp
  src/game/world/zbuf.cpp)

# Wall hits, room matrices, portals, the vertex store and the z-buffer on the
# props harness, with the display-list trace and the numpy references.
qv_test(qv_wallhit_test
  SOURCES
    tests/src/game/world/wallhit_test.cpp
    tests/src/game/world/portal_test.cpp
    tests/src/game/world/roommtx_test.cpp
    tests/src/game/world/vtxstore_test.cpp
    tests/src/game/world/zbuf_test.cpp
    tests/fixtures/prop_harness.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_wallhit_test)
  target_include_directories(qv_wallhit_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  # The gun's zoom is the test's.
  target_link_options(qv_wallhit_test PRIVATE -Wl,--wrap=currentPlayerGetGunZoomFov)
endif()
if(TARGET qv_wallhit_test)
  target_compile_definitions(qv_wallhit_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Portal outlines of arbitrary tables, and wall hits under arbitrary arguments.
qv_fuzz(qv_portalconv_fuzz SOURCES tests/fuzz/portalconv_fuzz.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_wallhit_fuzz SOURCES tests/fuzz/wallhit_fuzz.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)
foreach(_t qv_portalconv_fuzz qv_wallhit_fuzz)
  if(TARGET ${_t})
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# 360 wall hits at capacity per frame, and a cached room matrix against one command.
qv_bench(qv_wallhit_bench SOURCES bench/wallhit_bench.cpp tests/fixtures/prop_harness.cpp DEPS qv_engine qv_core)

# A decal on real pixels: the renderer in an SDL2 window under Xvfb.
qv_test(qv_wallhit_gl_test XVFB
  SOURCES
    tests/src/game/world/wallhit_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/fixtures/prop_harness.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_wallhit_gl_test)
  target_include_directories(qv_wallhit_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The program on the fixture stage: a shot's decal where its corners project, its sparks, and its fading once the
# room's limit is passed.
qv_test(qv_wallhit_program_test SOURCES tests/src/game/world/wallhit_program_test.cpp XVFB TIMEOUT 400)
if(TARGET qv_wallhit_program_test)
  add_dependencies(qv_wallhit_program_test QorvaneVell qv_romfixture_tool)
endif()
