# The player identity (device UUID, profiles, the Ed25519 key pair in an
# owner-only file) and the social store (handles, friends, blocks,
# visibility and their JSON files). They sit in the core library: start-up,
# the network session, the rooms and the per-agent preferences call them.
# The core library compiles the Ed25519 code (port/src/net/ed25519.cpp) for
# them; the standalone updater, which never links the core, has its own
# qv_ed25519 (updater.cmake).
target_sources(qv_core PRIVATE
  port/src/net/ed25519.cpp
  port/src/online/identity.cpp
  port/src/online/social.cpp)
target_link_libraries(qv_core PRIVATE nlohmann_json::nlohmann_json)

find_program(QV_ONLINE_PYTHON3 NAMES python3)

# Identity files of every version and damaged ones written by python3 (the
# public key derived from the stored seed by python3-cryptography); the
# social store's rules and its files read back by python3's json.
qv_test(qv_online_identity_test
  SOURCES
    tests/port/src/online/identity_test.cpp
    tests/port/src/online/social_test.cpp
  DEPS qv_core)
if(TARGET qv_online_identity_test)
  target_compile_definitions(qv_online_identity_test PRIVATE QV_PYTHON3="${QV_ONLINE_PYTHON3}")
endif()

# The built program's first start writes the identity; a copy others can
# read is refused at the next start and left as it was.
qv_test(qv_online_identity_program_test
  SOURCES tests/port/src/online/identity_program_test.cpp
  TIMEOUT 300)
if(TARGET qv_online_identity_program_test)
  add_dependencies(qv_online_identity_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_online_identity_program_test PRIVATE QV_PYTHON3="${QV_ONLINE_PYTHON3}")
endif()

# Arbitrary bytes to the identity reader; arbitrary text to the three
# social file readers.
qv_fuzz(qv_identity_fuzz SOURCES tests/fuzz/identity_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_social_files_fuzz SOURCES tests/fuzz/social_files_fuzz.cpp DEPS qv_core)
foreach(t qv_identity_fuzz qv_social_files_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()
