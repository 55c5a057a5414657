# Desktop conveniences of the platform layer: message boxes with buttons and
# showing a folder in the file browser; file modification times.
target_sources(qv_core PRIVATE
  port/src/platform/desktop_posix.cpp
  port/src/platform/fileinfo_posix.cpp)
