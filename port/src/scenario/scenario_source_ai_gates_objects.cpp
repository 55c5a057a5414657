/*
 * AI graph gates of object interaction and animation: whether a player
 * activated an object, using, destroying, dropping, giving and moving
 * objects, a character animation and the three surprise reactions.
 *
 * The seven object actions follow the performed contract: the handler
 * advances by its command length whatever the gate answers, so these gates
 * never move the offset; nonzero only tells the handler to skip its own
 * operation. A refused reference makes such a gate answer 1 without acting.
 * The activation test, the animation and the surprises follow the handled
 * contract: nonzero means the gate has branched or consumed the command.
 *
 * The differences from the legacy paths: references are checked for
 * provenance; the animation acts only on a checked character with a
 * catalogued animation; destroy_object on an object flagged 0x1000000 takes
 * it out of play and records its objective state, where the legacy path
 * damages it like any other.
 *
 * Index: [SECTION] helpers, activation, use, destroy, drop, give, move,
 * animation, surprises.
 */
#include "scenario_source_ai.h"

#include "game/bgun.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/explosion.h"
#include "game/inv.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
/* The libraries above the characters' (use, doors, smoke, pick-ups, equipping); a program without them skips the
 * operation, as the legacy handlers do. */
s32 propobjInteract(struct prop *prop) __attribute__((weak));
void doorsActivate(struct prop *doorprop, s32 allowliftclose) __attribute__((weak));
s32 smokeCreateAtProp(struct prop *prop, s16 type) __attribute__((weak));
s32 propPickupByPlayer(struct prop *prop, s32 showhudmsg) __attribute__((weak));
s32 chrEquipWeapon(weaponobj *weapon, struct chrdata *chr) __attribute__((weak));
// Unlike the five weak functions above, this one is called without an address test, so a program
// that links this file has to define it.
void chrDropConcealedItems(struct chrdata *chr);
}

namespace {

using aigraph::asPlayer;
using aigraph::playerNumOf;

// [SECTION] helpers

constexpr s32 ACTIVATED_LEN = 5;
constexpr s32 ANIMATION_LEN = 12;
constexpr s32 SURPRISE_LEN = 2;
// The activation gate compares with this number before it resolves any reference, so there it
// never reaches resolveChrRef.
constexpr s32 CHR_ANYPLAYER = 243;
// Both players' marks. They are tested and cleared together only for CHR_ANYPLAYER; a named
// character touches just its own bit.
constexpr u32 ACTIVATED_BITS = OBJHFLAG_ACTIVATEDBYVAREK | OBJHFLAG_ACTIVATEDBYCOOP;
constexpr s32 MODEL_EXPLODING_PLANT = 235;
constexpr u32 OBJFLAG_PLANT_INTACT = 0x00010000;
constexpr u32 OBJFLAG_PLANT_BURST = 0x00020000;
constexpr u32 OBJFLAG_OUT_OF_PLAY = 0x01000000;
constexpr u32 OBJHIDDEN_OUT_OF_PLAY = 0x00000004;
constexpr u8 OBJHIDDEN2_OUT_OF_PLAY = 0x40;
constexpr u32 CHRHFLAG_DROPITEMS = 0x00000001;
// The top four bits of hidden hold the number of the player an object was given to; the low 28
// bits are other flags and must survive a change.
constexpr u32 HIDDEN_GIVENTO_MASK = 0xf0000000;
// FRAME_FIRST and FRAME_END are the same number: it means frame 0 when read as a start frame and
// an end of -1 when read as an end frame. Compare only after the cast to u16, so that -1 and 65535
// both match.
constexpr u16 FRAME_FIRST = 0xffff;
constexpr u16 FRAME_LAST = 0xfffe;
constexpr u16 FRAME_END = 0xffff;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive; its failure result 1 lets the gate go on. */
bool s_objectNode(const char *kind, s32 node_count, s32 require_pads = 0)
{
	// Any nonzero answer becomes true, so only an inactive graph makes the caller answer 0. The
	// animation gate calls its own check directly because it treats a negative answer apart.
	return s_aiGraphRequireObjectInteractionNode(kind, node_count, require_pads) != 0;
}

/* The tagged object when it has a prop. */
defaultobj *s_placedObject(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	// Callers may read obj->prop without a further test; an unknown tag and an object without a
	// prop both come back as null.
	return obj && obj->prop ? obj : nullptr;
}

/* The note of an object action with only a tag: obj_interact and destroy_object. */
void s_noteTagAction(const char *kind, s32 *logged, s32 tag_id, s32 rows, s32 applied)
{
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s tag=%d object_rows=%d applied=%d source=%s objects=%s "
			"backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			kind, tag_id, rows, applied, S().ai_lists_path, S().objects_path);
}

/* be_surprised_*: the optional running character (0 from its check lets the legacy path run), the try, 2 bytes. */
s32 s_surprised(const char *kind, s32 node_count, s32 *logged, chrdata *chr, s32 (*action)(chrdata *))
{
	// Only 0 stops here; a negative answer goes on like a positive one, unlike in
	// chr_do_animation.
	if (!s_aiGraphRequireAnimationNode(kind, node_count)) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireOptionalRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		return 0;
	}
	// The optional check lets a null character through. The command is then still consumed and the
	// gate answers 1, but no reaction is tried.
	if (chr) {
		// The result of the try is dropped: a reaction that did not start consumes the command
		// just the same.
		action(chr);
	}
	s_aiGraphConsume(SURPRISE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d source_chr=%d source=%s "
			"backend=graph.ai.action.animation+ai/ailists.json",
			kind, chr ? 1 : 0, rows, chrnum, S().ai_lists_path);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] activation

