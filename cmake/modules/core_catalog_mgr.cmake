# The catalog managers: arena, body and head tables, the weapon manager over
# the loader pools, eye-spy variants and checked access. One file per family
# so a test program can keep its own form of one family beside the others.
target_sources(qv_core PRIVATE
  port/src/catalog/catalog_checked.cpp
  port/src/catalog/catalog_mgr_arena.cpp
  port/src/catalog/catalog_mgr_chars.cpp
  port/src/catalog/catalog_mgr_weapon.cpp
  # The mod manager's multiplayer lists for executables without qv_mods.
  port/src/mods/modmgr_lists_weak.cpp)

qv_test(qv_catalog_mgr_test
  SOURCES tests/port/src/catalog/catalog_mgr_test.cpp
  DEPS qv_core)
if(TARGET qv_catalog_mgr_test)
  target_include_directories(qv_catalog_mgr_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
