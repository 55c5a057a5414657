# The in-game updater: the release check, the download with its checksum
# and signature checks, the staging beside the executable and the getters
# the menus read, over the update library (updater.cmake, which also sets
# the release key read here).
target_sources(qv_core PRIVATE port/src/online/updater.cpp)
set_source_files_properties(port/src/online/updater.cpp PROPERTIES
  COMPILE_DEFINITIONS "QV_UPDATER_PUBKEY_BYTES=${_qv_pubkey_bytes}")

# In-process against the local HTTPS server (a test authority, a throwaway
# release key, releases made by python3's zipfile, sha256sum and openssl),
# reached through the test channel.
qv_test(qv_online_updater_test
  SOURCES tests/port/src/online/updater_test.cpp
  DEPS qv_core
  TIMEOUT 300)

# The built program copied into an install folder of the test's own: the
# release check at start, the Update Manager's download by --smoke (Xvfb)
# and Restart Now, which starts the program again to apply the release.
qv_test(qv_online_updater_program_test XVFB
  SOURCES tests/port/src/online/updater_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_online_updater_program_test)
  add_dependencies(qv_online_updater_program_test QorvaneVell qv_romfixture_tool)
endif()