s32 scenarioSourceAiGraphExecuteIfChrActivatedObject(s32 chrnum, s32 tag_id, s32 label)
{
	const char *kind = "if_chr_activated_object";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_chr_activated_object_logged;
	if (!s_objectNode(kind, s.level_ai_if_chr_activated_object_node_count)) {
		return 0;
	}
	s32 objectRows = 0, rows = 0, checked = 0;
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		// A refused tag counts as "not activated": the branch is applied with 0 over the 5 bytes,
		// and the answer 1 keeps the handler from running its own test as well.
		s_aiGraphApplyBranch(0, label, ACTIVATED_LEN);
		return 1;
	}
	// For CHR_ANYPLAYER no character is resolved and no player pointer is checked, so chr stays
	// null and checked stays 0 down to the note.
	if (chrnum != CHR_ANYPLAYER) {
		// The !*logged argument asks for the row count only while the note is still to be written,
		// because nothing else reads rows.
		if (!aigraph::resolveChrRef(kind, g_Vars.chrdata, chrnum, false, !*logged, &rows, &chr)) {
			s_aiGraphApplyBranch(0, label, ACTIVATED_LEN);
			return 1;
		}
		// A character without a prop cannot match a player below, so the player checks are skipped
		// and the result is 0.
		if (chr && chr->prop) {
			if (!s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.varek, "Varek")) {
				s_aiGraphApplyBranch(0, label, ACTIVATED_LEN);
				return 1;
			}
			// checked records how far the checks went: 0 for none, 1 for g_Vars.varek, 2 when
			// g_Vars.coop was checked too.
			checked = 1;
			// A negative coopplayernum means there is no co-op player, and g_Vars.coop is then
			// neither checked nor read.
			if (g_Vars.coopplayernum >= 0) {
				if (!s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.coop, "Co-op")) {
					s_aiGraphApplyBranch(0, label, ACTIVATED_LEN);
					return 1;
				}
				checked = 2;
			}
		}
	}
	s32 taken = 0;
	if (defaultobj *obj = s_placedObject(tag_id)) {
		if (chrnum == CHR_ANYPLAYER) {
			// Either player's use counts, and both marks go with it.
			if (obj->hidden & ACTIVATED_BITS) {
				// Reading a mark uses it up: one activation satisfies one test, and the next test
				// answers no until the object is marked again.
				obj->hidden &= ~ACTIVATED_BITS;
				taken = 1;
			}
		} else if (chr && chr->prop) {
			// Players are recognised by comparing props, not character numbers. chr->prop is known
			// to be set here, so a player without a prop cannot match by accident.
			if (g_Vars.varek && chr->prop == g_Vars.varek->prop && (obj->hidden & OBJHFLAG_ACTIVATEDBYVAREK)) {
				// Only the asked player's mark goes. If both bits are set and the first player is
				// tested, the co-op bit stays for a later test of that player.
				obj->hidden &= ~(u32)OBJHFLAG_ACTIVATEDBYVAREK;
				taken = 1;
			} else if (g_Vars.coopplayernum >= 0 && g_Vars.coop && chr->prop == g_Vars.coop->prop
					&& (obj->hidden & OBJHFLAG_ACTIVATEDBYCOOP)) {
				obj->hidden &= ~(u32)OBJHFLAG_ACTIVATEDBYCOOP;
				taken = 1;
			}
		}
	}
	s_aiGraphApplyBranch(taken, label, ACTIVATED_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_activated_object chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d tag=%d object_rows=%d result=%d source=%s objects=%s "
			"backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, tag_id, objectRows, taken, s.ai_lists_path,
			s.objects_path);
	return 1;
}

