# Weak null forms of the ROM import's entry points, so executables that link
# the core library without qv_romimport still link (the boot job names them).
target_sources(qv_core PRIVATE port/src/romimport/romimport_null.cpp)
