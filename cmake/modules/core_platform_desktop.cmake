# Desktop conveniences of the platform layer: message boxes with buttons and
# showing a folder in the file browser.
target_sources(qv_core PRIVATE port/src/platform/desktop_posix.cpp)
