/*
 * The weapon exporter's streaming JSON writer and the weapon manifest
 * ("_meta/manifest.json"): the whole weapon definition dumped field by
 * field, with the dependency records of every embedded archive.
 *
 * The writer keeps only an indent level: each value line ends in ",\n",
 * or "\n" when the caller says it is the last of its object or array, so
 * the caller knows the shape of what it writes. Numbers use the C locale
 * forms "%lld", "%llu" and "%.7g".
 *
 * Index:
 *   [SECTION] writer
 *   [SECTION] dependency records
 *   [SECTION] weapon records
 *   [SECTION] the manifest
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "fs.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "romextract_qvweapon_internal.h"

namespace qvweapon {

// [SECTION] writer

namespace {

// JSON allows no comma after the last member, and streamed output can't be taken back, so a caller
// has to know that a value is the last one before it writes it. A field written conditionally at
// the end of an object must therefore settle its flag first.
void s_end(jw_t *w, s32 last)
{
	fputs(last ? "\n" : ",\n", w->fp);
}

// Leaves the line open right after the colon and space. The caller goes on with a value and s_end,
// or with an opening bracket and its newline.
void s_key(jw_t *w, const char *key)
{
	jw_indent(w);
	fputc('"', w->fp);
	jw_write_str_escaped(w, key);
	fputs("\": ", w->fp);
}

} // namespace

// Works on a buffer instead of a stream but applies the same escapes as jw_write_str_escaped, so a
// change to one has to be made in the other. Text that doesn't fit is cut without any signal to
// the caller, and null gives an empty text.
void jw_escape_into(const char *s, char *out, size_t outSize)
{
	size_t n = 0;
	for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p && n + 7 < outSize; p++) {
		const unsigned char c = *p;
		const char *esc = c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
		if (esc) {
			n += (size_t)snprintf(out + n, outSize - n, "%s", esc);
		} else if (c < 0x20) {
			n += (size_t)snprintf(out + n, outSize - n, "\\u%04x", c);
		} else {
			out[n++] = (char)c;
		}
	}
	// A size of 0 leaves out untouched. Sizes 1 to 7 never enter the loop and give an empty text.
	if (outSize) {
		out[n < outSize ? n : outSize - 1] = '\0';
	}
}

// Writes the escaped characters without the surrounding quotes, which the caller adds. Null writes
// nothing, so a caller that wants a JSON null has to test for it first, as jw_field_str does.
void jw_write_str_escaped(jw_t *w, const char *s)
{
	// The bytes are read as unsigned because a signed char of 0x80 or above would be negative,
	// pass the c < 0x20 test and be written as an escape. This way UTF-8 sequences go through
	// unchanged.
	for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
		const unsigned char c = *p;
		switch (c) {
		case '"': fputs("\\\"", w->fp); break;
		case '\\': fputs("\\\\", w->fp); break;
		case '\n': fputs("\\n", w->fp); break;
		case '\r': fputs("\\r", w->fp); break;
		case '\t': fputs("\\t", w->fp); break;
		default:
			if (c < 0x20) {
				fprintf(w->fp, "\\u%04x", c);
			} else {
				fputc(c, w->fp);
			}
		}
	}
}

// The depth comes from the open and close calls alone, so each open needs its matching close or
// all later lines shift.
void jw_indent(jw_t *w)
{
	for (s32 i = 0; i < w->indent; i++) {
		fputs("  ", w->fp);
	}
}

// The root brace stands at column 0 and its members at level 1. Setting indent here rather than
// adding to it lets a jw_t with unset indent and error start a document; fp must already be open.
void jw_begin_document(jw_t *w)
{
	w->indent = 1;
	w->error = 0;
	fputs("{\n", w->fp);
}

// Adds no comma and corrects none, so the member written just before must have been given last =
// 1.
void jw_end_document(jw_t *w)
{
	fputs("}\n", w->fp);
	w->indent = 0;
}

// A null key is for an object that is an array element, where JSON has no name before the brace.
// The level rises after the brace line, so the brace lines up with its siblings and the members
// sit one step deeper.
void jw_open_object(jw_t *w, const char *key)
{
	if (key) {
		s_key(w, key);
	} else {
		jw_indent(w);
	}
	fputs("{\n", w->fp);
	w->indent++;
}

void jw_open_array(jw_t *w, const char *key)
{
	if (key) {
		s_key(w, key);
	} else {
		jw_indent(w);
	}
	fputs("[\n", w->fp);
	w->indent++;
}

// The level drops before the indent is written, which puts the brace under the line that opened
// it. Here last describes the object's own place in its parent, not its members.
void jw_close_object(jw_t *w, s32 last)
{
	w->indent--;
	jw_indent(w);
	fputc('}', w->fp);
	s_end(w, last);
}

void jw_close_array(jw_t *w, s32 last)
{
	w->indent--;
	jw_indent(w);
	fputc(']', w->fp);
	s_end(w, last);
}

// A null value becomes a bare null and an empty string becomes "", so a reader can tell the two
// apart.
void jw_field_str(jw_t *w, const char *key, const char *value, s32 last)
{
	s_key(w, key);
	if (!value) {
		fputs("null", w->fp);
	} else {
		fputc('"', w->fp);
		jw_write_str_escaped(w, value);
		fputc('"', w->fp);
	}
	s_end(w, last);
}

void jw_field_null(jw_t *w, const char *key, s32 last)
{
	s_key(w, key);
	fputs("null", w->fp);
	s_end(w, last);
}

void jw_field_int(jw_t *w, const char *key, s64 value, s32 last)
{
	s_key(w, key);
	fprintf(w->fp, "%lld", (long long)value);
	s_end(w, last);
}

void jw_field_uint(jw_t *w, const char *key, u64 value, s32 last)
{
	s_key(w, key);
	fprintf(w->fp, "%llu", (unsigned long long)value);
	s_end(w, last);
}

// Seven significant digits hide the noise of widening to double: 0.1f is about 0.10000000149 as a
// double and prints as 0.1.
void jw_field_f32(jw_t *w, const char *key, f32 value, s32 last)
{
	s_key(w, key);
	fprintf(w->fp, "%.7g", (double)value);
	s_end(w, last);
}

void jw_field_bool(jw_t *w, const char *key, s32 value, s32 last)
{
	s_key(w, key);
	fputs(value ? "true" : "false", w->fp);
	s_end(w, last);
}

void jw_value_null(jw_t *w, s32 last)
{
	jw_indent(w);
	fputs("null", w->fp);
	s_end(w, last);
}

// The same key can hold a string or a number, depending on whether the lookup knows the value, so
// a reader has to accept both forms. The same goes for the text and sound variants below.
void jw_field_file_or_int(jw_t *w, const char *key, s32 value, s32 last)
{
	const char *name = loaderEnumNameForFileEnum(value);
	if (name) {
		jw_field_str(w, key, name, last);
	} else {
		jw_field_int(w, key, value, last);
	}
}

void jw_field_lang_or_int(jw_t *w, const char *key, s32 value, s32 last)
{
	const char *name = loaderEnumNameForLangEnum(value);
	if (name) {
		jw_field_str(w, key, name, last);
	} else {
		jw_field_int(w, key, value, last);
	}
}

// Zero and negative numbers skip the lookup and are all written as 0, so -1 comes out as 0. A
// positive number without a name is kept as it is.
void jw_field_sfx_or_int(jw_t *w, const char *key, s32 value, s32 last)
{
	const char *name = value > 0 ? loaderEnumNameForSfxEnum(value) : nullptr;
	if (name) {
		jw_field_str(w, key, name, last);
	} else {
		jw_field_int(w, key, value > 0 ? value : 0, last);
	}
}

void jw_field_anim_ref(jw_t *w, const char *key, const guncmd *cmds, s32 last)
{
	const char *name = s_animNameForCmds(cmds);
	if (!name) {
		jw_field_null(w, key, last);
		return;
	}
	char ref[160];
	// The precision caps the name at 127 characters, which with the five of "base:" and the
	// terminator needs 133 of the 160 bytes.
	snprintf(ref, sizeof(ref), "base:%.127s", name);
	jw_field_str(w, key, ref, last);
}

// [SECTION] dependency records

namespace {

/* One record; none when id or archive is empty. Records are joined by ",\n". */
void s_emitWeaponManifestDependencyRecord(jw_t *w, const char *role, const char *type, const char *id,
		const char *archive, const char *sha256, s32 *count)
{
	// The id and archive are tested before the comma is written, so a skipped record leaves no
	// trace in the array and doesn't count.
	if (!id || !id[0] || !archive || !archive[0]) {
		return;
	}
	// The separator goes in front of each record but the first, because any later record may be
	// skipped and no call can know that it is the last one.
	if (*count > 0) {
		fputs(",\n", w->fp);
	}
	jw_indent(w);
	fputs("{\n", w->fp);
	w->indent++;
	jw_field_str(w, "role", role, 0);
	jw_field_str(w, "type", type, 0);
	jw_field_str(w, "id", id, 0);
	jw_field_str(w, "archive", archive, 0);
	jw_field_bool(w, "required", 1, 0);
	jw_field_str(w, "version", "", 0);
	// A missing digest doesn't drop the record: the key stays, with an empty string as its value.
	jw_field_str(w, "sha256", sha256 ? sha256 : "", 0);
	jw_open_object(w, "fallback");
	jw_field_str(w, "id", "", 0);
	jw_field_str(w, "reason", "", 1);
	jw_close_object(w, 1);
	// Closed by hand because jw_close_object would end the line, while here the next record or the
	// end of the list decides between a comma and a plain newline.
	w->indent--;
	jw_indent(w);
	fputc('}', w->fp);
	(*count)++;
}

