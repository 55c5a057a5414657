# Weapon animation archives: the authored command lists as typed archives.
target_sources(qv_romexport PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvanim.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvanim_data.cpp)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romexport_anims_test
  SOURCES tests/port/src/romimport/romextract_qvanim_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_romexport_anims_test)
  target_include_directories(qv_romexport_anims_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romexport_anims_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on a fixture image.
qv_test(qv_romextract_anims_program_test
  SOURCES tests/port/src/romimport/romextract_qvanim_program_test.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 1800)
if(TARGET qv_romextract_anims_program_test)
  target_include_directories(qv_romextract_anims_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  target_compile_definitions(qv_romextract_anims_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_anims_program_test QorvaneVell)
endif()

# The command builder on random command arrays.
qv_fuzz(qv_qvanim_cmds_fuzz SOURCES tests/fuzz/qvanim_cmds_fuzz.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_qvanim_cmds_fuzz)
  target_include_directories(qv_qvanim_cmds_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_qvanim_cmds_fuzz PRIVATE nlohmann_json::nlohmann_json)
endif()
