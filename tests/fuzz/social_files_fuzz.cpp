// Feeds arbitrary text to the three social file readers (friends, blocks,
// presence): the lists never pass their capacity, every kept entry has a
// code, and every field stays NUL-terminated.
#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include <string>

#include "fuzz_seeds.h"
#include "social.h"

// The string's iterators stop before its terminating NUL, so the seed holds just the text, like
// any input the fuzzer makes.
static void s_seed(const char *name, const std::string &text)
{
	fuzzseeds::writeSeed(name, std::vector<uint8_t>(text.begin(), text.end()));
}

static void s_writeSeeds(void)
{
	// The nickname contains an escaped quote, so the reader has to decode it rather than stop at
	// the first quote character.
	s_seed("friends", "{\n  \"version\": 1,\n  \"friends\": [\n    {\"code\": \"a b c d\", \"agent\": \"Rook\", "
		"\"nick\": \"A\\\"ce\", \"handle\": 5, \"muted\": true, \"lastSeen\": 9, \"pubkey\": \""
		+ std::string(64, 'e') + "\", \"endpoint\": {\"ipv4\": 16777343, \"port\": 27105, \"ttl\": 99}}\n  ]\n}\n");
	s_seed("blocks", "{\"version\": 1, \"blocks\": [{\"code\": \"x y z w\", \"agent\": \"B\", \"handle\": 7}]}");
	s_seed("presence", "{\"version\": 1, \"visibility\": \"appear_offline\", \"notify\": {\"social\": true, "
		"\"invites\": false}}");
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "social_files", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *text = (const char *)data;
	// Every input goes to all three readers, whatever its content. Their results are not looked
	// at: the checks below must hold for rejected text as well as accepted text.
	socialFriendsApplyText(text, size);
	socialBlocksApplyText(text, size);
	socialPresenceApplyText(text, size);
	// A list that is exactly full passes. This comes before the loops, which use the same counts
	// as their bounds.
	if (socialFriendCount() > SOCIAL_MAX_FRIENDS || socialBlockCount() > SOCIAL_MAX_BLOCKS) {
		__builtin_trap();
	}
	for (int i = 0; i < socialFriendCount(); i++) {
		const social_friend_t *f = socialFriendAt(i);
		// strnlen returns the field's full size only when it finds no NUL: a 16-byte field with 15
		// characters gives 15 and passes, one with 16 gives 16 and traps.
		if (!f->connect_code[0] || strnlen(f->agent_name, sizeof(f->agent_name)) == sizeof(f->agent_name)
				|| strnlen(f->nickname, sizeof(f->nickname)) == sizeof(f->nickname)
				|| strnlen(f->connect_code, sizeof(f->connect_code)) == sizeof(f->connect_code)) {
			__builtin_trap();
		}
	}
	for (int i = 0; i < socialBlockCount(); i++) {
		const social_block_t *b = socialBlockAt(i);
		if (!b->connect_code[0] || strnlen(b->agent_name, sizeof(b->agent_name)) == sizeof(b->agent_name)) {
			__builtin_trap();
		}
	}
	// The value must lie between 0 and the appear-offline constant, even when the text names no
	// known visibility.
	if (socialVisibilityGet() < 0 || socialVisibilityGet() > SOCIAL_VIS_APPEAR_OFFLINE) {
		__builtin_trap();
	}
	return 0;
}