void s_emitWeaponManifestNestedPayloadDependency(jw_t *w, const qvweapon_payload_plan_t *plan, const char *catalog_id,
		asset_type_e type, const char *local_slug, s32 *count)
{
	char id[64];
	// An empty slug stands for a function without such a payload. It writes no record, and neither
	// does a slug from which no nested id can be derived.
	if (!local_slug || !local_slug[0] ||
			weaponGraphArchiveDerivedNestedId(catalog_id, type, local_slug, id, sizeof(id)) != 0) {
		return;
	}
	const bool entity = type == ASSET_ENTITY;
	char archive[160];
	snprintf(archive, sizeof(archive), "%s/%s%s", entity ? "dependencies/assets/entities" : "dependencies/assets/projectiles",
			local_slug, entity ? ".qventity" : ".qvprojectile");
	char sha[65] = "";
	// The payload is found by its derived id, which must match the one stored in the plan. Without
	// a plan or a match, or when hashing fails, sha stays empty and the record is still written.
	// The temporary archive must exist at this point, so the plan can be cleaned up only after the
	// manifest is written.
	for (s32 i = 0; plan && i < plan->count; i++) {
		if (strcmp(plan->payloads[i].catalog_id, id) == 0) {
			// The member is the temporary archive's bytes: its digest is the file's.
			u8 digest[32];
			if (modArchiveSha256(plan->payloads[i].temp_fullpath, digest) == 0) {
				for (s32 b = 0; b < 32; b++) {
					// Each call writes two digits and a terminator that the next call overwrites.
					// The last one, at b = 31, fills positions 62 and 63 and ends the text at 64,
					// the final byte of sha.
					snprintf(sha + b * 2, 3, "%02x", digest[b]);
				}
			}
			break;
		}
	}
	s_emitWeaponManifestDependencyRecord(w, entity ? "entity" : "projectile", entity ? "entity" : "projectile", id,
			archive, sha, count);
}

