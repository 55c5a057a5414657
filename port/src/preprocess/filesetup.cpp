/*
 * Converter of stage setup files (load type 4): the console header, object
 * command stream, intro commands, AI lists and paths become the native
 * block the stage loader reads.
 *
 * The native block: a 64-byte header of eight 8-byte slots (props = 64,
 * intro, ailists and paths the byte offsets written here; the other four
 * stay 0), then the command stream, the intro, the AI list byte code, the
 * AI list table, the path table and the path pad lists. Every location is
 * a byte offset from the file start, in the console file and in the result;
 * none is ever taken as an address.
 *
 * Records are converted field by field from layout strings (below): console
 * records hold 32-bit pointers and no alignment padding; native records
 * widen each pointer to 8 bytes and write out the padding that 8-byte
 * alignment of the pointers asks for. The strings' console and native
 * lengths are checked against the command length tables by the tests.
 */
#include "preprocess/filesetup_layout.h"

#include "game/ailist_bytecode.h"
#include "filestage_internal.h"

using qvstage::StageConv;

namespace {

// [SECTION] record layouts

/*
 * Field codes, each optionally preceded by a repeat count:
 *   b  a byte, copied       h  a 16-bit value, swapped   w  a 32-bit value, swapped
 *   p  a pointer: 4 console bytes, widened to 8          x  4 native padding bytes
 *   z  4 console bytes whose native 8-byte slot stays 0 (run-time pointers)
 * A layout starting with the object base ("B") converts the 92-byte console
 * object header to the 112-byte native one first.
 */
constexpr const char *kObjectBase = "hbbhhwwwxpp9wwpzhh8bhbb";
constexpr const char *kScreen = "phhxp21w12bww";

struct TypeLayout {
	u8 type;
	const char *fields;
};

/* Types without an entry: 0, 16 and 60..255 write nothing; 24, 31, 34, 41 only their first word; 52 ends. */
const TypeLayout kLayouts[] = {
	{ 1, "B5whhwwwwbbhhh3wx9wxpwhbbwb3b4b4b4bx" },
	{ 2, "hbbw" },
	{ 3, "B" },
	{ 4, "Bwx" },
	{ 5, "B" },
	{ 6, "Bhh16w9w" },
	{ 7, "Bwx" },
	{ 8, "B4bbbhp" },
	{ 9, "hbbwhhbbh4hwwbbhw4b" },
	{ 10, "BShbbx" },
	{ 11, "BSSSS4bx" },
	{ 12, "B" },
	{ 13, "Bhbb12wwwwpwxpbbhx" },
	{ 14, "hbbhh" },
	{ 15, "B" },
	{ 17, "B" },
	{ 18, "hbbhh" },
	{ 19, "hbbxpppwx" },
	{ 20, "B38hx" },
	{ 21, "Bwwwx" },
	{ 22, "hbbhhpp" },
	{ 23, "hbbwwhbb" },
	{ 25, "hbbw" },
	{ 26, "hbbw" },
	{ 27, "hbbw" },
	{ 28, "hbbw" },
	{ 29, "hbbw" },
	{ 30, "hbbwwxp" },
	{ 32, "hbbwwxp" },
	{ 33, "hbbwwwp" },
	{ 35, "hbbwwxp" },
	// 36 and 43 are whole objects: the stage loader reads them as such.
	{ 36, "B" },
	{ 37, "hbbwwwwwwwpp" },
	{ 38, "hbbxppp" },
	{ 39, "Bphh7wpwx" },
	{ 40, "Bphh8wxpwx" },
	{ 42, "Bhhx" },
	{ 43, "B" },
	{ 44, "hbbxpppp" },
	{ 45, "hbb31w" },
	{ 46, "hbb6w" },
	{ 47, "Bhhhhwx" },
	{ 48, "B4h4p4w4b3w" },
	{ 49, "hbbxpppp" },
	{ 50, "hbbxphhxp" },
	{ 51, "B4b15w2w2ww2w5ww2w2wx" },
	{ 53, "B4b15w" },
	{ 54, "B5w4b" },
	{ 55, "Bphh9wpwhhhhx" },
	{ 56, "hbbww" },
	{ 57, "Bphh9wpwhhhbb3ww3w2w3w6wxpwx" },
	{ 58, "B4bbbhp" },
	{ 59, "Bw3w" },
};

const u8 kConsoleWords[61] = {
	1, 55, 2, 23, 24, 23, 49, 24, 26, 11, 53, 140, 23, 43, 2, 23, 1, 23, 2, 5,
	42, 26, 4, 4, 1, 2, 2, 2, 2, 2, 4, 1, 4, 5, 1, 4, 28, 10, 4, 34,
	35, 1, 24, 23, 5, 32, 7, 26, 37, 5, 4, 56, 1, 39, 29, 38, 3, 58, 26, 27,
	1,
};

const char *s_layout(u8 type)
{
	for (const TypeLayout &l : kLayouts) {
		if (l.type == type) {
			return l.fields;
		}
	}
	return nullptr;
}

/*
 * Walks a layout: converts (when c is given) from console offset *s to native
 * offset *d, or only measures. Returns false on a read or write outside the
 * buffers (or past srcEnd, the record's console end).
 */
bool s_walkLayout(StageConv *c, const char *fields, u32 *s, u32 *d, u32 srcEnd)
{
	for (const char *f = fields; *f;) {
		u32 count = 0;
		while (*f >= '0' && *f <= '9') {
			count = count * 10 + (u32)(*f++ - '0');
		}
		if (count == 0) {
			count = 1;
		}
		const char code = *f++;
		for (u32 i = 0; i < count; i++) {
			if (code == 'B' || code == 'S') {
				if (!s_walkLayout(c, code == 'B' ? kObjectBase : kScreen, s, d, srcEnd)) {
					return false;
				}
				continue;
			}
			const u32 in = code == 'b' ? 1 : code == 'h' ? 2 : code == 'x' ? 0 : 4;
			const u32 out = code == 'b' ? 1 : code == 'h' ? 2 : (code == 'p' || code == 'z') ? 8 : 4;
			if (c) {
				if (in && (*s > srcEnd || in > srcEnd - *s)) {
					return c->fail("record past its console length", *s);
				}
				bool ok = true;
				switch (code) {
				case 'b': {
					u8 v;
					ok = c->r8(*s, &v) && c->w8(*d, v);
					break;
				}
				case 'h':
					ok = c->copy16(*s, *d);
					break;
				case 'w':
					ok = c->copy32(*s, *d);
					break;
				case 'p': {
					u32 v;
					ok = c->r32(*s, &v) && c->w64(*d, v);
					break;
				}
				case 'z':
					ok = c->w64(*d, 0);
					break;
				default:
					ok = c->w32(*d, 0);
					break;
				}
				if (!ok) {
					return false;
				}
			}
			*s += in;
			*d += out;
		}
	}
	return true;
}

// [SECTION] the object stream

const u8 kIntroWords[13] = { 3, 4, 4, 8, 2, 2, 10, 3, 2, 3, 3, 2, 1 };

u32 s_align(u32 v, u32 a)
{
	return (v + a - 1) & ~(a - 1);
}

/* Converts the stream at console offset from into native offset *pos; false when refused. */
bool s_convertProps(StageConv &c, u32 from, u32 *pos)
{
	u32 s = from;
	for (;;) {
		u8 type;
		if (!c.r8(s + 3, &type)) {
			return c.fail("object stream without its end", s);
		}
		if (type == OBJTYPE_END_CMD) {
			return c.w32(*pos, 0x34000000u) && ((*pos += 4), true);
		}
		const u32 words = kConsoleWords[type > 60 ? 60 : type];
		if (!c.fits(s, words * 4)) {
			return c.fail("object record past the file", s);
		}
		const char *fields = s_layout(type);
		if (fields) {
			u32 rs = s;
			if (!s_walkLayout(&c, fields, &rs, pos, s + words * 4)) {
				return false;
			}
		} else if (type == 24 || type == 31 || type == 34 || type == 41) {
			u32 rs = s;
			if (!s_walkLayout(&c, "hbb", &rs, pos, s + 4)) {
				return false;
			}
		}
		s += words * 4;
	}
}

bool s_convertIntro(StageConv &c, u32 from, u32 *pos)
{
	u32 s = from;
	for (;;) {
		u32 cmd;
		if (!c.r32End(s, &cmd, "intro without its end")) {
			return false;
		}
		if (cmd > 12) {
			return c.fail("intro command outside 0..12", s);
		}
		for (u32 i = 0; i < kIntroWords[cmd]; i++) {
			if (!c.copy32(s, *pos)) {
				return false;
			}
			s += 4;
			*pos += 4;
		}
		if (cmd == 12) {
			return true;
		}
	}
}

/* AI list byte code (each list once, shared by offset), then the list table. */
bool s_convertLists(StageConv &c, u32 from, u32 *pos, u32 *tableAt)
{
	ptrReset();
	for (u32 e = from; from; e += 8) {
		u32 list;
		if (!c.r32End(e, &list, "AI list table without its end")) {
			return false;
		}
		if (list == 0) {
			break;
		}
		if (ptrFind(list)) {
			continue;
		}
		const u32 len = list < c.srcSize ? chraiValidateList(c.src + list, c.srcSize - list) : 0;
		if (len == 0) {
			return c.fail("AI list outside the file or without its end", list);
		}
		if (*pos > c.cap || len > c.cap - *pos) {
			return c.fail("result past the estimate", *pos);
		}
		memcpy(c.dst + *pos, c.src + list, len);
		if (!ptrAdd(list, *pos)) {
			return c.fail("too many AI lists", e);
		}
		*pos = s_align(*pos + len, 4);
	}
	*tableAt = *pos;
	for (u32 e = from; from; e += 8) {
		u32 list, id;
		if (!c.r32(e, &list)) {
			return false;
		}
		if (list == 0) {
			break;
		}
		if (!c.r32(e + 4, &id) || !c.w64(*pos, ptrFind(list)->ptr_host) || !c.w32(*pos + 8, id)) {
			return false;
		}
		*pos += 16;
	}
	// The end entry: a zero list slot.
	if (!c.w64(*pos, 0)) {
		return false;
	}
	*pos += 8;
	return true;
}

/* The path table, then each path's pads: copied up to the first negative number, always ended by -1. */
bool s_convertPaths(StageConv &c, u32 from, u32 *pos, u32 *tableAt)
{
	u32 count = 0;
	for (u32 e = from; from; e += 8, count++) {
		u32 pads;
		if (!c.r32End(e, &pads, "path table without its end")) {
			return false;
		}
		if (pads == 0) {
			break;
		}
	}
	*tableAt = *pos;
	u32 lists = *pos + 16 * count + 8;
	for (u32 i = 0; i < count; i++) {
		const u32 e = from + 8 * i;
		u32 pads;
		u8 id, flags;
		u16 len;
		if (!c.r32(e, &pads) || !c.r8(e + 4, &id) || !c.r8(e + 5, &flags) || !c.r16(e + 6, &len)) {
			return false;
		}
		if (!c.w64(*pos, lists) || !c.w8(*pos + 8, id) || !c.w8(*pos + 9, flags) || !c.w16(*pos + 10, len)) {
			return false;
		}
		*pos += 16;
		for (u32 s = pads;; s += 4) {
			u32 padnum;
			if (!c.r32End(s, &padnum, "path pad list without its end")) {
				return false;
			}
			if ((s32)padnum < 0) {
				break;
			}
			if (!c.w32(lists, padnum)) {
				return false;
			}
			lists += 4;
		}
		if (!c.w32(lists, 0xFFFFFFFFu)) {
			return false;
		}
		lists += 4;
	}
	if (!c.w64(*pos, 0)) {
		return false;
	}
	*pos = lists;
	return true;
}

u32 s_convertSetup(StageConv &c)
{
	u32 intro, props, paths, ailists;
	if (!c.r32(12, &intro) || !c.r32(16, &props) || !c.r32(20, &paths) || !c.r32(24, &ailists)) {
		c.why = "file shorter than its header";
		return 0;
	}
	u32 pos = SETUP_HEADER_BYTES_NATIVE;
	u32 introAt, listsAt = 0, pathsAt = 0;
	if (!s_convertProps(c, props, &pos)) {
		return 0;
	}
	introAt = pos;
	if (!s_convertIntro(c, intro, &pos) || !s_convertLists(c, ailists, &pos, &listsAt) ||
			!s_convertPaths(c, paths, &pos, &pathsAt)) {
		return 0;
	}
	if (!c.w64(8 * 3, introAt) || !c.w64(8 * 4, SETUP_HEADER_BYTES_NATIVE) || !c.w64(8 * 5, pathsAt) ||
			!c.w64(8 * 6, listsAt)) {
		return 0;
	}
	return pos;
}

} // namespace

extern "C" {

u32 setupConsoleCommandWords(u32 type)
{
	return kConsoleWords[type > 60 ? 60 : type];
}

s32 setupLayoutLengths(u32 type, u32 *consoleBytes, u32 *nativeBytes)
{
	const char *fields = type <= 0xFF ? s_layout((u8)type) : nullptr;
	if (!fields) {
		return 0;
	}
	u32 s = 0, d = 0;
	s_walkLayout(nullptr, fields, &s, &d, 0);
	*consoleBytes = s;
	*nativeBytes = d;
	return 1;
}

u8 *preprocessSetupFile(u8 *data, u32 size, u32 *outSize)
{
	return qvstage::convertStageFile("preprocessSetupFile", "setup", LOADTYPE_SETUP, data, size, outSize,
			s_convertSetup);
}

} // extern "C"
