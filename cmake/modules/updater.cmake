# Ed25519 signatures and the release-signing key (shared by the game and the
# standalone updater), the built-in root-certificate bundle, and the
# standalone `updater` program with its tests.

# The release signer's Ed25519 public key, 64 hexadecimal digits. The default
# is a placeholder whose private half was thrown away: until the project sets
# its own key, no release verifies (nothing is installed).
set(QV_UPDATER_PUBKEY "f7592626d41c5fe6f84f9438b71d7993f69feabdc1d55d90737af6d1169a6443"
  CACHE STRING "Ed25519 public key (hex) that release signatures are checked against")
if(NOT QV_UPDATER_PUBKEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "QV_UPDATER_PUBKEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${QV_UPDATER_PUBKEY}" _qv_pubkey_len)
if(NOT _qv_pubkey_len EQUAL 64)
  message(FATAL_ERROR "QV_UPDATER_PUBKEY must be 64 hexadecimal digits")
endif()
string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1," _qv_pubkey_bytes "${QV_UPDATER_PUBKEY}")

# The release repository: its API, its download host, owner and name.
set(QV_RELEASE_API_URL "https://api.github.com" CACHE STRING "Release API base address (HTTPS)")
set(QV_RELEASE_DOWNLOAD_URL "https://github.com" CACHE STRING "Release download host (HTTPS)")
set(QV_RELEASE_OWNER "QorvaneVell" CACHE STRING "Owner of the release repository")
set(QV_RELEASE_REPO "QorvaneVell" CACHE STRING "Name of the release repository")

# Ed25519 through OpenSSL's EVP interface; both programs link it. Linking it
# also brings the key definition for updater_pubkey.h.
qv_library(qv_ed25519
  SOURCES port/src/net/ed25519.cpp
  DEPS OpenSSL::Crypto)
target_compile_definitions(qv_ed25519 PUBLIC "QV_UPDATER_PUBKEY_BYTES=${_qv_pubkey_bytes}")

# Public root certificates (Debian's copy of the Mozilla programme, without
# local additions to the machine's trust store), built into both updaters.
set(QV_CACERT_DIR /usr/share/ca-certificates/mozilla CACHE PATH "Folder of root certificate .crt files")
if(NOT EXISTS ${QV_CACERT_DIR})
  message(WARNING "No root certificates in ${QV_CACERT_DIR}: the built-in bundle is empty")