void s_emitWeaponManifestFunctionDependencies(jw_t *w, const qvweapon_payload_plan_t *plan, const char *catalog_id,
		s32 mode, const weaponfunc *f, s32 *count)
{
	if (!f) {
		return;
	}
	char slug[64];
	// A throw can name both an entity and a projectile, and the entity record comes first. Type
	// 513 skips this block and can name a projectile only.
	if (f->type == 2) {
		const char *archetype = nullptr;
		const char *entity = s_entitySlugForThrow(catalog_id, mode, (const weaponfunc_throw *)f, &archetype);
		if (entity) {
			s_emitWeaponManifestNestedPayloadDependency(w, plan, catalog_id, ASSET_ENTITY, entity, count);
		}
	}
	if (f->type == 2 || f->type == 513) {
		s_projectileSlugForFunction(catalog_id, mode, f, slug, sizeof(slug));
		s_emitWeaponManifestNestedPayloadDependency(w, plan, catalog_id, ASSET_PROJECTILE, slug, count);
	}
}

void s_emitWeaponManifestDependencies(jw_t *w, const qvweapon_manifest_inputs_t *in)
{
	jw_open_array(w, "dependencies");
	// Counts the records written so far across all the groups below, so the comma rule holds from
	// one group to the next even when a group is empty.
	s32 count = 0;
	char rel[320], id[128], sha[65];
	const u16 models[2] = { in->wpn->hi_model, in->wpn->lo_model };
	const char *hints[2] = { "hi", "lo" };
	const char *entries[2] = { QVWEAPON_HELD_HI_ENTRY, QVWEAPON_HELD_LO_ENTRY };
	for (s32 i = 0; i < 2; i++) {
		// File number 0 means the weapon has no such model. The hi and lo slots are independent,
		// so a weapon may get both records, one or none.
		if (models[i] != 0 && s_meshRelForFilenum(models[i], hints[i], rel, sizeof(rel), id, sizeof(id))) {
			s_dataFileSha256(rel, sha);
			s_emitWeaponManifestDependencyRecord(w, "model", "model", id, entries[i], sha, &count);
		}
	}
	for (s32 mode = 0; mode < 2; mode++) {
		s_emitWeaponManifestFunctionDependencies(w, in->plan, in->catalog_id, mode, in->wpn->functions[mode], &count);
	}
	for (s32 i = 0; i < in->anim->count; i++) {
		const char *name = in->anim->names[i];
		char archive[256];
		snprintf(id, sizeof(id), "base:%s", name);
		snprintf(archive, sizeof(archive), QVWEAPON_ANIMS_DIR "/%s.qvanim", name);
		char fileName[160];
		// The file on disk is named by fsIdToFileName from the full id, while the entry inside the
		// archive uses the bare name. The two paths need not share a spelling, and the digest is
		// taken from the disk file.
		snprintf(rel, sizeof(rel), "animations/%s.qvanim",
				fsIdToFileName(id, fileName, sizeof(fileName)) ? fileName : "");
		s_dataFileSha256(rel, sha);
		s_emitWeaponManifestDependencyRecord(w, "animation", "animation", id, archive, sha, &count);
	}
	// A number that resolves to no archive is passed over. Two numbers that share one archive
	// still get a record each, since nothing here removes duplicates.
	for (s32 i = 0; i < in->audio->count; i++) {
		qvweapon_audio_dep_info_t info;
		if (s_audioDependencyInfoForSfx(in->audio->sfx[i], &info)) {
			s_dataFileSha256(info.src_rel, sha);
			s_emitWeaponManifestDependencyRecord(w, "audio", "audio", info.catalog_id, info.entry, sha, &count);
		}
	}
	// The last record left its line open, so the newline is added here. An empty list has no open
	// line and needs none.
	if (count > 0) {
		fputc('\n', w->fp);
	}
	jw_close_array(w, 0);
}

