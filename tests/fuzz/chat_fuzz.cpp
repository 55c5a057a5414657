// Feeds arbitrary text to the chat history reader: a history never passes
// 128 entries and every kept field stays NUL-terminated.
#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include "chat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const u32 handle = 0x1234u;
	chatHistoryClear(handle);
	chatHistoryApplyText(handle, (const char *)data, size);
	const s32 n = chatHistoryCount(handle);
	if (n < 0 || n > CHAT_HISTORY_MAX) {
		__builtin_trap();
	}
	for (s32 i = 0; i < n; i++) {
		const chat_message_t *m = chatHistoryAt(handle, i);
		if (!m || strnlen(m->text, sizeof(m->text)) == sizeof(m->text)
				|| strnlen(m->attachment_name, sizeof(m->attachment_name)) == sizeof(m->attachment_name)
				|| strnlen(m->attachment_path, sizeof(m->attachment_path)) == sizeof(m->attachment_path)) {
			__builtin_trap();
		}
	}
	return 0;
}
