# ROM import: the ROM image and its segments, the file table and file
# loading, conversion of console data, first-start extraction with
# verification and the fast-cache stamps. The fixture ROM (tests/fixtures)
# is the project's own image for tests, benchmarks and fuzz seeds.

# The fixture ROM: a support library, and a tool that writes the image.
if(QV_TESTS OR QV_BENCH OR QV_FUZZ)
  add_library(qv_romfixture STATIC tests/fixtures/rom_fixture.cpp)
  target_include_directories(qv_romfixture PUBLIC ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_options(qv_romfixture PRIVATE ${QV_WARNINGS})
  target_link_libraries(qv_romfixture PUBLIC ZLIB::ZLIB OpenSSL::Crypto)
  add_executable(qv_romfixture_tool tests/fixtures/rom_fixture_tool.cpp)
  target_link_libraries(qv_romfixture_tool PRIVATE qv_romfixture)
  set_target_properties(qv_romfixture_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
