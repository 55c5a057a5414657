/*
 * Instrument bank images: checking and making ready, and the cents-to-ratio
 * conversion every pitch goes through.
 *
 * An image comes from outside (the asset conversion, or a mod), so before a
 * single reference becomes an address the whole image is walked once and
 * every record is checked: its reference lies inside the image, aligned for
 * the record, with the record's counts and arrays inside too; it is not yet
 * marked ready; it overlaps no other record (making ready rewrites
 * references in place, so overlapping records could rewrite each other's
 * counts or bounds); a wave table's data lies inside the sample data; a
 * codebook fits the decoder's 256-byte table; an active loop runs forward
 * and ends inside its wave. Records shared by several owners are checked
 * once. Any fault refuses the whole image, untouched.
 *
 * Making ready then follows the records as the format says, once per record
 * (the record's flags remember it).
 */
#include <string.h>

#include <vector>

#include "lib/naudio/n_libaudio.h"
#include "system.h"

static_assert(sizeof(ALEnvelope) == 16, "envelope record");
static_assert(sizeof(ALKeyMap) == 6, "key map record");
static_assert(sizeof(ALADPCMloop) == 44, "ADPCM loop record");
static_assert(sizeof(ALADPCMBook) == 264, "codebook record");
static_assert(sizeof(ALRawLoop) == 12, "raw loop record");
static_assert(sizeof(ALWaveTable) == 32, "wave table record");
static_assert(sizeof(ALSound) == 32, "sound record");
static_assert(offsetof(ALInstrument, soundArray) == 16, "instrument record");
static_assert(offsetof(ALBank, instArray) == 16, "bank record");
static_assert(offsetof(ALBankFile, bankArray) == 8, "bank file header");

// [SECTION] Checking

namespace {

enum RecordKind : u8 {
	KIND_NONE,
	KIND_HEADER,
	KIND_BANK,
	KIND_INSTRUMENT,
	KIND_SOUND,
	KIND_ENVELOPE,
	KIND_KEYMAP,
	KIND_WAVE,
	KIND_BOOK,
	KIND_ADPCMLOOP,
	KIND_RAWLOOP,
};

const char *const s_kindNames[] = {"", "header", "bank", "instrument", "sound", "envelope", "key map",
	"wave table", "codebook", "ADPCM loop", "raw loop"};

struct BankCheck {
	const u8 *img;
	u64 size;
	u64 tableSize;
	std::vector<u8> owner; // record kind covering each byte
	std::vector<u8> start; // record kind starting at each byte
	const char *fault = nullptr;
	u64 faultAt = 0;
	RecordKind faultKind = KIND_NONE;

	bool fail(const char *why, u64 at, RecordKind kind)
	{
		if (!fault) {
			fault = why;
			faultAt = at;
			faultKind = kind;
		}
		return false;
	}

	u64 ref(u64 at) const
	{
		u64 v;
		memcpy(&v, img + at, sizeof(v));
		return v;
	}

	template <typename T> T field(u64 at) const
	{
		T v;
		memcpy(&v, img + at, sizeof(v));
		return v;
	}

