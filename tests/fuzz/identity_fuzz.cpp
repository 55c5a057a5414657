// Feeds arbitrary bytes to the identity file reader: whatever it accepts has
// a profile count of 1 to 4, an active index below it and NUL-terminated
// fields.
#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "identity.h"

/* A file of the given version with n profiles and, for version 3, a key pair's room. */
static std::vector<uint8_t> s_file(uint8_t version, uint8_t n, uint8_t active)
{
	std::vector<uint8_t> b = { 'Q', 'V', 'I', 'D', version };
	for (int i = 0; i < 16; i++) {
		b.push_back((uint8_t)(i * 17));
	}
	b.insert(b.end(), { n, active, 0, 0 });
	const size_t record = version == 1 ? IDENTITY_RECORD_SIZE_V1 : IDENTITY_RECORD_SIZE;
	for (int i = 0; i < n; i++) {
		std::vector<uint8_t> r(record, 0);
		memcpy(r.data(), "Agent", 5);
		if (version == 1) {
			r[16] = (uint8_t)i;
			r[17] = (uint8_t)(i + 1);
		} else {
			memcpy(r.data() + 16, "base:head", 9);
		}
		b.insert(b.end(), r.begin(), r.end());
	}
	if (version == 3) {
		b.insert(b.end(), 64, 0x5a);
	}
	return b;
}

static void s_writeSeeds(void)
{
	fuzzseeds::writeSeed("v1", s_file(1, 2, 1));
	fuzzseeds::writeSeed("v2", s_file(2, 1, 0));
	fuzzseeds::writeSeed("v3", s_file(3, 4, 3));
	std::vector<uint8_t> cut = s_file(3, 1, 0);
	cut.resize(cut.size() - 10);
	fuzzseeds::writeSeed("v3_cut", cut);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "identity", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	qv_identity_t id;
	if (identityParse(data, size, &id) == IDENTITY_PARSE_INVALID) {
		return 0;
	}
	if (id.profile_count < 1 || id.profile_count > IDENTITY_MAX_PROFILES || id.active_profile >= id.profile_count) {
		__builtin_trap();
	}
	for (int i = 0; i < id.profile_count; i++) {
		const identity_profile_t &p = id.profiles[i];
		if (strnlen(p.name, sizeof(p.name)) == sizeof(p.name) || strnlen(p.head_id, sizeof(p.head_id)) == sizeof(p.head_id)
				|| strnlen(p.body_id, sizeof(p.body_id)) == sizeof(p.body_id)) {
			__builtin_trap();
		}
	}
	return 0;
}