// [SECTION] use

s32 scenarioSourceAiGraphExecuteObjInteract(s32 tag_id)
{
	const char *kind = "obj_interact";
	scenario_source_graph_state &s = S();
	if (!s_objectNode(kind, s.level_ai_obj_interact_node_count)) {
		return 0;
	}
	s32 rows = 0, applied = 0;
	// A refused tag answers 1, so the handler skips its own operation too; neither the action nor
	// the note runs.
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &rows)) {
		return 1;
	}
	if (defaultobj *obj = s_placedObject(tag_id)) {
		prop *p = obj->prop;
		// Doors have their own entry point; objects and weapons share propobjInteract. A prop of
		// another type is left alone and noted with applied=0.
		if (p->type == PROPTYPE_DOOR) {
			// A weak function that no library defines has a null address, so this test has to come
			// before the call.
			if (doorsActivate) {
				doorsActivate(p, 0);
			}
			// Set outside the address test: applied says that the prop had a type handled here,
			// not that the linked program carried out the operation.
			applied = 1;
		} else if (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) {
			if (propobjInteract) {
				propobjInteract(p);
			}
			applied = 1;
		}
	}
	s_noteTagAction(kind, &s.ai_action_obj_interact_logged, tag_id, rows, applied);
	return 1;
}

// [SECTION] destroy

s32 scenarioSourceAiGraphExecuteDestroyObject(s32 tag_id)
{
	const char *kind = "destroy_object";
	scenario_source_graph_state &s = S();
	if (!s_objectNode(kind, s.level_ai_destroy_object_node_count)) {
		return 0;
	}
	s32 rows = 0, applied = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &rows)) {
		return 1;
	}
	defaultobj *obj = s_placedObject(tag_id);
	// Only an object still at destroyed level 0 is acted on, so repeating the command on a
	// destroyed one does nothing and notes applied=0.
	if (obj && objGetDestroyedLevel(obj) == 0) {
		prop *p = obj->prop;
		applied = 1;
		// The plant is matched by model number and never reaches objDamage: its flags change, then
		// the explosion is made at its prop, then the smoke if that library is linked.
		if (p->obj && p->obj->modelnum == MODEL_EXPLODING_PLANT) {
			// One assignment clears the intact bit and sets the burst bit, so the two are never
			// both set or both clear in between.
			p->obj->flags = (p->obj->flags & ~OBJFLAG_PLANT_INTACT) | OBJFLAG_PLANT_BURST;
			explosionCreateSimple(p, &p->pos, p->rooms, 3, 0);
			if (smokeCreateAtProp) {
				smokeCreateAtProp(p, 22);
			}
		} else if (obj->flags & OBJFLAG_OUT_OF_PLAY) {
			// Such an object leaves play whole rather than in pieces; its objective sees the change.
			obj->damage = 0;
			obj->hidden |= OBJHIDDEN_OUT_OF_PLAY;
			obj->hidden2 |= OBJHIDDEN2_OUT_OF_PLAY;
			// Called after the damage and both hidden fields are set, so it is handed the object
			// in its final state.
			objectiveRecordObjectState(obj);
		} else {
			// The amount is one more than the damage the object can still take, divided by 250.
			// With maxdamage 1000 and damage 250 it is (1000 - 250 + 1) / 250 = 3.004. The extra 1
			// keeps it above zero when damage already equals maxdamage.
			objDamage(obj, (f32)(obj->maxdamage - obj->damage + 1) / 250.0f, &p->pos, WEAPON_REMOTEMINE, -1);
		}
	}
	s_noteTagAction(kind, &s.ai_action_destroy_object_logged, tag_id, rows, applied);
	return 1;
}

// [SECTION] drop

