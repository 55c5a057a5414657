# Files and archives: the path layer (port/src/fs.cpp, listed with the core
# sources), the ZIP reader and writer, the archive VFS, and the archive
# benchmark and migration modes.
target_sources(qv_core PRIVATE
  port/src/modarchive.cpp
  port/src/modarchive_writer.cpp
  port/src/modvfs.cpp
  # STANDIN: until the asset catalog and the mod manager exist; their
  # libraries take these files over and drop them from this list.
  port/src/assetcatalog_resolve.cpp
  port/src/modmgr.cpp
  port/src/modmigrate.cpp)
target_link_libraries(qv_core PUBLIC ZLIB::ZLIB)

qv_test(qv_files_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/fs_test.cpp
    tests/port/src/modarchive_test.cpp
    tests/port/src/modarchive_writer_test.cpp
    tests/port/src/modvfs_test.cpp
  DEPS qv_core LIBS ZLIB::ZLIB)