// [SECTION] weapon records

void s_emitNoise(jw_t *w, const noisesettings *n)
{
	// The key is written even without settings, as null. Both paths end in a comma, so the caller
	// must write another field afterwards.
	if (!n) {
		jw_field_null(w, "noisesettings", 0);
		return;
	}
	jw_open_object(w, "noisesettings");
	jw_field_f32(w, "minradius", n->minradius, 0);
	jw_field_f32(w, "maxradius", n->maxradius, 0);
	jw_field_f32(w, "incradius", n->incradius, 0);
	jw_field_f32(w, "decbasespeed", n->decbasespeed, 0);
	jw_field_f32(w, "decremspeed", n->decremspeed, 1);
	jw_close_object(w, 0);
}

void s_emitRecoil(jw_t *w, const recoilsettings *r)
{
	if (!r) {
		jw_field_null(w, "recoilsettings", 0);
		return;
	}
	jw_open_object(w, "recoilsettings");
	jw_field_f32(w, "xrange", r->xrange, 0);
	jw_field_f32(w, "yrange", r->yrange, 0);
	jw_field_f32(w, "zrange", r->zrange, 0);
	jw_field_f32(w, "unk0c", r->unk0c, 0);
	jw_field_uint(w, "unk10", r->unk10, 1);
	jw_close_object(w, 0);
}