s32 scenarioSourceAiGraphExecuteDropObjectFromChr(s32 tag_id)
{
	const char *kind = "drop_object_from_chr";
	scenario_source_graph_state &s = S();
	if (!s_objectNode(kind, s.level_ai_drop_object_from_chr_node_count)) {
		return 0;
	}
	s32 objectRows = 0, rows = 0, source = -1, applied = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		return 1;
	}
	defaultobj *obj = s_placedObject(tag_id);
	// s_placedObject returns only objects that have a prop, so a non-null obj is enough to read
	// the parent.
	prop *holder = obj ? obj->prop->parent : nullptr;
	// Only a carrier is checked: an object nobody holds is simply not dropped.
	if (holder && holder->type == PROPTYPE_CHR && holder->chr) {
		if (!s_aiGraphRequireRuntimeCharacterPointer(kind, holder->chr, &rows, &source)) {
			return 1;
		}
		// The object is marked and its carrier flagged as a pair, as chr_drop_weapon does for each
		// hand; keep the two together.
		objSetDropped(obj->prop, 2);
		holder->chr->hidden |= CHRHFLAG_DROPITEMS;
		applied = 1;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_drop_object_from_chr_logged,
			"SCENARIO.GRAPH: AI action drop_object_from_chr tag=%d object_rows=%d chr_rows=%d source_chr=%d "
			"applied=%d source=%s objects=%s backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			tag_id, objectRows, rows, source, applied, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrDropItems(chrdata *basechr, s32 chrnum)
{
	const char *kind = "chr_drop_items";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_drop_items_logged;
	if (!s_objectNode(kind, s.level_ai_chr_drop_items_node_count)) {
		return 0;
	}
	s32 rows = 0, applied = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		return 1;
	}
	// A reference may pass its check and still yield no character, or one without a prop. Nothing
	// is dropped then, and the answer is still 1.
	if (chr && chr->prop) {
		chrDropConcealedItems(chr);
		applied = 1;
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_drop_items chr=%d chr_rows=%d target_chr=%d applied=%d source=%s "
			"objects=%s backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, applied, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrDropWeapon(chrdata *basechr, s32 chrnum)
{
	const char *kind = "chr_drop_weapon";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_drop_weapon_logged;
	if (!s_objectNode(kind, s.level_ai_chr_drop_weapon_node_count)) {
		return 0;
	}
	s32 rows = 0, checked = 0, applied = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		return 1;
	}
	// A player's weapon is an inventory item, while another character's weapons are props in
	// weapons_held, hence the two routes.
	if (aigraph::isPlayerProp(chr)) {
		const s32 num = playerNumOf(chr);
		player *p = nullptr;
		// Success is judged by p rather than by the return value; without a player slot the gate
		// answers 1 and removes nothing.
		s_aiGraphRequireRuntimePlayerSlot(kind, num, &p);
		if (!p) {
			return 1;
		}
		// The inventory and gun functions take no player argument, so they have to run inside
		// asPlayer with this character's player number.
		asPlayer(num, [] {
			// The weapon number is read and the item removed before the switch; after
			// bgunCycleBack the same call could name the weapon switched to.
			invRemoveItemByNum(bgunGetWeaponNum(0));
			bgunCycleBack();
		});
		checked = 1;
		applied = 1;
	} else if (chr && chr->prop) {
		// Both hands are looked at. Empty hands leave the character unflagged and applied at 0.
		for (s32 hand = 0; hand < 2; hand++) {
			if (chr->weapons_held[hand]) {
				objSetDropped(chr->weapons_held[hand], 1);
				chr->hidden |= CHRHFLAG_DROPITEMS;
				applied = 1;
			}
		}
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_drop_weapon chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"applied=%d source=%s objects=%s backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, applied, s.ai_lists_path, s.objects_path);
	return 1;
}

// [SECTION] give

s32 scenarioSourceAiGraphExecuteGiveObjectToChr(chrdata *basechr, s32 tag_id, s32 chrnum)
{
	const char *kind = "give_object_to_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_give_object_to_chr_logged;
	if (!s_objectNode(kind, s.level_ai_give_object_to_chr_node_count)) {
		return 0;
	}
	s32 objectRows = 0, rows = 0, checked = 0, applied = 0;
	defaultobj *obj = nullptr;
	chrdata *chr = nullptr;
	// Both references are resolved before anything changes. The tag is optional: a null obj
	// passes, nothing is given, and the note shows applied=0.
	if (!s_aiGraphResolveOptionalRuntimeObjectTag(kind, tag_id, &objectRows, &obj)
			|| !s_aiGraphResolveRuntimeCharacterRefOrSelector(kind, basechr, chrnum, &rows, &chr, nullptr)) {
		return 1;
	}
	const s32 num = playerNumOf(chr);
	if (aigraph::isPlayerProp(chr)) {
		player *p = nullptr;
		s_aiGraphRequireRuntimePlayerSlot(kind, num, &p);
		if (!p) {
			return 1;
		}
		// checked also picks the route below: 1 means the player pick-up, 0 means attaching to the
		// character.
		checked = 1;
	}
	if (obj && obj->prop && chr && chr->prop) {
		prop *op = obj->prop;
		if (checked) {
			asPlayer(num, [&] {
				// An object held by something else is detached, freed from its embedment or
				// projectile and activated before the pick-up; a free one goes straight to it.
				if (op->parent) {
					objDetach(op);
					objFreeEmbedmentOrProjectile(op);
					propActivate(op);
				}
				if (propPickupByPlayer) {
					// The pick-up returns an operation for the prop, and propExecuteTickOperation
					// carries it out at once instead of leaving it to a caller.
					propExecuteTickOperation(op, propPickupByPlayer(op, 0));
				}
			});
			// The player number goes into the top four bits: num 2 gives 0x20000000, with the low
			// 28 bits kept. The cast to u32 keeps numbers of 8 and above from shifting into a sign
			// bit.
			obj->hidden = (obj->hidden & ~HIDDEN_GIVENTO_MASK) | ((u32)num << 28);
		} else {
			// A held prop only needs detaching. A free one has to leave its rooms and the prop
			// list and be disabled before it can become the character's child.
			if (op->parent) {
				objDetach(op);
			} else {
				propDeregisterRooms(op);
				propDelist(op);
				propDisable(op);
			}
			// The order of the tests matters: the cast to weaponobj is valid only for
			// OBJTYPE_WEAPON, and the weak function must be known to exist before the call.
			const bool equipped =
					obj->type == OBJTYPE_WEAPON && chrEquipWeapon && chrEquipWeapon((weaponobj *)obj, chr);
			if (!equipped) {
				// The fallback for a non-weapon, a refused weapon or an absent equip function: the
				// object still ends up under the character's prop.
				propReparent(op, chr->prop);
			}
		}
		applied = 1;
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action give_object_to_chr tag=%d chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"object_rows=%d applied=%d source=%s objects=%s "
			"backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json",
			tag_id, chrnum, rows, chr ? chr->chrnum : -1, checked, objectRows, applied, s.ai_lists_path,
			s.objects_path);
	return 1;
}

// [SECTION] move

s32 scenarioSourceAiGraphExecuteObjectMoveToPad(s32 tag_id, s32 padnum)
{
	const char *kind = "object_move_to_pad";
	scenario_source_graph_state &s = S();
	// The trailing 1 makes the node check require pads as well, which no other gate here asks for.
	if (!s_objectNode(kind, s.level_ai_object_move_to_pad_node_count, 1)) {
		return 0;
	}
	s32 objectRows = 0, padRows = 0, applied = 0;
	// Both references must pass before the object is touched. The note can therefore print found=1
	// as fixed text.
	if (!s_aiGraphRequireRuntimePad(kind, padnum, &padRows)
			|| !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		return 1;
	}
	if (defaultobj *obj = s_placedObject(tag_id)) {
		pad p{};
		// Only the position, look, up and room fields are asked for, so only these may be read
		// from p.
		padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_ROOM, &p);
		Mtxf mtx;
		// The matrix is built at 0,0,0 with the look vector negated; the pad's position goes to
		// func0f06a730 as a separate argument.
		mtx00016b58(&mtx, 0, 0, 0, -p.look.x, -p.look.y, -p.look.z, p.up.x, p.up.y, p.up.z);
		if (obj->model) {
			mtx00015f4c(obj->model->scale, &mtx);
		}
		// The room list ends with -1: a pad in room 12 gives { 12, -1 }.
		RoomNum rooms[2] = { (RoomNum)p.room, -1 };
		func0f06a730(obj, &p.pos, &mtx, rooms, &p.pos);
		applied = 1;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_object_move_to_pad_logged,
			"SCENARIO.GRAPH: AI action object_move_to_pad tag=%d object_rows=%d pad=%d found=1 pad_rows=%d applied=%d "
			"source=%s objects=%s pads=%s backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json"
			"+pads.json",
			tag_id, objectRows, padnum, padRows, applied, s.ai_lists_path, s.objects_path, s.pads_path);
	return 1;
}

// [SECTION] animation

s32 scenarioSourceAiGraphExecuteChrDoAnimation(chrdata *basechr, s32 animnum, s32 startframe, s32 endframe,
		s32 flags, s32 merge, s32 chrnum, s32 speeddiv)
{
	const char *kind = "chr_do_animation";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_do_animation_logged;
	const s32 node = s_aiGraphRequireAnimationNode(kind, s.level_ai_chr_do_animation_node_count);
	if (node == 0) {
		return 0;
	}
	// A negative answer skips the command: its 12 bytes are consumed and nothing plays. Only 0
	// leaves the command to the handler.
	if (node < 0) {
		s_aiGraphConsume(ANIMATION_LEN);
		return 1;
	}
	const char *source = nullptr;
	u32 clip = 0;
	const char *id = s_aiGraphResolveAnimationCatalogId(kind, animnum, "character", &source, &clip);
	s32 rows = 0;
	chrdata *chr = nullptr;
	// The tests run left to right, so an animation without a catalogue id is refused before the
	// character is looked up.
	if (!id || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(ANIMATION_LEN);
		return 1;
	}
	const bool lastframe = (u16)startframe == FRAME_LAST;
	player *pl = nullptr;
	s32 checked = 0;
	// A player slot is needed only when a player character starts on the last frame, because only
	// then are the player's ground values written below.
	if (lastframe && aigraph::isPlayerProp(chr)) {
		s_aiGraphRequireRuntimePlayerSlot(kind, playerNumOf(chr), &pl);
		if (!pl) {
			s_aiGraphConsume(ANIMATION_LEN);
			return 1;
		}
		checked = 1;
	}
	if (chr && chr->model) {
		// The start frame has three readings: 0xffff is frame 0, 0xfffe is the last frame (59 for
		// an animation of 60), and any other number is itself.
		f32 start = (u16)startframe == FRAME_FIRST ? 0.0f
				: lastframe                        ? (f32)(animGetNumFrames((s16)animnum) - 1)
												   : (f32)startframe;
		const f32 end = (u16)endframe == FRAME_END ? -1.0f : (f32)endframe;
		// A speed byte of 0 plays at full speed, as 1 does, rather than dividing by zero.
		const f32 speed = 1.0f / (f32)(speeddiv ? speeddiv : 1);
		if (playerCurrentCutsceneInProgress()) {
			// The cutscene ran on past its frame; the animation catches up with it.
			if (!lastframe) {
				// Example: an overrun of 8 with speeddiv 2 adds 8 * 0.5 * 0.25 = 1 frame. A
				// last-frame start is left out because it would move past the end.
				start += (f32)g_CutsceneFrameOverrun240 * speed * 0.25f;
			}
			if (chr->prop) {
				// Done for every cutscene start of a character with a prop, the last-frame start
				// included.
				chr->prop->propupdate240 = 0;
			}
		}
		chrTryStartAnim(chr, animnum, start, end, (u8)flags, merge, speed);
		if (lastframe) {
			chr0f0220ec(chr, 1, 1);
			if (pl) {
				// Copied after chr0f0220ec, so the player takes the ground value the character has
				// once that call is done.
				pl->vv_manground = chr->ground;
				pl->vv_ground = chr->ground;
			}
		}
	}
	// The refused paths above consume the same 12 bytes, so whenever the gate answers 1 the offset
	// stands at the next command.
	s_aiGraphConsume(ANIMATION_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_do_animation chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"anim_id=%s anim_source=%s clip_bytes=%u target=%d source=%s "
			"backend=graph.ai.action.animation+ai/ailists.json",
			chr ? 1 : 0, rows, chr ? chr->chrnum : -1, checked, id, source ? source : "none", clip, chrnum,
			s.ai_lists_path);
	return 1;
}

// [SECTION] surprises

s32 scenarioSourceAiGraphExecuteBeSurprisedOneHand(chrdata *chr)
{
	return s_surprised("be_surprised_one_hand", S().level_ai_be_surprised_one_hand_node_count,
			&S().ai_action_be_surprised_one_hand_logged, chr, chrTrySurprisedOneHand);
}

s32 scenarioSourceAiGraphExecuteBeSurprisedLookAround(chrdata *chr)
{
	return s_surprised("be_surprised_look_around", S().level_ai_be_surprised_look_around_node_count,
			&S().ai_action_be_surprised_look_around_logged, chr, chrTrySurprisedLookAround);
}

s32 scenarioSourceAiGraphExecuteBeSurprisedSurrender(chrdata *chr)
{
	return s_surprised("be_surprised_surrender", S().level_ai_be_surprised_surrender_node_count,
			&S().ai_action_be_surprised_surrender_logged, chr, chrTrySurprisedSurrender);
}

} // extern "C"
