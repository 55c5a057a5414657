# Ed25519 signatures (shared by the game and the standalone updater) and the
# standalone `updater` program with its tests.

# Ed25519 through OpenSSL's EVP interface; both programs link it.
qv_library(qv_ed25519
  SOURCES port/src/net/ed25519.cpp
  DEPS OpenSSL::Crypto)

qv_test(qv_ed25519_test
  SOURCES tests/port/src/net/ed25519_test.cpp
  DEPS qv_ed25519)