/* The shoot fields; the last one closes the object unless more follow. */
void s_emitShootFields(jw_t *w, const weaponfunc_shoot *s, bool withUnk, s32 last)
{
	s_emitRecoil(w, s->recoilsettings);
	jw_field_int(w, "recoverytime60", s->recoverytime60, 0);
	jw_field_f32(w, "damage", s->damage, 0);
	jw_field_f32(w, "spread", s->spread, 0);
	// The projectile form passes false, so its object lacks these four keys altogether rather than
	// holding them as zero.
	if (withUnk) {
		jw_field_int(w, "unk24", s->unk24, 0);
		jw_field_int(w, "unk25", s->unk25, 0);
		jw_field_int(w, "unk26", s->unk26, 0);
		jw_field_int(w, "unk27", s->unk27, 0);
	}
	jw_field_f32(w, "recoildist", s->recoildist, 0);
	jw_field_f32(w, "recoilangle", s->recoilangle, 0);
	jw_field_f32(w, "slidemax", s->slidemax, 0);
	jw_field_f32(w, "impactforce", s->impactforce, 0);
	jw_field_int(w, "duration60", s->duration60, 0);
	jw_field_sfx_or_int(w, "shootsound", s->shootsound, 0);
	jw_field_int(w, "penetration", s->penetration, last);
}

