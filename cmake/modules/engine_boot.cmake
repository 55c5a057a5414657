# The animation table's part of the start-up animation probe: it lives in
# the engine library beside the table and registers itself with the probe.
target_sources(qv_engine PRIVATE ${CMAKE_SOURCE_DIR}/port/src/boot/bootprobe_anim.cpp)

qv_test(qv_boot_anim_test
  SOURCES tests/port/src/boot/bootprobe_anim_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_boot_anim_test)
  target_include_directories(qv_boot_anim_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
