// Feeds arbitrary bytes as the body of the public-address HTTP answer: the
// bridge's worker keeps at most 64 characters of it as text, the lobby reads
// that text as dotted IPv4 and turns the address into a connect code. An
// address read must be four numbers of at most 255 that print back to the
// same address; the code must stay inside its buffer and terminated.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "framesvc.h"
#include "qvgui_lobby.h"

namespace {

/* The worker's copy of the answer: a C text of at most 64 characters. */
constexpr size_t kAnswerMax = 64;

void check(const std::string &text)
{
	const u32 addr = qvguiLobbyPackIPv4(text.c_str());
	if (addr != 0) {
		// Only digits and dots before any line end or blanks, so no sign, no leading blank, no port.
		const size_t end = text.find_last_not_of("\r\n \t");
		if (end == std::string::npos || text.find_first_not_of("0123456789.") < end + 1) {
			abort();
		}
		char again[16];
		snprintf(again, sizeof(again), "%u.%u.%u.%u", addr & 0xFF, (addr >> 8) & 0xFF, (addr >> 16) & 0xFF, addr >> 24);
		if (qvguiLobbyPackIPv4(again) != addr) {
			abort();
		}
	}
	char code[128];
	memset(code, 0x5A, sizeof(code));
	const s32 n = connectCodeEncode(addr, code, sizeof(code));
	if (n >= (s32)sizeof(code) || (n >= 0 && strnlen(code, sizeof(code)) != (size_t)n)) {
		abort();
	}
	// A buffer under 32 bytes is refused without a write.
	char small[31];
	memset(small, 0x5A, sizeof(small));
	if (connectCodeEncode(addr, small, sizeof(small)) != -1 || small[0] != 0x5A) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > 4096) {
		return 0;
	}
	// The text stops at the answer's first NUL, as a C string would.
	const std::string whole(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
	check(whole);
	check(whole.substr(0, kAnswerMax));
	return 0;
}