// A missing function becomes a null element instead of being left out, so the array keeps two
// elements and the position still tells the mode.
void s_emitFunction(jw_t *w, const weaponfunc *f, s32 last)
{
	if (!f) {
		jw_value_null(w, last);
		return;
	}
	jw_open_object(w, nullptr);
	jw_field_uint(w, "type", (u32)f->type, 0);
	jw_field_lang_or_int(w, "name", f->name, 0);
	jw_field_uint(w, "unk06", f->unk06, 0);
	jw_field_int(w, "ammoindex", f->ammoindex, 0);
	s_emitNoise(w, f->noisesettings);
	jw_field_anim_ref(w, "fire_animation", f->fire_animation, 0);
	jw_field_uint(w, "flags", f->flags, 0);
	// The type number alone decides which struct the pointer is cast to, so it must match the
	// object really behind f. Every case has to end with exactly one field marked last, because
	// the flags line above has already written its comma.
	switch (f->type) {
	case 1:
		s_emitShootFields(w, (const weaponfunc_shoot *)f, true, 1);
		break;
	case 257: {
		const weaponfunc_shootauto *a = (const weaponfunc_shootauto *)f;
		// The shared fields are passed last = 0 here because the four fields below follow them;
		// type 1 passes 1 as it adds nothing.
		s_emitShootFields(w, &a->base, true, 0);
		jw_field_f32(w, "initialrpm", a->initialrpm, 0);
		jw_field_f32(w, "maxrpm", a->maxrpm, 0);
		jw_field_int(w, "turretaccel", a->turretaccel, 0);
		jw_field_int(w, "turretdecel", a->turretdecel, 1);
		break;
	}
	case 513: {
		const weaponfunc_shootprojectile *p = (const weaponfunc_shootprojectile *)f;
		s_emitShootFields(w, &p->base, false, 0);
		jw_field_int(w, "projectilemodelnum", p->projectilemodelnum, 0);
		jw_field_f32(w, "scale", p->scale, 0);
		jw_field_int(w, "speed", p->speed, 0);
		jw_field_int(w, "traveldist", p->traveldist, 0);
		jw_field_int(w, "timer60", p->timer60, 0);
		jw_field_f32(w, "reflectangle", p->reflectangle, 0);
		jw_field_int(w, "soundnum", p->soundnum, 1);
		break;
	}
	case 2: {
		const weaponfunc_throw *t = (const weaponfunc_throw *)f;
		jw_field_int(w, "projectilemodelnum", t->projectilemodelnum, 0);
		jw_field_int(w, "activatetime60", t->activatetime60, 0);
		jw_field_int(w, "recoverytime60", t->recoverytime60, 0);
		jw_field_f32(w, "damage", t->damage, 1);
		break;
	}
	case 3: {
		const weaponfunc_melee *m = (const weaponfunc_melee *)f;
		jw_field_f32(w, "damage", m->damage, 0);
		jw_field_f32(w, "range", m->range, 1);
		break;
	}
	case 4: {
		const weaponfunc_special *s = (const weaponfunc_special *)f;
		jw_field_int(w, "specialfunc", s->specialfunc, 0);
		jw_field_int(w, "recoverytime60", s->recoverytime60, 0);
		jw_field_int(w, "soundnum", s->soundnum, 1);
		break;
	}
	case 5:
		jw_field_uint(w, "device", ((const weaponfunc_device *)f)->device, 1);
		break;
	default:
		// Writes a filler field, since the comma after flags needs a member behind it even when
		// the type has no fields of its own.
		jw_field_int(w, "_no_subtype_fields", 0, 1);
		break;
	}
	jw_close_object(w, last);
}

void s_emitAmmo(jw_t *w, const inventory_ammo *a, s32 last)
{
	if (!a) {
		jw_value_null(w, last);
		return;
	}
	jw_open_object(w, nullptr);
	jw_field_uint(w, "type", a->type, 0);
	jw_field_uint(w, "casingeject", a->casingeject, 0);
	jw_field_int(w, "clipsize", a->clipsize, 0);
	jw_field_anim_ref(w, "reload_animation", a->reload_animation, 0);
	jw_field_uint(w, "flags", a->flags, 1);
	jw_close_object(w, last);
}

void s_emitAim(jw_t *w, const invaimsettings *a)
{
	if (!a) {
		jw_field_null(w, "aimsettings", 0);
		return;
	}
	jw_open_object(w, "aimsettings");
	jw_field_f32(w, "zoomfov", a->zoomfov, 0);
	jw_field_f32(w, "guntransup", a->guntransup, 0);
	jw_field_f32(w, "guntransdown", a->guntransdown, 0);
	jw_field_f32(w, "guntransside", a->guntransside, 0);
	jw_field_f32(w, "aimdamppal", a->aimdamppal, 0);
	jw_field_f32(w, "aimdamp", a->aimdamp, 0);
	jw_field_uint(w, "tracktype", a->tracktype, 0);
	jw_field_uint(w, "unk18_04", a->unk18_04, 0);
	jw_field_uint(w, "flags", a->flags, 1);
	jw_close_object(w, 0);
}

/*
 * Rows up to and including the end row (type 0); a list cut at its cap
 * ends without a comma too, so the document stays JSON.
 */