	// Claims [off, off + len) for one record. *seen is set when this record
	// was claimed before (a shared record).
	bool claim(u64 off, u64 len, u64 align, RecordKind kind, bool *seen)
	{
		*seen = false;
		if (off == 0 && kind != KIND_HEADER) {
			return fail("missing reference", off, kind);
		}
		if (off >= size || len > size - off) {
			return fail("reference outside the image", off, kind);
		}
		if (off % align) {
			return fail("misaligned reference", off, kind);
		}
		if (start[off] == kind) {
			*seen = true;
			return true;
		}
		for (u64 i = off; i < off + len; i++) {
			if (owner[i] != KIND_NONE) {
				return fail("record overlaps another", off, kind);
			}
		}
		memset(&owner[off], kind, len);
		start[off] = kind;
		return true;
	}
};

bool s_checkBook(BankCheck &c, u64 off)
{
	bool seen;
	if (!c.claim(off, sizeof(ALADPCMBook), 4, KIND_BOOK, &seen) || seen) {
		return !c.fault;
	}
	s32 order = c.field<s32>(off + offsetof(ALADPCMBook, order));
	s32 npred = c.field<s32>(off + offsetof(ALADPCMBook, npredictors));
	// Compared as order x npred against the table's 16-byte rows: with both
	// near 2^31 the product times 16 would not fit in 64 bits.
	if (order < 0 || npred < 0 || (u64)order * (u64)npred > sizeof(((ALADPCMBook *)0)->book) / 16) {
		return c.fail("codebook larger than the decoder's table", off, KIND_BOOK);
	}
	return true;
}

// Loop bounds are in samples; an inactive loop (count 0) is never used.
bool s_checkLoop(BankCheck &c, u64 off, RecordKind kind, u64 waveSamples)
{
	bool seen;
	u64 len = kind == KIND_ADPCMLOOP ? sizeof(ALADPCMloop) : sizeof(ALRawLoop);
	if (!c.claim(off, len, 4, kind, &seen) || seen) {
		return !c.fault;
	}
	u32 start = c.field<u32>(off + offsetof(ALRawLoop, start));
	u32 end = c.field<u32>(off + offsetof(ALRawLoop, end));
	u32 count = c.field<u32>(off + offsetof(ALRawLoop, count));
	if (count != 0 && (start >= end || end > waveSamples)) {
		return c.fail("loop empty, inverted or past the end of its wave", off, kind);
	}
	return true;
}

bool s_checkWave(BankCheck &c, u64 off)
{
	bool seen;
	if (!c.claim(off, sizeof(ALWaveTable), 8, KIND_WAVE, &seen) || seen) {
		return !c.fault;
	}
	if (c.field<u8>(off + offsetof(ALWaveTable, flags))) {
		return c.fail("record marked ready in an image not yet ready", off, KIND_WAVE);
	}
	u64 base = c.ref(off + offsetof(ALWaveTable, base));
	s32 len = c.field<s32>(off + offsetof(ALWaveTable, len));
	if (len < 0 || base > c.tableSize || (u64)len > c.tableSize - base) {
		return c.fail("wave data outside the sample data", off, KIND_WAVE);
	}
	u64 loop = c.ref(off + offsetof(ALWaveTable, waveInfo.adpcmWave.loop));
	switch (c.field<u8>(off + offsetof(ALWaveTable, type))) {
	case AL_ADPCM_WAVE:
		if (!s_checkBook(c, c.ref(off + offsetof(ALWaveTable, waveInfo.adpcmWave.book)))) {
			return false;
		}
		return loop == 0 || s_checkLoop(c, loop, KIND_ADPCMLOOP, (u64)(len / 9) * 16);
	case AL_RAW16_WAVE:
		return loop == 0 || s_checkLoop(c, loop, KIND_RAWLOOP, (u64)len / 2);
	default:
		return c.fail("unknown wave type", off, KIND_WAVE);
	}
}

bool s_checkSound(BankCheck &c, u64 off)
{
	bool seen;
	if (!c.claim(off, sizeof(ALSound), 8, KIND_SOUND, &seen) || seen) {
		return !c.fault;
	}
	if (c.field<u8>(off + offsetof(ALSound, flags))) {
		return c.fail("record marked ready in an image not yet ready", off, KIND_SOUND);
	}
	if (!c.claim(c.ref(off + offsetof(ALSound, envelope)), sizeof(ALEnvelope), 4, KIND_ENVELOPE, &seen)) {
		return false;
	}
	if (!c.claim(c.ref(off + offsetof(ALSound, keyMap)), sizeof(ALKeyMap), 1, KIND_KEYMAP, &seen)) {
		return false;
	}
	return s_checkWave(c, c.ref(off + offsetof(ALSound, wavetable)));
}

bool s_checkInstrument(BankCheck &c, u64 off)
{
	bool seen;
	if (off == 0 || off >= c.size || c.size - off < 16) {
		return c.fail("reference outside the image", off, KIND_INSTRUMENT);
	}
	s16 count = c.field<s16>(off + offsetof(ALInstrument, soundCount));
	if (count < 0) {
		return c.fail("negative count", off, KIND_INSTRUMENT);
	}
	if (!c.claim(off, 16 + 8 * (u64)count, 8, KIND_INSTRUMENT, &seen) || seen) {
		return !c.fault;
	}
	if (c.field<u8>(off + offsetof(ALInstrument, flags))) {
		return c.fail("record marked ready in an image not yet ready", off, KIND_INSTRUMENT);
	}
	for (s32 i = 0; i < count; i++) {
		if (!s_checkSound(c, c.ref(off + 16 + 8 * (u64)i))) {
			return false;
		}
	}
	return true;
}

bool s_checkBank(BankCheck &c, u64 off)
{
	bool seen;
	if (off >= c.size || c.size - off < 16) {
		return c.fail("reference outside the image", off, KIND_BANK);
	}
	s16 count = c.field<s16>(off + offsetof(ALBank, instCount));
	if (count < 0) {
		return c.fail("negative count", off, KIND_BANK);
	}
	if (!c.claim(off, 16 + 8 * (u64)count, 8, KIND_BANK, &seen) || seen) {
		return !c.fault;
	}
	if (c.field<u8>(off + offsetof(ALBank, flags))) {
		return c.fail("record marked ready in an image not yet ready", off, KIND_BANK);
	}
	u64 perc = c.ref(off + offsetof(ALBank, percussion));
	if (perc && !s_checkInstrument(c, perc)) {
		return false;
	}
	for (s32 i = 0; i < count; i++) {
		u64 inst = c.ref(off + 16 + 8 * (u64)i);
		if (inst && !s_checkInstrument(c, inst)) {
			return false;
		}
	}
	return true;
}

// [SECTION] Making ready

template <typename T> T *s_addr(u8 *img, void *field)
{
	u64 off;
	memcpy(&off, field, sizeof(off));
	return off ? (T *)(img + off) : nullptr;
}

void s_readyWave(ALWaveTable *w, u8 *img, u8 *table)
{
	if (w->flags) {
		return;
	}
	w->flags = 1;
	u64 base;
	memcpy(&base, &w->base, sizeof(base));
	w->base = table + base;
	if (w->type == AL_ADPCM_WAVE) {
		w->waveInfo.adpcmWave.book = s_addr<ALADPCMBook>(img, &w->waveInfo.adpcmWave.book);
		w->waveInfo.adpcmWave.loop = s_addr<ALADPCMloop>(img, &w->waveInfo.adpcmWave.loop);
	} else {
		w->waveInfo.rawWave.loop = s_addr<ALRawLoop>(img, &w->waveInfo.rawWave.loop);
	}
}

void s_readySound(ALSound *s, u8 *img, u8 *table)
{
	if (s->flags) {
		return;
	}
	s->flags = 1;
	s->envelope = s_addr<ALEnvelope>(img, &s->envelope);
	s->keyMap = s_addr<ALKeyMap>(img, &s->keyMap);
	s->wavetable = s_addr<ALWaveTable>(img, &s->wavetable);
	s_readyWave(s->wavetable, img, table);
}

void s_readyInstrument(ALInstrument *inst, u8 *img, u8 *table)
{
	if (inst->flags) {
		return;
	}
	inst->flags = 1;
	for (s32 i = 0; i < inst->soundCount; i++) {
		inst->soundArray[i] = s_addr<ALSound>(img, &inst->soundArray[i]);
		s_readySound(inst->soundArray[i], img, table);
	}
}

void s_readyBank(ALBank *bank, u8 *img, u8 *table)
{
	if (bank->flags) {
		return;
	}
	bank->flags = 1;
	bank->percussion = s_addr<ALInstrument>(img, &bank->percussion);
	if (bank->percussion) {
		s_readyInstrument(bank->percussion, img, table);
	}
	for (s32 i = 0; i < bank->instCount; i++) {
		bank->instArray[i] = s_addr<ALInstrument>(img, &bank->instArray[i]);
		if (bank->instArray[i]) {
			s_readyInstrument(bank->instArray[i], img, table);
		}
	}
}

} // namespace

