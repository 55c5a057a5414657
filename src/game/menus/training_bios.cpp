/*
 * The training facility's bios: character bios (shown with the body's
 * preview), miscellaneous bios (text only) and hangar bios of locations and
 * vehicles. Each unlocks once a solo stage is complete (a best time at any
 * difficulty); the slot queries turn a position in the list of unlocked
 * bios into a bio.
 *
 * The character list follows the asset catalog: every enabled body entry,
 * then every enabled head entry, in catalog order, with the entry's runtime
 * index as the body number. So the list order is the catalog's, and a
 * number that is both a body and a head is listed twice. The combined list
 * of the bio terminal shows the unlocked character bios first, then the
 * unlocked misc bios.
 */
#include "game/training_menus.h"

#include "assetcatalog.h"
#include "game/gamefile.h"
#include "game/lang.h"

u8 g_ChrBioSlot;
u8 g_HangarBioSlot;

namespace {

constexpr u32 k_MiscText0 = 22528;
constexpr u32 L_MISC(u32 n)
{
	return k_MiscText0 + n;
}

/* Catalog entries above this number are never bios. */
constexpr s32 k_MaxBioBodynum = 150;
/* Unlocked from the start. */
constexpr s8 k_Always = -1;
/* Body 91's bio changes once this stage is complete. */
constexpr s32 k_Body91SecondBioStage = 11;

constexpr chrbio s_chrbio(u32 k)
{
	return {L_MISC(219) + 4 * k, L_MISC(219) + 4 * k + 1, L_MISC(219) + 4 * k + 2, L_MISC(219) + 4 * k + 3};
}

chrbio s_ChrBios[CI_NUM_CHRBIOS] = {s_chrbio(0), s_chrbio(1), s_chrbio(2), s_chrbio(3), s_chrbio(4), s_chrbio(5),
	s_chrbio(6), s_chrbio(7), s_chrbio(8), s_chrbio(9)};

miscbio s_MiscBios[CI_NUM_MISCBIOS] = {
	{L_MISC(259), L_MISC(260)},
	{L_MISC(261), L_MISC(262)},
	{L_MISC(263), L_MISC(264)},
	{L_MISC(265), L_MISC(266)},
};

constexpr hangarbio s_hangarbio(u32 i)
{
	return {L_MISC(290) + i, L_MISC(313) + i};
}

hangarbio s_HangarBios[CI_NUM_HANGARBIOS] = {s_hangarbio(0), s_hangarbio(1), s_hangarbio(2), s_hangarbio(3),
	s_hangarbio(4), s_hangarbio(5), s_hangarbio(6), s_hangarbio(7), s_hangarbio(8), s_hangarbio(9), s_hangarbio(10),
	s_hangarbio(11), s_hangarbio(12), s_hangarbio(13), s_hangarbio(14), s_hangarbio(15), s_hangarbio(16),
	s_hangarbio(17), s_hangarbio(18), s_hangarbio(19), s_hangarbio(20), s_hangarbio(21), s_hangarbio(22)};

struct chrbiorow {
	u32 bodynum;
	u8 record;
	s8 stage;
};

const chrbiorow s_ChrBioRows[] = {
	{86, 0, k_Always},
	{145, 1, 6},
	{90, 2, k_Always},
	{102, 3, 0},
	{93, 4, 5},
	{107, 5, 1},
	{103, 6, 7},
	{91, 7, 2},
	{121, 9, 10},
};

const s8 s_MiscBioStages[CI_NUM_MISCBIOS] = {7, 15, 17, 17};

const s8 s_HangarBioStages[CI_NUM_HANGARBIOS] = {
	k_Always, 0, 1, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, // locations
	3, k_Always, 6, 1, 2, 5, 6, 11, 14,                    // vehicles
};

const s32 s_VehicleFilenums[CI_NUM_HANGARBIOS - CI_LAST_LOCATION_BIO - 1] = {
	200, 215, 213, 212, 151, 566, 1201, 830, 575};

const chrbiorow *s_chrBioRow(u32 bodynum)
{
	for (const chrbiorow &row : s_ChrBioRows) {
		if (row.bodynum == bodynum) {
			return &row;
		}
	}
	return nullptr;
}

bool s_unlockedBy(s8 stage)
{
	return stage == k_Always || ciIsStageComplete(stage);
}

/* Walks the catalog's bodies, then heads, counting unlocked bios; stops at
 * the wanted slot (or never, with a negative one). */
struct chrbiowalk {
	s32 count;
	s32 wanted;
	s32 found;
};

void s_chrBioCb(const asset_entry *entry, void *userdata)
{
	chrbiowalk *walk = (chrbiowalk *)userdata;
	if (walk->found >= 0) {
		return;
	}
	s32 bodynum = entry->runtime_index;
	if (bodynum < 0 || bodynum > k_MaxBioBodynum || !ciIsChrBioUnlocked((u32)bodynum)) {
		return;
	}
	if (walk->count == walk->wanted) {
		walk->found = bodynum;
	}
	walk->count++;
}

chrbiowalk s_walkChrBios(s32 wanted)
{
	chrbiowalk walk = {0, wanted, -1};
	assetCatalogIterateByType(ASSET_BODY, s_chrBioCb, &walk);
	if (walk.found < 0) {
		assetCatalogIterateByType(ASSET_HEAD, s_chrBioCb, &walk);
	}
	return walk;
}

char *s_text(u32 textid)
{
	return langGet((s32)textid);
}

} // namespace

