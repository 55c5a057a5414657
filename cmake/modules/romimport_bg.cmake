# Stage background files: section 1 (rooms, lights, portals, commands), room
# geometry with its display lists, and the per-room tables of sections 2
# and 3, converted as they are loaded.
target_sources(qv_romimport PRIVATE ${CMAKE_SOURCE_DIR}/port/src/preprocess/filebg.cpp)

qv_test(qv_bgconvert_test
  SOURCES tests/port/src/preprocess/filebg_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture)

# One fuzz target per converter: section 1, one room.
foreach(kind section1:0 room:1)
  string(REPLACE ":" ";" _kv ${kind})
  list(GET _kv 0 _name)
  list(GET _kv 1 _mode)
  qv_fuzz(qv_bgconvert_${_name}_fuzz SOURCES tests/fuzz/bgconvert_fuzz.cpp DEPS qv_romimport qv_core qv_engine)
  if(TARGET qv_bgconvert_${_name}_fuzz)
    target_compile_definitions(qv_bgconvert_${_name}_fuzz PRIVATE QV_BG_FUZZ=${_mode})
    target_include_directories(qv_bgconvert_${_name}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
    target_link_libraries(qv_bgconvert_${_name}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()
