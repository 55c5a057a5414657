/*
 * Readable mappings of the process from "/proc/self/maps". The kernel lists
 * mappings in ascending address order, one a line: "start-end perms ...".
 * A mapping counts when its permissions allow reading; guard pages and
 * PROT_NONE reservations show "---" and do not.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform_memmap.h"

extern "C" s32 platformMemReadableRanges(platform_mem_range *out, s32 cap)
{
	FILE *f = fopen("/proc/self/maps", "r");
	if (!f) {
		return -1;
	}
	char line[512];
	s32 count = 0;
	platform_mem_range cur = {0, 0};
	bool have = false;
	bool midLine = false;
	while (fgets(line, sizeof(line), f)) {
		// A long path splits a line: its later pieces are no records.
		bool startsRecord = !midLine;
		size_t len = strlen(line);
		midLine = len > 0 && line[len - 1] != '\n';
		if (!startsRecord) {
			continue;
		}
		char *p = line;
		unsigned long long start = strtoull(p, &p, 16);
		if (*p != '-') {
			continue;
		}
		unsigned long long end = strtoull(p + 1, &p, 16);
		while (*p == ' ') {
			p++;
		}
		if (p[0] != 'r' || end <= start) {
			continue;
		}
		if (have && cur.end == (uintptr_t)start) {
			cur.end = (uintptr_t)end;
			continue;
		}
		if (have) {
			if (count < cap) {
				out[count] = cur;
			}
			count++;
		}
		cur.start = (uintptr_t)start;
		cur.end = (uintptr_t)end;
		have = true;
	}
	fclose(f);
	if (have) {
		if (count < cap) {
			out[count] = cur;
		}
		count++;
	}
	return count;
}

extern "C" s32 platformMemProbeReadable(const void *start, size_t bytes)
{
	if (!start || bytes == 0) {
		return 0;
	}
	const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
	const uintptr_t first = (uintptr_t)start, last = first + bytes - 1;
	// Reading through the kernel reports an unreadable page as EFAULT instead of a fault in this process.
	for (uintptr_t at = first; at <= last;) {
		unsigned char byte;
		struct iovec local = {&byte, 1};
		struct iovec remote = {(void *)at, 1};
		ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
		if (n != 1) {
			return errno == EFAULT || n == 0 ? 0 : -1;
		}
		const uintptr_t next = (at & ~(page - 1)) + page;
		if (next <= at) {
			break;
		}
		at = next;
	}
	return 1;
}