s32 alBnkfNew(ALBankFile *file, u32 fileSize, u8 *table, u32 tableSize)
{
	u8 *img = (u8 *)file;
	if (!file || fileSize < offsetof(ALBankFile, bankArray)) {
		sysLogPrintf(LOG_WARNING, "AUDIO: bank image refused: %u bytes are too few", fileSize);
		return 0;
	}
	if (file->revision != AL_BANK_VERSION) {
		sysLogPrintf(LOG_WARNING, "AUDIO: bank image refused: revision 0x%04x, expected 0x%04x",
			(u16)file->revision, AL_BANK_VERSION);
		return 0;
	}
	if ((uintptr_t)img & 7) {
		sysLogPrintf(LOG_WARNING, "AUDIO: bank image refused: not 8-byte aligned in memory");
		return 0;
	}

	BankCheck c;
	c.img = img;
	c.size = fileSize;
	c.tableSize = table ? tableSize : 0;
	c.owner.assign(fileSize, KIND_NONE);
	c.start.assign(fileSize, KIND_NONE);

	bool seen;
	s32 count = file->bankCount;
	bool ok = count >= 0;
	if (!ok) {
		c.fail("negative count", 0, KIND_HEADER);
	} else if (c.claim(0, offsetof(ALBankFile, bankArray) + 8 * (u64)count, 8, KIND_HEADER, &seen)) {
		for (s32 i = 0; ok && i < count; i++) {
			u64 bank = c.ref(offsetof(ALBankFile, bankArray) + 8 * (u64)i);
			ok = bank == 0 || s_checkBank(c, bank);
		}
	}
	if (c.fault) {
		sysLogPrintf(LOG_WARNING, "AUDIO: bank image refused: %s (%s at offset %llu)", c.fault,
			s_kindNames[c.faultKind], (unsigned long long)c.faultAt);
		return 0;
	}

	for (s32 i = 0; i < count; i++) {
		file->bankArray[i] = s_addr<ALBank>(img, &file->bankArray[i]);
		if (file->bankArray[i]) {
			s_readyBank(file->bankArray[i], img, table);
		}
	}
	return 1;
}

// [SECTION] Cents

f32 alCents2Ratio(s32 cents)
{
	f32 x;
	f32 ratio = 1.0f;
	u32 n;
	if (cents >= 0) {
		x = 1.0005778f;
		n = (u32)cents;
	} else {
		x = 0.99942255f;
		n = 0u - (u32)cents;
	}
	while (n) {
		if (n & 1) {
			ratio *= x;
		}
		x *= x;
		n >>= 1;
	}
	return ratio;
}
