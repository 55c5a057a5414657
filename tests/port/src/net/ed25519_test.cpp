/*
 * Checks the Ed25519 wrapper from three sides: a known seed, public key and signature triple,
 * freshly generated pairs, and the openssl command-line tool. The one-shot calls are tested first,
 * then prepared key objects, which must give the same bytes when one object is reused. Signing,
 * deriving and generating report 1 or 0, while verifying has three results: 1 for a match, 0 for a
 * mismatch and -1 for missing arguments. The interop test leaves its files in a folder under the
 * working directory.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "ed25519.h"
#include "openssl_fixture.h"

namespace {

using qvtest::OpensslEd25519Key;

// The three arrays form one set: the seed derives this public key, and the signature is the seed's
// over the empty message. Changing one of them breaks the others.
const u8 kTv1Pub[32] = {
	0xd7, 0x5a, 0x98, 0x01, 0x82, 0xb1, 0x0a, 0xb7, 0xd5, 0x4b, 0xfe, 0xd3, 0xc9, 0x64, 0x07, 0x3a,
	0x0e, 0xe1, 0x72, 0xf3, 0xda, 0xa6, 0x23, 0x25, 0xaf, 0x02, 0x1a, 0x68, 0xf7, 0x07, 0x51, 0x1a,
};
const u8 kTv1Seed[32] = {
	0x9d, 0x61, 0xb1, 0x9d, 0xef, 0xfd, 0x5a, 0x60, 0xba, 0x84, 0x4a, 0xf4, 0x92, 0xec, 0x2c, 0xc4,
	0x44, 0x49, 0xc5, 0x69, 0x7b, 0x32, 0x69, 0x19, 0x70, 0x3b, 0xac, 0x03, 0x1c, 0xae, 0x7f, 0x60,
};
const u8 kTv1Sig[64] = {
	0xe5, 0x56, 0x43, 0x00, 0xc3, 0x60, 0xac, 0x72, 0x90, 0x86, 0xe2, 0xcc, 0x80, 0x6e, 0x82, 0x8a,
	0x84, 0x87, 0x7f, 0x1e, 0xb8, 0xe5, 0xd9, 0x74, 0xd8, 0x73, 0xe0, 0x65, 0x22, 0x49, 0x01, 0x55,
	0x5f, 0xb8, 0x82, 0x15, 0x90, 0xa3, 0x3b, 0xac, 0xc6, 0x1e, 0x39, 0x70, 0x1c, 0xf9, 0xb4, 0x6b,
	0xd2, 0x5b, 0xf5, 0xf0, 0x59, 0x5b, 0xbe, 0x24, 0x65, 0x51, 0x41, 0x43, 0x8e, 0x7a, 0x10, 0x0b,
};

// The pointer is borrowed from the string, so it is good only while that string lives unchanged.
// The length has to be passed separately because the data may hold NUL bytes.
const u8 *bytes(const std::string &s)
{
	return (const u8 *)s.data();
}

TEST(Ed25519, SelfTestPasses)
{
	EXPECT_EQ(1, ed25519SelfTest());
}

TEST(Ed25519, Rfc8032EmptyMessageVerifiesAndSignsIdentically)
{
	// NULL with length 0 is a valid empty message. NULL with a length above 0 is a missing
	// argument and gives -1 in a later test.
	EXPECT_EQ(1, ed25519Verify(kTv1Sig, NULL, 0, kTv1Pub));
	u8 pub[32];
	ASSERT_EQ(1, ed25519DerivePubkey(kTv1Seed, pub));
	EXPECT_EQ(0, memcmp(pub, kTv1Pub, 32));
	u8 sig[64];
	ASSERT_EQ(1, ed25519Sign(kTv1Seed, NULL, 0, sig));
	EXPECT_EQ(0, memcmp(sig, kTv1Sig, 64)); // Ed25519 signing is deterministic
}

TEST(Ed25519, EveryFlippedBitGivesZeroNotError)
{
	// A stride of 37 samples 14 bits, from 0 to 481, seven in each 32-byte half of the signature.
	// As 37 mod 8 is 5, the samples also pass through all eight positions within a byte.
	for (int bit = 0; bit < 64 * 8; bit += 37) {
		u8 sig[64];
		memcpy(sig, kTv1Sig, 64);
		// For bit 37 this flips mask 0x20 in byte 4.
		sig[bit / 8] ^= (u8)(1 << (bit % 8));
		EXPECT_EQ(0, ed25519Verify(sig, NULL, 0, kTv1Pub)) << "bit " << bit;
	}
	const u8 zero = 0;
	// One zero byte is a different message from no bytes at all, so the genuine signature must
	// fail here.
	EXPECT_EQ(0, ed25519Verify(kTv1Sig, &zero, 1, kTv1Pub));
}

TEST(Ed25519, MissingArgumentsAreErrorsAndTouchNothing)
{
	u8 sig[64];
	// The fill pattern shows whether a refused signing call wrote to the output buffer.
	memset(sig, 0xAB, sizeof(sig));
	const u8 msg[5] = { 1, 2, 3, 4, 5 };
	EXPECT_EQ(0, ed25519Sign(kTv1Seed, NULL, 5, sig));
	for (u8 b : sig) {
		ASSERT_EQ(0xAB, b);
	}
	EXPECT_EQ(0, ed25519Sign(NULL, msg, 5, sig));
	EXPECT_EQ(0, ed25519Sign(kTv1Seed, msg, 5, NULL));
	EXPECT_EQ(-1, ed25519Verify(NULL, msg, 5, kTv1Pub));
	EXPECT_EQ(-1, ed25519Verify(kTv1Sig, msg, 5, NULL));
	EXPECT_EQ(-1, ed25519Verify(kTv1Sig, NULL, 5, kTv1Pub));
	// Here sig only serves as a writable output buffer, and its 64 bytes are more than the 32 a
	// key needs.
	EXPECT_EQ(0, ed25519GenerateKeypair(NULL, sig));
	EXPECT_EQ(0, ed25519DerivePubkey(NULL, sig));
	EXPECT_EQ(0, ed25519DerivePubkey(kTv1Seed, NULL));
}

TEST(Ed25519, AllZeroSignatureNeverVerifies)
{
	u8 zeros[64] = {};
	// Either 0 or -1 is accepted, since only a successful verification would be wrong.
	EXPECT_NE(1, ed25519Verify(zeros, NULL, 0, kTv1Pub));
}

TEST(Ed25519, GeneratedPairDerivesItsOwnPublicHalfAndSigns)
{
	u8 priv[32], pub[32], again[32], other[32], otherPub[32];
	ASSERT_EQ(1, ed25519GenerateKeypair(priv, pub));
	ASSERT_EQ(1, ed25519GenerateKeypair(other, otherPub));
	EXPECT_NE(0, memcmp(priv, other, 32));
	ASSERT_EQ(1, ed25519DerivePubkey(priv, again));
	EXPECT_EQ(0, memcmp(pub, again, 32));
	const u8 msg[] = "a message of some length";
	u8 sig[64];
	// sizeof counts the closing NUL, so 25 bytes are signed. Verifying 24 of them below must fail,
	// as the signature covers the exact length.
	ASSERT_EQ(1, ed25519Sign(priv, msg, sizeof(msg), sig));
	EXPECT_EQ(1, ed25519Verify(sig, msg, sizeof(msg), pub));
	EXPECT_EQ(0, ed25519Verify(sig, msg, sizeof(msg), otherPub));
	EXPECT_EQ(0, ed25519Verify(sig, msg, sizeof(msg) - 1, pub));
}

// Signatures cross the boundary both ways with the openssl tool.
TEST(Ed25519, InteroperatesWithOpensslPkeyutl)
{
	// Files from an earlier run are removed first, so a stale signature cannot be mistaken for a
	// new one.
	ASSERT_EQ(0, system("rm -rf ed_interop && mkdir -p ed_interop"));
	OpensslEd25519Key key;
	ASSERT_TRUE(qvtest::opensslMakeEd25519Key("ed_interop", "k", &key));

	u8 derived[32];
	ASSERT_EQ(1, ed25519DerivePubkey(bytes(key.seed), derived));
	EXPECT_EQ(0, memcmp(derived, key.pub.data(), 32));

	// openssl 3.0's pkeyutl cannot sign an empty file; the RFC vector covers it.
	for (const std::string &msg : { std::string("x"), std::string(32, '\0') + "v1.2.3", std::string(1000, '\x7f') + "tail" }) {
		// The tool reads the message from disk while the library gets it from memory, so both must
		// hold the same bytes. The second message begins with 32 NULs, which shows up code that
		// stops at a terminator.
		ASSERT_TRUE(qvtest::writeFileBytes("ed_interop/msg.bin", msg));
		std::string theirs = qvtest::opensslSign(key, "ed_interop/msg.bin", "ed_interop/theirs.sig");
		ASSERT_EQ(64u, theirs.size());
		EXPECT_EQ(1, ed25519Verify(bytes(theirs), bytes(msg), msg.size(), bytes(key.pub)));

		u8 ours[64];
		ASSERT_EQ(1, ed25519Sign(bytes(key.seed), bytes(msg), msg.size(), ours));
		EXPECT_EQ(theirs, std::string((const char *)ours, 64));
		ASSERT_TRUE(qvtest::writeFileBytes("ed_interop/ours.sig", std::string((const char *)ours, 64)));
		EXPECT_TRUE(qvtest::opensslVerify(key, "ed_interop/msg.bin", "ed_interop/ours.sig"));

		// One flipped bit must make the tool refuse, which shows that its acceptance above meant
		// something.
		ours[10] ^= 0x01;
		ASSERT_TRUE(qvtest::writeFileBytes("ed_interop/bad.sig", std::string((const char *)ours, 64)));
		EXPECT_FALSE(qvtest::opensslVerify(key, "ed_interop/msg.bin", "ed_interop/bad.sig"));
	}
}

} // namespace

namespace {

/* A prepared key is used many times over: each use must give what the
 * one-shot calls give, whatever the use before it (a failed verification
 * included) left in its context. */
