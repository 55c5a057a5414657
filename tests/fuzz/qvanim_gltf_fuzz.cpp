// The character animation glTF builder on random segments and rows: any
// header, tail and frame bytes must give either a reason or a document that
// JSON-parses with one node per part, one view and accessor per channel plus
// the times, and a buffer whose base64 text fits its stated length.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "romimport/romextract_qvanimchr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 8) {
		return 0;
	}
	// A row: header length, frame count and size kept small so one input stays quick.
	const u32 headerLen = (u32)(data[0] | (data[1] << 8)) % 512;
	const u32 frames = data[2] % 24;
	const u32 bytesPerFrame = data[3] % 96;
	const u8 framelen = data[4];
	const u8 flags = data[5];
	const bool withId = data[6] & 1;
	std::vector<u8> anim(data + 8, data + size);
	anim.resize((size_t)headerLen + (size_t)frames * bytesPerFrame, data[7]);
	std::string out;
	qvanim_build_stats_t st;
	char reason[QVANIM_CHR_REASON_LEN];
	const s32 rc = romExtractQvanimChrBuildGltf(anim.empty() ? nullptr : anim.data(), headerLen, frames, bytesPerFrame,
			framelen, flags, withId ? "base:animation_\"fuzz\\\x01" : "base:x", out, &st, reason, sizeof(reason));
	if (strlen(reason) >= QVANIM_CHR_REASON_LEN) {
		__builtin_trap();
	}
	if (rc != 0) {
		if (!out.empty()) {
			__builtin_trap();
		}
		return 0;
	}
	const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
	if (doc.is_discarded() || doc["nodes"].size() != st.part_count || st.part_count == 0) {
		__builtin_trap();
	}
	if (frames > 0 && bytesPerFrame > 0) {
		if (doc["accessors"].size() != st.channel_count + 1 || doc["animations"][0]["channels"].size() != st.channel_count ||
				st.b64_len != (st.bin_len + 2) / 3 * 4 || doc["buffers"][0]["byteLength"] != st.bin_len) {
			__builtin_trap();
		}
	} else if (!doc["extras"]["qv_zero_frame_placeholder"].is_boolean()) {
		__builtin_trap();
	}
	return 0;
}