void s_emitGunvis(jw_t *w, const gunviscmd *cmds)
{
	// A null list gives an empty array. The end row is written like the others: types 5, 3, 0 give
	// three rows, of which the third has no comma.
	jw_open_array(w, "gunviscmds");
	for (s32 i = 0; cmds && i < QVWEAPON_MAX_GUNVIS_ROWS; i++) {
		const gunviscmd &c = cmds[i];
		const bool end = c.type == 0 || i == QVWEAPON_MAX_GUNVIS_ROWS - 1;
		jw_indent(w);
		fprintf(w->fp, "[%u, %u, %u, %u, %u]%s", (unsigned)c.type, (unsigned)c.param, (unsigned)c.op,
				(unsigned)c.partnum, (unsigned)c.unk08, end ? "\n" : ",\n");
		if (end) {
			break;
		}
	}
	jw_close_array(w, 0);
}

void s_emitPartVis(jw_t *w, const modelpartvisibility *rows)
{
	jw_open_array(w, "partvisibility");
	s32 n = 0;
	// The cap is tested before the row is read. A list with 257 rows in front of its 255 row stops
	// at n = 257, and the check below still finds the end row there.
	while (rows && n < QVWEAPON_MAX_PARTVIS_ROWS && rows[n].part != 255) {
		n++;
	}
	const bool ended = rows && rows[n].part == 255;
	for (s32 i = 0; i < n; i++) {
		jw_indent(w);
		// With an end row to follow, every data row takes a comma: parts 4 and 7 before the 255
		// row give n = 2 and three elements. In a list cut at the cap the last data row goes
		// without.
		fprintf(w->fp, "[%u, %u]%s", (unsigned)rows[i].part, (unsigned)rows[i].visible,
				ended || i + 1 < n ? ",\n" : "\n");
	}
	if (ended) {
		jw_indent(w);
		fputs("[255]\n", w->fp);
	}
	jw_close_array(w, 0);
}

// Both paths pass last = 1 because this is the final member of the manifest. A field added after
// it needs that flag changed in the null path and in the closing call.
void s_emitBotPref(jw_t *w, const aibotweaponpreference *bp)
{
	if (!bp) {
		jw_field_null(w, "bot_pref", 1);
		return;
	}
	jw_open_object(w, "bot_pref");
	jw_field_uint(w, "unk00", bp->unk00, 0);
	jw_field_uint(w, "unk01", bp->unk01, 0);
	jw_field_uint(w, "unk02", bp->unk02, 0);
	jw_field_uint(w, "unk03", bp->unk03, 0);
	jw_field_uint(w, "haspriammogoal", bp->haspriammogoal, 0);
	jw_field_uint(w, "hassecammogoal", bp->hassecammogoal, 0);
	jw_field_uint(w, "pridistconfig", bp->pridistconfig, 0);
	jw_field_uint(w, "secdistconfig", bp->secdistconfig, 1);
	jw_close_object(w, 1);
}

} // namespace

// [SECTION] the manifest

