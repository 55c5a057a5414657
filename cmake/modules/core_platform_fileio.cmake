# Plain descriptor reads and counted writes of the platform layer, for the
# boot workers that hash and write the extracted copies in parallel.
target_sources(qv_core PRIVATE port/src/platform/fileio_posix.cpp)