endif()
file(GLOB _qv_cacert_files CONFIGURE_DEPENDS ${QV_CACERT_DIR}/*.crt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/cacert_blob.cpp
  COMMAND ${CMAKE_COMMAND} -DDIR=${QV_CACERT_DIR} -DOUT=${CMAKE_BINARY_DIR}/generated/cacert_blob.cpp
    -P ${CMAKE_SOURCE_DIR}/cmake/scripts/embed_cacert.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/scripts/embed_cacert.cmake ${_qv_cacert_files}
  COMMENT "Embedding the root certificate bundle")
qv_library(qv_cacert APP SOURCES ${CMAKE_BINARY_DIR}/generated/cacert_blob.cpp)

# The update library both updaters link: the release feed and its reader,
# the HTTPS transfers, the test channel, the hand-over files, the protected
# paths, the extraction and the install walks. It has no SHA-256, ZIP reader
# or platform code of its own: the game's core library brings the game's,
# qv_updater brings its own copies (the two are never linked together).
qv_library(qv_update_common
  SOURCES
    port/src/online/update_feed.cpp
    port/src/online/update_files.cpp
  DEPS CURL::libcurl)
target_include_directories(qv_update_common PUBLIC ${CMAKE_SOURCE_DIR}/port/src/online)
target_compile_definitions(qv_update_common PRIVATE
  "QV_RELEASE_API_URL=\"${QV_RELEASE_API_URL}\""
  "QV_RELEASE_DOWNLOAD_URL=\"${QV_RELEASE_DOWNLOAD_URL}\""
  "QV_RELEASE_OWNER=\"${QV_RELEASE_OWNER}\""
  "QV_RELEASE_REPO=\"${QV_RELEASE_REPO}\"")
# The game's core library calls it (the apply at start, the in-game updater).
target_link_libraries(qv_core PUBLIC qv_update_common)
# The apply at start, the first step of the game's start-up: it checks the
# staged release against the release key again before installing it.
target_sources(qv_core PRIVATE port/src/online/update_apply.cpp)
set_source_files_properties(port/src/online/update_apply.cpp PROPERTIES
  COMPILE_DEFINITIONS "QV_UPDATER_PUBKEY_BYTES=${_qv_pubkey_bytes}")

# The updater. It is compiled with the game's SHA-256 code, ZIP reader and
# platform layer (their sources, not qv_core: the game's core library links
# the whole game), so qv_updater is never linked together with qv_core.
qv_library(qv_updater
  SOURCES
    port/src/updater_standalone/updater_gui.cpp
    port/src/updater_standalone/updater_feed.cpp
    port/src/updater_standalone/updater_download.cpp
    port/src/updater_standalone/updater_install.cpp
    port/src/updater_standalone/updater_window.cpp
    port/src/updater_standalone/updater_window_headless.cpp
    port/src/updater_standalone/updater_window_imgui.cpp
    port/src/updater_standalone/updater_config.cpp
    port/src/sys/sha256.cpp
    port/src/sys/modarchive.cpp
    port/src/platform/platform_posix.cpp
    port/src/platform/tree_posix.cpp
    port/src/platform/fileio_posix.cpp
  DEPS imgui CURL::libcurl OpenSSL::Crypto ZLIB::ZLIB SDL2::SDL2 OpenGL::GL Threads::Threads)
target_include_directories(qv_updater PUBLIC ${CMAKE_SOURCE_DIR}/port/src/online)
target_compile_definitions(qv_updater PRIVATE
  "QV_RELEASES_PAGE_URL=\"${QV_RELEASE_DOWNLOAD_URL}/${QV_RELEASE_OWNER}/${QV_RELEASE_REPO}/releases\"")
target_compile_definitions(qv_updater PRIVATE "QV_UPDATER_PUBKEY_BYTES=${_qv_pubkey_bytes}")

# The test channel: a build with tests may take the release feed, the
# certificate authority and the release key from the file named by
# QV_UPDATER_TEST_SETTINGS (tests point it at a local server). Release builds
# (QV_TESTS=OFF) have none: nothing outside the program can redirect it.
option(QV_UPDATER_TEST_CHANNEL "Updater reads QV_UPDATER_TEST_SETTINGS (test builds only)" ${QV_TESTS})
if(QV_UPDATER_TEST_CHANNEL)
  target_compile_definitions(qv_updater PRIVATE QV_UPDATER_TEST_CHANNEL=1)
  target_compile_definitions(qv_update_common PRIVATE QV_UPDATER_TEST_CHANNEL=1)
endif()

qv_program(updater
  SOURCES port/src/updater_standalone/updater_main.cpp
  DEPS qv_updater qv_update_common qv_ed25519 qv_cacert)

qv_test(qv_ed25519_test
  SOURCES tests/port/src/net/ed25519_test.cpp
  DEPS qv_ed25519)

set(_qv_updater_test_dir tests/port/src/updater_standalone)
qv_test(qv_updater_test
  SOURCES
    ${_qv_updater_test_dir}/updater_feed_test.cpp
    ${_qv_updater_test_dir}/updater_gui_test.cpp
    ${_qv_updater_test_dir}/updater_install_test.cpp
    ${_qv_updater_test_dir}/updater_flow_test.cpp
  DEPS qv_updater qv_update_common qv_ed25519 qv_cacert
  LIBS CURL::libcurl
  TIMEOUT 120)
if(TARGET qv_updater_test)
  target_include_directories(qv_updater_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/updater_standalone)
  add_dependencies(qv_updater_test updater)
endif()

# The real window under Xvfb: reads the drawn frame back.
qv_test(qv_updater_window_test XVFB
  SOURCES ${_qv_updater_test_dir}/updater_window_test.cpp
  DEPS qv_updater qv_update_common qv_ed25519 qv_cacert
  LIBS CURL::libcurl qv_stb
  TIMEOUT 120)
if(TARGET qv_updater_window_test)
  target_include_directories(qv_updater_window_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/updater_standalone)
endif()

qv_bench(qv_updater_bench SOURCES bench/updater_bench.cpp DEPS qv_updater qv_update_common qv_ed25519 qv_cacert)
if(TARGET qv_updater_bench)
  target_include_directories(qv_updater_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/updater_standalone)
  target_link_libraries(qv_updater_bench PRIVATE CURL::libcurl ZLIB::ZLIB OpenSSL::Crypto)
endif()

qv_fuzz(qv_updater_feed_fuzz SOURCES tests/fuzz/updater_feed_fuzz.cpp DEPS qv_updater qv_update_common qv_ed25519 qv_cacert)
if(TARGET qv_updater_feed_fuzz)
  target_include_directories(qv_updater_feed_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src/updater_standalone)
  # The fuzzer needs coverage of the library it drives, not only of its own file.
  target_compile_options(qv_updater PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(qv_update_common PRIVATE -fsanitize=fuzzer-no-link)
endif()

# The game's apply at start: the shared rules in-process, and the built
# program in an install folder with a staged release (python3 zipfile,
# openssl with a throwaway key through the test channel).
set(_qv_update_test_dir tests/port/src/online)
qv_test(qv_update_apply_test
  SOURCES ${_qv_update_test_dir}/update_apply_test.cpp
  DEPS qv_core
  TIMEOUT 120)
qv_test(qv_update_apply_program_test
  SOURCES ${_qv_update_test_dir}/update_apply_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_update_apply_program_test)
  add_dependencies(qv_update_apply_program_test QorvaneVell)
endif()

qv_fuzz(qv_update_ver_fuzz SOURCES tests/fuzz/update_ver_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_update_protected_fuzz SOURCES tests/fuzz/update_protected_fuzz.cpp DEPS qv_core)
foreach(t qv_update_ver_fuzz qv_update_protected_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/online)
  endif()
endforeach()

# Applying a 100 MiB release against unzip and cp -r of it (not run in CI).
qv_bench(qv_update_apply_bench SOURCES bench/update_apply_bench.cpp DEPS qv_core)
if(TARGET qv_update_apply_bench)
  target_include_directories(qv_update_apply_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/online)
endif()
