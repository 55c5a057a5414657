# Head, body and character archives: the authored head and body rows and the
# multiplayer body slots as typed archives that carry the archives they
# depend on (meshes, then bodies and heads) byte for byte.
target_sources(qv_romexport PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvchar.cpp)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romexport_chars_test
  SOURCES tests/port/src/romimport/romextract_qvchar_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_romexport_chars_test)
  target_include_directories(qv_romexport_chars_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romexport_chars_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on a fixture image with a model at every head, body and hand file, and on the fixture tool's
# image, which holds one body and one head.
qv_test(qv_romextract_chars_program_test
  SOURCES tests/port/src/romimport/romextract_qvchar_program_test.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 1800)
if(TARGET qv_romextract_chars_program_test)
  target_include_directories(qv_romextract_chars_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  target_compile_definitions(qv_romextract_chars_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_chars_program_test QorvaneVell qv_romfixture_tool)
endif()