TEST(Ed25519, PreparedKeysRepeatTheOneShotResults)
{
	ed25519_key_t *signer = ed25519KeyFromSeed(kTv1Seed);
	ed25519_key_t *verifier = ed25519KeyFromPubkey(kTv1Pub);
	ASSERT_NE(nullptr, signer);
	ASSERT_NE(nullptr, verifier);
	EXPECT_EQ(0, memcmp(ed25519KeyPubkey(signer), kTv1Pub, 32));
	EXPECT_EQ(0, memcmp(ed25519KeyPubkey(verifier), kTv1Pub, 32));
	u8 sig[64];
	ASSERT_EQ(1, ed25519KeySign(signer, NULL, 0, sig));
	EXPECT_EQ(0, memcmp(sig, kTv1Sig, 64));

	u8 msg[40];
	// Each round ends with two failed verifications, so from the second round on the keys are used
	// straight after a failure.
	for (int round = 0; round < 6; round++) {
		for (size_t i = 0; i < sizeof(msg); i++) {
			msg[i] = (u8)(round * 31 + i);
		}
		u8 ours[64], oneShot[64];
		ASSERT_EQ(1, ed25519KeySign(signer, msg, sizeof(msg), ours));
		ASSERT_EQ(1, ed25519Sign(kTv1Seed, msg, sizeof(msg), oneShot));
		EXPECT_EQ(0, memcmp(ours, oneShot, 64)) << "round " << round;
		EXPECT_EQ(1, ed25519KeyVerify(verifier, ours, msg, sizeof(msg)));
		EXPECT_EQ(1, ed25519KeyVerify(signer, ours, msg, sizeof(msg)));
		ours[round] ^= 0x20;
		EXPECT_EQ(0, ed25519KeyVerify(verifier, ours, msg, sizeof(msg))) << "round " << round;
		// This signature is genuine but belongs to the empty message, so it must not match another
		// one.
		EXPECT_EQ(0, ed25519KeyVerify(verifier, kTv1Sig, msg, sizeof(msg)));
	}
	EXPECT_EQ(1, ed25519KeyVerify(verifier, kTv1Sig, NULL, 0));

	// A public key alone cannot sign; missing arguments are refused as by the one-shot calls.
	memset(sig, 0xAB, sizeof(sig));
	EXPECT_EQ(0, ed25519KeySign(verifier, msg, sizeof(msg), sig));
	EXPECT_EQ(0, ed25519KeySign(signer, NULL, 5, sig));
	EXPECT_EQ(0, ed25519KeySign(NULL, msg, sizeof(msg), sig));
	EXPECT_EQ(-1, ed25519KeyVerify(verifier, NULL, msg, sizeof(msg)));
	EXPECT_EQ(-1, ed25519KeyVerify(NULL, kTv1Sig, NULL, 0));
	EXPECT_EQ(nullptr, ed25519KeyFromSeed(NULL));
	EXPECT_EQ(nullptr, ed25519KeyFromPubkey(NULL));
	ed25519KeyFree(signer);
	ed25519KeyFree(verifier);
	// Freeing NULL has to be accepted; a crash here would fail the test.
	ed25519KeyFree(NULL);
}

} // namespace
