/*
 * Registers weapon archives into the graph runtime and prints the tables
 * they filled as one JSON document, for comparisons with other tools (the
 * tests read it with python's json module).
 *
 *   qv_weapongraph_runtime_dump FIRST_WEAPONNUM ARCHIVE...
 *
 * Archive i registers as weapon FIRST_WEAPONNUM + i. The document:
 *   {"registrations": [{"weapon": n, "archive": path, "error": reason or null}],
 *    "held": [{"weapon", "func", "node_id", "opcode", "mode", "projectile_ref", "entity_ref",
 *              "max_rpm" | null, "recoverytime_ticks60" | null, "sight" | null, "shootsound" | null}],
 *    "projectiles": [{"slot", "asset_id", "owners": [weapon...], "external", "impact_exptype",
 *                     "trail_smoketype", "recover_weaponnum", "timer_start_policy", "wall_fall_vec"}],
 *    "entities": [{"slot", "asset_id", "owners", "external", "autogun_interval", "proxy_owner_filter_mode",
 *                  "timed_on_expire_mode", "remote_signal_mode"}],
 *    "effects": [{"asset_id", "explosion_type", "spark_type", "spark_color1", "spark_color2", "smoke_type",
 *                 "soundnum"}]}
 * Exit status 0 when every archive registered, else 1.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assetcatalog.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_registry.h"

// Builds the whole JSON document in one string and writes it to stdout only at the end.
// Registration runs over every archive first, since the four table walks that follow read the
// runtime state it leaves behind. Each walk goes in index order, skips empty entries and appends
// one object per entry in use. Small helpers turn text, owner bit sets and optional numbers into
// JSON fragments, so the walks only join pieces.
static std::string js(const char *text)
{
	std::string buf(strlen(text) * 6 + 3, '\0');
	const s64 n = weaponGraphJsonAppendString(buf.data(), buf.size(), 0, text);
	// A negative result becomes an empty JSON string, which keeps the document parseable.
	return n < 0 ? "\"\"" : buf.substr(0, (size_t)n);
}

static std::string owners(const u32 *bits)
{
	std::string s = "[";
	for (int w = 0; w < WEAPON_GRAPH_HELD_WEAPONS; w++) {
		// Weapon w sits in word w / 32 at bit w % 32, so weapon 37 is bit 5 of word 1.
		if (bits[w / 32] >> (w % 32) & 1u) {
			// A length above 1 means a number already follows the bracket; weapons 2 and 37 give
			// [2,37].
			s += (s.size() > 1 ? "," : "") + std::to_string(w);
		}
	}
	return s + "]";
}

// The value is formatted even when has is zero, and then dropped in favour of null. Nine
// significant digits are enough to recover a 32-bit float exactly.
static std::string opt(s32 has, double value)
{
	char buf[64];
	snprintf(buf, sizeof(buf), "%.9g", value);
	return has ? buf : "null";
}

int main(int argc, char **argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: %s FIRST_WEAPONNUM ARCHIVE...\n", argv[0]);
		return 2;
	}
	assetCatalogInit();
	const int first = atoi(argv[1]);
	int failures = 0;
	std::string out = "{\"registrations\":[";
	for (int i = 2; i < argc; i++) {
		// Cleared for each archive so that no earlier message can carry over.
		char err[256] = "";
		// Archives start at argv[2], hence the minus 2: with first 10, argv[4] registers as weapon
		// 12.
		const s32 weapon = first + i - 2;
		const s32 rc = weaponGraphRuntimeRegisterWeaponArchive(weapon, argv[i], err, sizeof(err));
		// A failure is counted and the loop goes on, so later archives still register and the
		// tables are still printed.
		failures += rc != 0;
		out += std::string(i > 2 ? "," : "") + "{\"weapon\":" + std::to_string(weapon) + ",\"archive\":" + js(argv[i]) +
			",\"error\":" + (rc == 0 ? "null" : js(err)) + "}";
	}
	out += "],\"held\":[";
	// Tracks whether an entry was printed, because the first one in use may not be at index 0.
	bool any = false;
	for (s32 w = 0; w < WEAPON_GRAPH_HELD_WEAPONS; w++) {
		for (s32 f = 0; f < WEAPON_GRAPH_HELD_FUNCS; f++) {
			const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(w, f);
			// A null pointer marks an absent held function; the slot tables below use a valid flag
			// instead.
			if (!h) {
				continue;
			}
			out += std::string(any ? "," : "") + "{\"weapon\":" + std::to_string(w) + ",\"func\":" +
				std::to_string(f) + ",\"node_id\":" + js(h->node_id) + ",\"opcode\":" + std::to_string(h->opcode) +
				",\"mode\":" + js(h->mode) + ",\"projectile_ref\":" + js(h->projectile_ref) + ",\"entity_ref\":" +
				js(h->entity_ref) + ",\"max_rpm\":" + opt(h->has_max_rpm, h->max_rpm) + ",\"recoverytime_ticks60\":" +
				opt(h->has_recoverytime_ticks60, h->recoverytime_ticks60) + ",\"sight\":" + opt(h->has_sight, h->sight) +
				",\"shootsound\":" + opt(h->has_shootsound, h->shootsound) + "}";
			any = true;
		}
	}
	out += "],\"projectiles\":[";
	any = false;
	for (s32 i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		const weapon_graph_projectile_runtime_t *p = weaponGraphRuntimeProjectileSlot(i);
		if (!p->valid) {
			continue;
		}
		char vec[96];
		// Already a JSON array, so it is appended below without string quoting.
		snprintf(vec, sizeof(vec), "[%.9g,%.9g,%.9g]", p->wall_fall_vec[0], p->wall_fall_vec[1], p->wall_fall_vec[2]);
		// The slot number is the real table index, so gaps stay visible, and the owner bits and
		// external value are looked up by that same index.
		out += std::string(any ? "," : "") + "{\"slot\":" + std::to_string(i) + ",\"asset_id\":" + js(p->asset_id) +
			",\"owners\":" + owners(weaponGraphRuntimeProjectileOwnerBits(i)) + ",\"external\":" +
			std::to_string(weaponGraphRuntimeProjectileExternalRef(i)) + ",\"impact_exptype\":" +
			std::to_string(p->impact_exptype) + ",\"trail_smoketype\":" + std::to_string(p->trail_smoketype) +
			",\"recover_weaponnum\":" + std::to_string(p->recover_weaponnum) + ",\"timer_start_policy\":" +
			std::to_string(p->timer_start_policy) + ",\"wall_fall_vec\":" + vec + "}";
		any = true;
	}
	out += "],\"entities\":[";
	any = false;
	for (s32 i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		const weapon_graph_entity_runtime_t *e = weaponGraphRuntimeEntitySlot(i);
		if (!e->valid) {
			continue;
		}
		// The autogun interval is computed from the stored cadence, while the mode fields are
		// printed as stored.
		out += std::string(any ? "," : "") + "{\"slot\":" + std::to_string(i) + ",\"asset_id\":" + js(e->asset_id) +
			",\"owners\":" + owners(weaponGraphRuntimeEntityOwnerBits(i)) + ",\"external\":" +
			std::to_string(weaponGraphRuntimeEntityExternalRef(i)) + ",\"autogun_interval\":" +
			std::to_string(weaponGraphAutogunFireInterval(e->autogun_fire_cadence)) + ",\"proxy_owner_filter_mode\":" +
			std::to_string(e->proxy_owner_filter_mode) + ",\"timed_on_expire_mode\":" +
			std::to_string(e->timed_on_expire_mode) + ",\"remote_signal_mode\":" + std::to_string(e->remote_signal_mode) +
			"}";
		any = true;
	}
	out += "],\"effects\":[";
	any = false;
	for (s32 i = 0; i < EFFECT_GRAPH_RUNTIME_SLOTS; i++) {
		const effect_graph_runtime_t *x = effectGraphRuntimeSlot(i);
		if (!x->valid) {
			continue;
		}
		out += std::string(any ? "," : "") + "{\"asset_id\":" + js(x->asset_id) + ",\"explosion_type\":" +
			std::to_string(x->explosion_type) + ",\"spark_type\":" + std::to_string(x->spark_type) +
			",\"spark_color1\":" + std::to_string(x->spark_color1) + ",\"spark_color2\":" +
			std::to_string(x->spark_color2) + ",\"smoke_type\":" + std::to_string(x->smoke_type) + ",\"soundnum\":" +
			std::to_string(x->soundnum) + "}";
		any = true;
	}
	out += "]}\n";
	fputs(out.c_str(), stdout);
	// The count is reduced to 1 because POSIX systems keep only the low eight bits of an exit
	// status, where 256 failures would read as 0.
	return failures ? 1 : 0;
}