extern "C" {

// [SECTION] tour

/* ciIsStageComplete, the rule every unlock here asks, lives with the range's ratings. */

s32 ciIsTourDone(void)
{
	return gamefileHasFlag(GAMEFILEFLAG_TOURDONE) ? 1 : 0;
}

// [SECTION] character bios

s32 ciIsChrBioUnlocked(u32 bodynum)
{
	const chrbiorow *row = s_chrBioRow(bodynum);
	return row && s_unlockedBy(row->stage) ? 1 : 0;
}

struct chrbio *ciGetChrBioByBodynum(u32 bodynum)
{
	const chrbiorow *row = s_chrBioRow(bodynum);
	if (!row) {
		return nullptr;
	}
	u8 record = row->record;
	if (bodynum == 91 && ciIsStageComplete(k_Body91SecondBioStage)) {
		record = 8;
	}
	return &s_ChrBios[record];
}

s32 ciGetNumUnlockedChrBios(void)
{
	return s_walkChrBios(-1).count;
}

s32 ciGetChrBioBodynumBySlot(s32 slot)
{
	if (slot < 0) {
		return 0;
	}
	chrbiowalk walk = s_walkChrBios(slot);
	return walk.found < 0 ? 0 : walk.found;
}

char *ciGetChrBioDescription(void)
{
	chrbio *bio = ciGetChrBioByBodynum((u32)ciGetChrBioBodynumBySlot(g_ChrBioSlot));
	return bio ? s_text(bio->description) : nullptr;
}

// [SECTION] misc bios

struct miscbio *ciGetMiscBio(s32 index)
{
	return index >= 0 && index < CI_NUM_MISCBIOS ? &s_MiscBios[index] : nullptr;
}

s32 ciIsMiscBioUnlocked(s32 index)
{
	return index >= 0 && index < CI_NUM_MISCBIOS && s_unlockedBy(s_MiscBioStages[index]) ? 1 : 0;
}

s32 ciGetNumUnlockedMiscBios(void)
{
	s32 count = 0;
	for (s32 i = 0; i < CI_NUM_MISCBIOS; i++) {
		count += ciIsMiscBioUnlocked(i);
	}
	return count;
}

s32 ciGetMiscBioIndexBySlot(s32 slot)
{
	s32 seen = 0;
	for (s32 i = 0; i < CI_NUM_MISCBIOS; i++) {
		if (ciIsMiscBioUnlocked(i)) {
			if (seen == slot) {
				return i;
			}
			seen++;
		}
	}
	return 0;
}

char *ciGetMiscBioDescription(void)
{
	s32 slot = (s32)g_ChrBioSlot - ciGetNumUnlockedChrBios();
	if (slot < 0) {
		return nullptr;
	}
	miscbio *bio = ciGetMiscBio(ciGetMiscBioIndexBySlot(slot));
	return bio ? s_text(bio->description) : nullptr;
}

// [SECTION] hangar bios

struct hangarbio *ciGetHangarBio(s32 index)
{
	return index >= 0 && index < CI_NUM_HANGARBIOS ? &s_HangarBios[index] : nullptr;
}

s32 ciIsHangarBioUnlocked(u32 bioindex)
{
	return bioindex < CI_NUM_HANGARBIOS && s_unlockedBy(s_HangarBioStages[bioindex]) ? 1 : 0;
}

s32 ciIsHangarBioAVehicle(s32 index)
{
	return index > CI_LAST_LOCATION_BIO ? 1 : 0;
}

s32 ciGetNumUnlockedLocationBios(void)
{
	s32 count = 0;
	for (u32 i = 0; i <= CI_LAST_LOCATION_BIO; i++) {
		count += ciIsHangarBioUnlocked(i);
	}
	return count;
}

s32 ciGetNumUnlockedHangarBios(void)
{
	s32 count = 0;
	for (u32 i = 0; i < CI_NUM_HANGARBIOS; i++) {
		count += ciIsHangarBioUnlocked(i);
	}
	return count;
}

s32 ciGetHangarBioIndexBySlot(s32 slot)
{
	s32 seen = 0;
	for (u32 i = 0; i < CI_NUM_HANGARBIOS; i++) {
		if (ciIsHangarBioUnlocked(i)) {
			if (seen == slot) {
				return (s32)i;
			}
			seen++;
		}
	}
	return 0;
}

char *ciGetHangarBioDescription(void)
{
	hangarbio *bio = ciGetHangarBio(ciGetHangarBioIndexBySlot(g_HangarBioSlot));
	return bio ? s_text(bio->description) : nullptr;
}

s32 ciGetHangarBioVehicleFilenum(s32 index)
{
	if (index <= CI_LAST_LOCATION_BIO || index >= CI_NUM_HANGARBIOS) {
		return 0;
	}
	return s_VehicleFilenums[index - CI_LAST_LOCATION_BIO - 1];
}

} // extern "C"
