#ifndef QV_UPDATER_PUBKEY_H
#define QV_UPDATER_PUBKEY_H
/*
 * The Ed25519 public key release signatures are checked against, the same
 * in the game and in the standalone updater. Set at build time with
 * -DQV_UPDATER_PUBKEY=<64 hex digits> (cmake/modules/updater.cmake turns it
 * into QV_UPDATER_PUBKEY_BYTES).
 */
#include "types.h"

#ifndef QV_UPDATER_PUBKEY_BYTES
#error "QV_UPDATER_PUBKEY_BYTES is set by the build (link qv_ed25519)"
#endif

static const u8 UPDATER_PUBKEY[32] = { QV_UPDATER_PUBKEY_BYTES };

#endif