void s_emitWeaponManifest(jw_t *w, const qvweapon_manifest_inputs_t *in)
{
	// The weapon and the two dependency sets are read without a null test and must be present. The
	// bot preference and the plan may be null.
	const weapon *wpn = in->wpn;
	const bool hi = wpn->hi_model != 0;
	const bool lo = wpn->lo_model != 0;
	jw_begin_document(w);
	jw_field_str(w, "qv_kind", "weapon", 0);
	jw_field_int(w, "qv_schema_version", 1, 0);
	jw_field_str(w, "id", in->catalog_id, 0);
	jw_field_int(w, "weapon_id", in->weapon_id, 0);
	jw_field_file_or_int(w, "hi_model", wpn->hi_model, 0);
	jw_field_file_or_int(w, "lo_model", wpn->lo_model, 0);
	jw_field_str(w, "dependency_closure", "embedded.v14", 0);
	// Without a hi model this key is left out, while embedded_archives below keeps its key and
	// writes null.
	if (hi) {
		jw_field_str(w, "model_file", QVWEAPON_HELD_HI_ENTRY, 0);
	}
	jw_field_str(w, "primary_graph", "behavior/primary.graph.json", 0);
	jw_field_str(w, "secondary_graph", "behavior/secondary.graph.json", 0);
	jw_field_str(w, "shared_context_file", "behavior/shared-context.json", 0);
	jw_field_str(w, "settings_file", "behavior/settings.json", 0);
	jw_field_str(w, "variables_file", "behavior/variables.json", 0);
	jw_open_object(w, "embedded_archives");
	jw_field_str(w, "hi_model", hi ? QVWEAPON_HELD_HI_ENTRY : nullptr, 0);
	jw_field_str(w, "lo_model", lo ? QVWEAPON_HELD_LO_ENTRY : nullptr, 0);
	jw_field_str(w, "animations_manifest", "bindings/animations.json", 0);
	jw_field_str(w, "audio_manifest", "bindings/audio.json", 1);
	jw_close_object(w, 0);
	// These are the sizes of the collected sets, not of the records below. A sound that resolves
	// to no archive is counted here but has no record.
	jw_open_object(w, "dependency_counts");
	jw_field_int(w, "animations", in->anim->count, 0);
	jw_field_int(w, "audio", in->audio->count, 1);
	jw_close_object(w, 0);
	s_emitWeaponManifestDependencies(w, in);
	jw_open_object(w, "dependency_schema");
	jw_field_str(w, "root", "dependencies/assets", 0);
	jw_open_array(w, "required_fields");
	// These names repeat the keys that s_emitWeaponManifestDependencyRecord writes, with a dot for
	// the nested fallback object. A change to the record has to be made here too.
	static const char *const k_Fields[] = { "role", "type", "id", "archive", "required", "version", "sha256",
		"fallback.id", "fallback.reason" };
	for (size_t i = 0; i < sizeof(k_Fields) / sizeof(k_Fields[0]); i++) {
		jw_indent(w);
		fputc('"', w->fp);
		jw_write_str_escaped(w, k_Fields[i]);
		fputs(i + 1 < sizeof(k_Fields) / sizeof(k_Fields[0]) ? "\",\n" : "\"\n", w->fp);
	}
	jw_close_array(w, 1);
	jw_close_object(w, 0);
	jw_field_anim_ref(w, "equip_animation", wpn->equip_animation, 0);
	jw_field_anim_ref(w, "unequip_animation", wpn->unequip_animation, 0);
	jw_field_anim_ref(w, "pritosec_animation", wpn->pritosec_animation, 0);
	jw_field_anim_ref(w, "sectopri_animation", wpn->sectopri_animation, 0);
	jw_open_array(w, "functions");
	s_emitFunction(w, wpn->functions[0], 0);
	s_emitFunction(w, wpn->functions[1], 1);
	jw_close_array(w, 0);
	jw_open_array(w, "ammos");
	s_emitAmmo(w, wpn->ammos[0], 0);
	s_emitAmmo(w, wpn->ammos[1], 1);
	jw_close_array(w, 0);
	s_emitAim(w, wpn->aimsettings);
	jw_field_f32(w, "muzzlez", wpn->muzzlez, 0);
	jw_field_f32(w, "posx", wpn->posx, 0);
	jw_field_f32(w, "posy", wpn->posy, 0);
	jw_field_f32(w, "posz", wpn->posz, 0);
	jw_field_f32(w, "sway", wpn->sway, 0);
	s_emitGunvis(w, wpn->gunviscmds);
	s_emitPartVis(w, wpn->partvisibility);
	jw_field_lang_or_int(w, "shortname", wpn->shortname, 0);
	jw_field_lang_or_int(w, "name", wpn->name, 0);
	jw_field_lang_or_int(w, "manufacturer", wpn->manufacturer, 0);
	jw_field_lang_or_int(w, "description", wpn->description, 0);
	jw_field_uint(w, "flags", wpn->flags, 0);
	s_emitBotPref(w, in->bp);
	jw_end_document(w);
}

} // namespace qvweapon
