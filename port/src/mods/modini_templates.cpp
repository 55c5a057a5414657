/*
 * The commented templates that start a new component of each kind. Active
 * lines are what the kind needs; lines commented out with "; " are
 * suggestions a modder may switch on. Only the first section names the
 * kind; later sections merely group lines for the reader.
 */
#include <string.h>

#include "modini.h"

namespace {

// Both pointers refer to constants with static storage, so a text handed out stays valid for the
// whole run and nobody frees it.
struct TemplateRow {
	const char *kind;
	const char *text;
};

// Sections after [weapon] don't scope their keys: iniParseBuffer puts them in one flat list. As it
// stands this text parses to type "weapon" with three pairs: name, dual_wieldable and model_file.
// The lines starting with ";" are skipped.
const char s_Weapon[] =
	"; weapon.ini - external weapon metadata\n"
	"; The folder name is the catalog id unless an importer overrides it.\n"
	"\n[weapon]\n; catalog_id = mod:weapon_catalog_name\nname = New Weapon\ndual_wieldable = 0\n; requirefeature = 0\n"
	"\n[models]\nmodel_file = model.gltf\n; lo_model_file = model_lod.gltf\n"
	"\n[animations]\n; equip_animation = equip.gltf\n; unequip_animation = unequip.gltf\n"
	"; pritosec_animation = primary_to_secondary.gltf\n; sectopri_animation = secondary_to_primary.gltf\n"
	"\n[gameplay]\n; ammo_type = default\n; fire_mode = semiauto\n; muzzle_z = 0.0\n";

// [motion] and [impact] hold suggestions only, so a fresh projectile parses to name, model_file
// and behavior_graph. Keep the kind's own header first, because the parser takes the type from the
// first header it meets.
const char s_Projectile[] =
	"; projectile.ini - physical projectile behavior metadata\n"
	"\n[projectile]\n; catalog_id = mod:projectile_id\nname = New Projectile\nmodel_file = model.gltf\n"
	"behavior_graph = behavior.graph.json\n; entity_ref = mod:deployed_entity\n"
	"\n[motion]\n; launch_speed = 0\n; gravity = 0\n; guidance = none\n; lifetime_ticks = 0\n"
	"\n[impact]\n; on_impact = detonate\n";

// Four pairs are active here, including behavior_graph, which the prop and vehicle templates
// merely suggest.
const char s_Entity[] =
	"; entity.ini - deployed/stuck behavior archetype metadata\n"
	"\n[entity]\n; catalog_id = mod:entity_id\nname = New Entity\narchetype = deployed_object\nmodel_file = model.gltf\n"
	"behavior_graph = behavior.graph.json\n"
	"\n[behavior]\n; owner_policy = owner_team\n; activation = armed\n; cleanup = owner_or_lifetime\n";

// The two archive lines are optional dependencies. Their paths are relative, like the active
// material_file.
const char s_Material[] =
	"; material.ini - reusable render/surface material metadata\n"
	"\n[material]\n; catalog_id = mod:material_id\nname = New Material\nmaterial_file = material.json\n"
	"; texture_archive = dependencies/assets/texture/texture.qvtexture\n"
	"; effect_archive = dependencies/assets/effect/effect.qveffect\n";

// The active key is file_path, whereas the skin and HUD templates use texture_file. The getters
// compare key names exactly, so the two spellings are not interchangeable.
const char s_Texture[] =
	"; texture.ini - reusable texture metadata\n"
	"\n[texture]\n; catalog_id = mod:texture_id\nname = New Texture\nfile_path = texture.png\n; texture_file = texture.tga\n";

// The suggested target uses a "base:" id while the suggested catalog_id uses "mod:", showing the
// two prefixes side by side.
const char s_Skin[] =
	"; skin.ini - character or surface skin metadata\n"
	"\n[skin]\n; catalog_id = mod:skin_id\nname = New Skin\n; target = base:character\ntexture_file = texture.tga\n"
	"; material_archive = dependencies/assets/material/material.qvmaterial\n";

// Both the graph and the timeline are active lines, so a new effect names two files from the
// start.
const char s_Effect[] =
	"; effect.ini - reusable visual/feedback effect metadata\n"
	"\n[effect]\n; catalog_id = mod:effect_id\nname = New Effect\neffect_file = effect.graph.json\ntimeline_file = timeline.json\n"
	"; texture_archive = dependencies/assets/texture/texture.qvtexture\n"
	"; audio_archive = dependencies/assets/audio/effect.qvsfx\n";

// health is read as text until iniGetInt or iniGetFloat converts it, so a modder may write any
// number here without quotes.
const char s_Prop[] =
	"; prop.ini - reusable spawnable prop metadata\n"
	"\n[prop]\n; catalog_id = mod:prop_id\nname = New Prop\nprop_key = object\nmodel_file = model.gltf\nhealth = 100\n"
	"; flags = 0\n; behavior_graph = behavior.graph.json\n";

// Only name and model_file are active; physics and behavior stay off until their lines are
// uncommented.
const char s_Vehicle[] =
	"; vehicle.ini - reusable vehicle metadata\n"
	"\n[vehicle]\n; catalog_id = mod:vehicle_id\nname = New Vehicle\nmodel_file = model.gltf\n; physics_file = physics.json\n"
	"; behavior_graph = behavior.graph.json\n";

// The mission graph is the one active file reference. The scenario, objectives and briefing lines
// are suggestions.
const char s_Mission[] =
	"; mission.ini - mission wrapper metadata\n"
	"\n[mission]\n; catalog_id = mod:mission_id\nname = New Mission\n"
	"; scenario_archive = dependencies/assets/scenario/mission.qvscenario\nmission_graph_file = mission.graph.json\n"
	"; objectives_file = objectives.json\n; briefing_file = briefing.json\n";

// This kind has no name line, and its commented deps value shows a comma-separated list. The
// parser keeps such a list as one string, so splitting it is left to whoever reads the key.
const char s_Head[] =
	"; head.ini - external multiplayer head metadata\n"
	"\n[head]\n; catalog_id = mod:head_id\nrig_class = human_male_neck_standard\n; requirefeature = 0\n"
	"\n[model]\nmodel_file = model.gltf\n; scale = 1.0\n; animscale = 1.0\n"
	"\n[dependencies]\n; deps = mod:shared_texture, mod:blink_animation\n";

// The visible name is stored under display_name rather than name. rig_class starts with the same
// value as in the head template.
const char s_Body[] =
	"; body.ini - external multiplayer body metadata\n"
	"\n[body]\n; catalog_id = mod:body_id\ndisplay_name = New Body\nrig_class = human_male_neck_standard\n"
	"; name_langid = 0\n; requirefeature = 0\n"
	"\n[model]\nmodel_file = model.gltf\n; hand_model_file = hand.gltf\n; scale = 1.0\n; animscale = 1.0\n"
	"\n[dependencies]\n; deps = mod:walk_animation, mod:body_texture\n";

// geometry_file is the single active pair. The [music] header still does no harm without active
// lines, since later headers store nothing.
const char s_Arena[] =
	"; arena.ini - external map/arena metadata\n"
	"\n[arena]\n; catalog_id = mod:arena_id\n; name_langid = 0\n; requirefeature = 0\n"
	"\n[geometry]\ngeometry_file = geometry.obj\n; collision_file = collision.obj\n; pads_file = pads.ini\n"
	"; setup_file = setup.ini\n"
	"\n[music]\n; music_file = audio/music/track/music.ini\n";

// With 20 active pairs this is the longest template. The parser drops pairs beyond INI_MAX_PAIRS
// without a message, so check that limit before adding lines. The parser knows no alternatives
// either: mode reads back as the literal text "mp|solo" until a modder edits it.
const char s_Scenario[] =
	"; scenario.ini - external scenario source metadata\n"
	"\n[scenario]\n; catalog_id = mod:scenario_id\nname = New Scenario\nmode = mp|solo\n"
	"\n[source]\nscene_file = scene.glb\nscene_format = GLB\nruntime_source_file = scene.glb\n"
	"; collision_file = collision.obj\ncollision_fallback = override\n"
	"\n[setup]\nportals_file = portals.json\npads_file = pads.json\nspawns_file = spawns.json\nvolumes_file = volumes.json\n"
	"objects_file = objects.json\nsetup_fields_file = setup.fields.json\nai_lists_file = ai/ailists.json\n"
	"objectives_file = objectives.json\nnavigation_file = navigation.ini\nwaypoints_file = navigation/waypoints.json\n"
	"waygroups_file = navigation/waygroups.json\ncovers_file = navigation/covers.json\n"
	"paths_file = navigation/paths.json\nlevel_graph_file = level.graph.json\n; rooms_file = rooms.obj\n";

// scenario_tags shows another comma list that the parser would store as a single value.
const char s_Gamemode[] =
	"; gamemode.ini - Combat Simulator/custom rules metadata\n"
	"\n[gamemode]\n; catalog_id = mod:gamemode_id\nname = New Game Mode\nmode_key = custom\nmin_players = 2\n"
	"max_players = 8\nteam_based = 0\nrules_file = rules.json\n; scenario_tags = combat,classic\n; requirefeature = 0\n";

// The header is [bot_profile], so the parsed type is "bot_profile" even when the template was
// looked up as "botprofile".
const char s_BotProfile[] =
	"; botprofile.ini - reusable bot skill/personality metadata\n"
	"\n[bot_profile]\n; catalog_id = mod:bot_profile_id\ntype_key = general\ndifficulty_key = normal\n"
	"profile_file = profile.json\n; target_body = base:body_id\n; name_langid = 0\n; requirefeature = 0\n"
	"; character_archive = dependencies/assets/character/bot.qvcharacter\n";

// hud_key and texture_file are active, while the font archive is optional.
const char s_Hud[] =
	"; hud.ini - reusable gameplay HUD composition metadata\n"
	"\n[hud]\n; catalog_id = mod:hud_id\nname = New HUD\nhud_key = crosshair\ntexture_file = texture.png\n"
	"; font_archive = dependencies/assets/font/body.qvfont\n";

// A theme needs just its name and theme_file; the five archive lines show how it can pull in other
// components.
const char s_Theme[] =
	"; theme.ini - menu/UI theme bundle metadata\n"
	"\n[theme]\n; catalog_id = mod:theme_id\nname = New Theme\ntheme_file = theme.json\n"
	"; ui_archive = dependencies/assets/ui/chrome.qvui\n; font_archive = dependencies/assets/font/body.qvfont\n"
	"; audio_archive = dependencies/assets/audio/click.qvsfx\n; music_archive = dependencies/assets/music/menu.qvsong\n"
	"; effect_archive = dependencies/assets/effects/glow.qveffect\n";

// frame_count starts at 0 and is an active line, so a getter returns that 0 and not the caller's
// default.
const char s_Animation[] =
	"; animation.ini - external animation metadata\n"
	"\n[animation]\n; catalog_id = mod:animation_id\nname = New Animation\nframe_count = 0\n; target_body = mod:body_id\n"
	"\n[source]\nanimation_file = animation.gltf\n; category = weapon_animation\n";

// The first header is [audio], so voice, music and sound files all parse to type "audio" and
// audio_category tells them apart. Uncommenting an empty line such as "transcript =" stores an
// empty value, which iniGet returns instead of its default.
const char s_Voice[] =
	"; voice.ini - external voice metadata\n"
	"\n[audio]\nname = New Voice Line\naudio_category = voice\nduration_ms = 0\n"
	"\n[source]\n; Voice authoring supports WAV or MP3.\nfile_path = sample.wav\n; file_path = sample.mp3\n"
	"\n[voice]\n; actor = unknown\n; transcript =\n; language =\n; context =\n";

// The alternatives repeat the key file_path. iniGet returns the first match, so a modder who
// switches on the MP3 line must also remove the OGG line above it.
const char s_Music[] =
	"; music.ini - external music metadata\n"
	"\n[audio]\nname = New Music Track\naudio_category = music\nduration_ms = 0\n"
	"\n[source]\n; Music authoring supports OGG, MP3, or WAV.\nfile_path = track.ogg\n; file_path = track.mp3\n"
	"; file_path = track.wav\n; midi_file = track.mid\n";

// This text serves both "sfx" and "audio". It isn't the layout of a mod's audio.ini:
// modmgrReadAudioIniBuf reads the key category and takes file_path only inside [audio].
const char s_Sfx[] =
	"; sound.ini - external SFX metadata\n"
	"\n[audio]\nname = New Audio\naudio_category = sfx\nduration_ms = 0\n"
	"\n[source]\n; SFX authoring uses WAV.\nfile_path = sample.wav\n"
	"\n[voice]\n; actor = unknown\n; transcript =\n; language =\n; context =\n";

// Both texture_file lines use one key, so the upper one wins if both are active.
const char s_Ui[] =
	"; ui.ini - external UI texture metadata\n"
	"\n[ui]\nname = New UI Texture\n; catalog_id = mod:ui_texture\n"
	"\n[source]\n; UI texture authoring supports PNG or TGA.\ntexture_file = texture.png\n; texture_file = texture.tga\n"
	"\n[nine_slice]\n; left = 0\n; right = 0\n; top = 0\n; bottom = 0\n; edge_mode = stretch\n; center_mode = stretch\n";

// size_px is the one active rendering value. The suggested booleans are words, which iniGetInt
// would not turn into 1.
const char s_Font[] =
	"; font.ini - external UI font metadata\n"
	"\n[font]\nname = New Font\n; catalog_id = mod:font_name\n"
	"\n[source]\n; Font authoring supports TTF or OTF.\nfont_file = font.ttf\n; font_file = font.otf\n"
	"\n[rendering]\nsize_px = 24\n; oversample_v = 2\n; shadow = false\n; glow = false\n";

// Explanatory comments sit directly above the key they describe. bank_id is active and reads as -1
// until it is edited.
const char s_Lang[] =
	"; lang.ini - external UTF-8 language-bank metadata\n"
	"\n[lang]\n; LANGBANK_* slot to override or provide.\nbank_id = -1\n; locale = en\n"
	"\n[source]\n; strings.json is editable JSON with indexed text entries.\nstrings_file = strings.json\n"
	"; strings = strings.json\n";

// Three texts are reachable under two kinds each: botprofile and bot_profile, sfx and audio, lang
// and language. A new template needs a row here, or the lookup returns null for it.
const TemplateRow s_Templates[] = {
	{ "weapon", s_Weapon }, { "projectile", s_Projectile }, { "entity", s_Entity }, { "material", s_Material },
	{ "texture", s_Texture }, { "skin", s_Skin }, { "effect", s_Effect }, { "prop", s_Prop },
	{ "vehicle", s_Vehicle }, { "mission", s_Mission }, { "head", s_Head }, { "body", s_Body },
	{ "arena", s_Arena }, { "scenario", s_Scenario }, { "gamemode", s_Gamemode }, { "botprofile", s_BotProfile },
	{ "bot_profile", s_BotProfile }, { "hud", s_Hud }, { "theme", s_Theme }, { "animation", s_Animation },
	{ "voice", s_Voice }, { "music", s_Music }, { "sfx", s_Sfx }, { "audio", s_Sfx }, { "ui", s_Ui },
	{ "font", s_Font }, { "lang", s_Lang }, { "language", s_Lang },
};

} // namespace

// Scans the table from the top with an exact, case-sensitive comparison, so "weapon" is found but
// "Weapon" gives null. The caller gets the constant itself and must not change or free it.
const char *modiniTemplateForKind(const char *kind)
{
	// strcmp must not be given a null pointer, so this check has to come before the loop.
	if (!kind) {
		return nullptr;
	}
	for (const TemplateRow &row : s_Templates) {
		if (strcmp(row.kind, kind) == 0) {
			return row.text;
		}
	}
	return nullptr;
}
