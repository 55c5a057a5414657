// The weapon animation command builder on random command arrays: any type,
// field and operand must give a document that JSON-parses, with one row per
// command.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "romimport/romextract_qvanim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<guncmd> cmds;
	for (size_t at = 0; at + 12 <= size && cmds.size() < 512; at += 12) {
		guncmd c{};
		c.type = data[at] % 14;
		c.unk01 = data[at + 1];
		memcpy(&c.unk02, data + at + 2, sizeof(c.unk02));
		int64_t op = 0;
		memcpy(&op, data + at + 4, sizeof(op));
		// Some operands point at the installed lists, so the id lookup finds them.
		if ((data[at + 1] & 3) == 0 && g_AnimDataCount > 0) {
			op = (intptr_t)g_AnimData[(u8)data[at + 4] % g_AnimDataCount].cmds;
		}
		c.unk04 = (intptr_t)op;
		cmds.push_back(c);
	}
	std::string out;
	if (romExtractQvanimBuildCommandJson("base:fuzz", "fuzz\"\\\x01", cmds.data(), (s32)cmds.size(), (size & 1) != 0,
				out) != 0) {
		__builtin_trap();
	}
	const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
	if (doc.is_discarded() || doc["commands"].size() != cmds.size()) {
		__builtin_trap();
	}
	return 0;
}
