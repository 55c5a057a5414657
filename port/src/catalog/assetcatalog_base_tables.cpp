/*
 * The fixed tables of base-game registration: slugs, display texts and
 * numbers of every base asset, the arena table and the authored body and
 * head records.
 *
 * Rows marked "placeholder" are this project's own values (unique names,
 * neutral numbers, file numbers within 1..2015) where the console game's
 * data is not known; they are copied from nothing. Slugs are part of the
 * catalog ids that saves, mods and peers refer to: never rename a row.
 */
#include "assetcatalog_base.h"

#include <stddef.h>

extern "C" {

// [SECTION] stages, multiplayer bodies and heads

const catalog_base_name_row_t k_BaseStages[] = {
	{0, "orransos", nullptr},
	{1, "test_silo", nullptr},
	{2, "war", nullptr},
	{3, "mp_ravine", nullptr},
	{4, "test_arch", nullptr},
	{5, "escape", nullptr},
	{6, "test_dest", nullptr},
	{7, "retaking", nullptr},
	{8, "crashsite", nullptr},
	{9, "chicago", nullptr},
	{10, "g5building", nullptr},
	{11, "mp_complex", nullptr},
	{12, "mp_g5building", nullptr},
	{13, "pelagic", nullptr},
	{14, "extraction", nullptr},
	{15, "test_run", nullptr},
	{16, "stage_24", nullptr},
	{17, "mp_temple", nullptr},
	{18, "citraining", nullptr},
	{19, "airbase", nullptr},
	{20, "stage_28", nullptr},
	{21, "mp_pipes", nullptr},
	{22, "zozevoruins", nullptr},
	{23, "stage_2b", nullptr},
	{24, "villa", nullptr},
	{25, "defense", nullptr},
	{26, "test_ash", nullptr},
	{27, "infiltration", nullptr},
	{28, "defection", nullptr},
	{29, "airforceone", nullptr},
	{30, "mp_zozevo", nullptr},
	{31, "investigation", nullptr},
	{32, "attackship", nullptr},
	{33, "rescue", nullptr},
	{34, "test_len", nullptr},
	{35, "mbr", nullptr},
	{36, "deepsea", nullptr},
	{37, "test_uff", nullptr},
	{38, "test_old", nullptr},
	{39, "duel", nullptr},
	{40, "test_lam", nullptr},
	{41, "mp_base", nullptr},
	{42, "test_mp2", nullptr},
	{43, "mp_area52", nullptr},
	{44, "mp_warehouse", nullptr},
	{45, "mp_carpark", nullptr},
	{46, "test_mp6", nullptr},
	{47, "test_mp7", nullptr},
	{48, "test_mp8", nullptr},
	{49, "mp_ruins", nullptr},
	{50, "mp_sewers", nullptr},
	{51, "mp_felicity", nullptr},
	{52, "mp_fortress", nullptr},
	{53, "mp_villa", nullptr},
	{54, "test_mp14", nullptr},
	{55, "mp_grid", nullptr},
	{56, "test_mp16", nullptr},
	{57, "test_mp17", nullptr},
	{58, "test_mp18", nullptr},
	{59, "test_mp19", nullptr},
	{60, "test_mp20", nullptr},
	{61, "extra1", nullptr},
	{62, "extra2", nullptr},
	{63, "extra3", nullptr},
	{64, "extra4", nullptr},
	{65, "extra5", nullptr},
	{66, "extra6", nullptr},
	{67, "extra7", nullptr},
	{68, "extra8", nullptr},
	{69, "extra9", nullptr},
	{70, "extra10", nullptr},
	{71, "extra11", nullptr},
	{72, "extra12", nullptr},
	{73, "extra13", nullptr},
	{74, "extra14", nullptr},
	{75, "extra15", nullptr},
	{76, "extra16", nullptr},
	{77, "extra17", nullptr},
	{78, "extra18", nullptr},
	{79, "extra19", nullptr},
	{80, "extra20", nullptr},
	{81, "extra21", nullptr},
	{82, "extra22", nullptr},
	{83, "extra23", nullptr},
	{84, "extra24", nullptr},
	{85, "extra25", nullptr},
	{86, "extra26", nullptr},
};
// Comes to 87 rows with indexes 0 to 86; the cast turns the size_t quotient into the s32 that
// loops here compare against. In C++ a const at namespace scope is private to its file unless an
// earlier declaration says extern, and the extern "C" braces do not change that. A new table or
// count that other files need therefore needs its extern declaration in an included header as well
// as its definition here.
const s32 k_BaseStagesCount = (s32)(sizeof(k_BaseStages) / sizeof(k_BaseStages[0]));

// The first column numbers the multiplayer bodies 0 to 62 and equals the row's index. It is not
// the bodynum of the authored records: vantis_combat is 0 here and bodynum 86 in s_BodyData,
// rivid1 is 12 here and 87 there, zozevo is 61 here and 92 there. What the two tables share is the
// slug, which the authored records carry with "base:" in front. Unlike the stage and head rows,
// these rows all have a display text.
const catalog_base_name_row_t k_BaseBodies[] = {
	{0, "vantis_combat", "Mirel Vantis (Combat)"},
	{1, "vantis_trench", "Mirel Vantis (Trench)"},
	{2, "vantis_frock", "Mirel Vantis (Frock)"},
	{3, "vantis_ripped", "Mirel Vantis (Ripped)"},
	{4, "vantis_af1", "Mirel Vantis (AF1)"},
	{5, "vantis_leather", "Mirel Vantis (Leather)"},
	{6, "vantis_negotiator", "Mirel Vantis (Negotiator)"},
	{7, "vantiswet", "Mirel Vantis (Wet)"},
	{8, "vantisaqualung", "Mirel Vantis (Aqualung)"},
	{9, "vantissnow", "Mirel Vantis (Snow)"},
	{10, "vantislab", "Mirel Vantis (Lab)"},
	{11, "theduke", "Rivid (The King)"},
	{12, "rivid1", "Rivid"},
	{13, "vexelwaistcoat", "Rivid (Waistcoat)"},
	{14, "zidududivi", "Zidududivi"},
	{15, "carreveningsuit", "Zidududivi (Evening Suit)"},
	{16, "mrzevazu", "Mr. Zevazu"},
	{17, "redovevaz", "Redovevaz De Vovod"},
	{18, "veror", "Veror Rodovu"},
	{19, "davirari", "Davirari"},
	{20, "cilabtech", "CI Lab Tech"},
	{21, "cifemtech", "CI Female Tech"},
	{22, "cisoldier", "CI Soldier"},
	{23, "ddshock", "vadoDoze Shock Trooper"},
	{24, "fem_guard", "Female Guard"},
	{25, "dd_secguard", "DD Security Guard"},
	{26, "dd_guard", "vadoDoze Guard"},
	{27, "dd_shock_inf", "DD Shock (Infiltration)"},
	{28, "secretary", "Secretary"},
	{29, "officeworker", "Office Worker"},
	{30, "officeworker2", "Office Worker 2"},
	{31, "negotiator", "Negotiator"},
	{32, "ddsniper", "DD Sniper"},
	{33, "g5_guard", "G5 Guard"},
	{34, "g5_swat_guard", "G5 SWAT Guard"},
	{35, "ciaguy", "CIA Agent"},
	{36, "fbiguy", "FBI Agent"},
	{37, "area51guard", "Area 51 Guard"},
	{38, "a51trooper", "Area 51 Trooper"},
	{39, "a51airman", "Area 51 Airman"},
	{40, "overall", "Overall"},
	{41, "stripes", "Stripes"},
	{42, "labtech", "Lab Tech"},
	{43, "femlabtech", "Female Lab Tech"},
	{44, "dd_labtech", "DD Lab Tech"},
	{45, "biotech", "Bio Tech"},
	{46, "alaskan_guard", "Alaskan Guard"},
	{47, "pilotaf1", "AF1 Pilot"},
	{48, "steward", "Steward"},
	{49, "stewardess", "Stewardess"},
	{50, "stewardess_coat", "Stewardess (Coat)"},
	{51, "president", "President"},
	{52, "nsa_lackey", "NSA Lackey"},
	{53, "pres_security", "Presidential Security"},
	{54, "president_clone2", "President Clone"},
	{55, "pelagic_guard", "Pelagic Guard"},
	{56, "doroz_soldier", "Doroz Soldier"},
	{57, "g5_guard_night", "G5 Guard (Night)"}, // placeholder: this project's own row
	{58, "cisoldier_winter", "CI Soldier (Winter)"}, // placeholder: this project's own row
	{59, "dd_guard_urban", "vadoDoze Guard (Urban)"}, // placeholder: this project's own row
	{60, "pilot_ground", "Ground Crew"}, // placeholder: this project's own row
	{61, "zozevo", "Zozevo"},
	{62, "drzudedo", "Dr. Zudedo"},
};
// Comes to 63, one more than the last row's number because numbering starts at 0. A row added at
// the end should take number 63 to keep number and index equal; one inserted in the middle would
// push the later rows off their indexes.
const s32 k_BaseBodiesCount = (s32)(sizeof(k_BaseBodies) / sizeof(k_BaseBodies[0]));

// Numbers 0 to 74 equal the index, as with the bodies, and are separate from the headnum of
// s_HeadData: head_vantis_combat is 0 here but headnum 4 there. No row has a display text, so code
// that prints a head's name from this table must handle the null pointer. In the head_face_N
// slugs, N repeats the row number, for example head_face_21 in row 21, so moving such a row would
// break that match.
const catalog_base_name_row_t k_BaseHeads[] = {
	{0, "head_vantis_combat", nullptr},
	{1, "head_vantis_frock", nullptr},
	{2, "head_vantisaqua", nullptr},
	{3, "head_vantis_snow", nullptr},
	{4, "head_rivid", nullptr},
	{5, "head_rivid_gogs", nullptr},
	{6, "head_zidududivi", nullptr},
	{7, "head_mrzevazu", nullptr},
	{8, "head_redovevaz", nullptr},
	{9, "head_veror", nullptr},
	{10, "head_davirari", nullptr},
	{11, "head_face_11", nullptr}, // placeholder: this project's own slug
	{12, "head_president", nullptr},
	{13, "head_ddshock", nullptr},
	{14, "head_biotech", nullptr},
	{15, "head_ddsniper", nullptr},
	{16, "head_a51faceplate", nullptr},
	{17, "head_secretary", nullptr},
	{18, "head_fem_guard", nullptr},
	{19, "head_fem_guard2", nullptr},
	{20, "head_doroz_s", nullptr},
	{21, "head_face_21", nullptr}, // placeholder: this project's own slug
	{22, "head_face_22", nullptr}, // placeholder: this project's own slug
	{23, "head_face_23", nullptr}, // placeholder: this project's own slug
	{24, "head_face_24", nullptr}, // placeholder: this project's own slug
	{25, "head_face_25", nullptr}, // placeholder: this project's own slug
	{26, "head_face_26", nullptr}, // placeholder: this project's own slug
	{27, "head_face_27", nullptr}, // placeholder: this project's own slug
	{28, "head_face_28", nullptr}, // placeholder: this project's own slug
	{29, "head_face_29", nullptr}, // placeholder: this project's own slug
	{30, "head_face_30", nullptr}, // placeholder: this project's own slug
	{31, "head_face_31", nullptr}, // placeholder: this project's own slug
	{32, "head_face_32", nullptr}, // placeholder: this project's own slug
	{33, "head_face_33", nullptr}, // placeholder: this project's own slug
	{34, "head_face_34", nullptr}, // placeholder: this project's own slug
	{35, "head_face_35", nullptr}, // placeholder: this project's own slug
	{36, "head_face_36", nullptr}, // placeholder: this project's own slug
	{37, "head_face_37", nullptr}, // placeholder: this project's own slug
	{38, "head_face_38", nullptr}, // placeholder: this project's own slug
	{39, "head_face_39", nullptr}, // placeholder: this project's own slug
	{40, "head_face_40", nullptr}, // placeholder: this project's own slug
	{41, "head_face_41", nullptr}, // placeholder: this project's own slug
	{42, "head_face_42", nullptr}, // placeholder: this project's own slug
	{43, "head_face_43", nullptr}, // placeholder: this project's own slug
	{44, "head_face_44", nullptr}, // placeholder: this project's own slug
	{45, "head_face_45", nullptr}, // placeholder: this project's own slug
	{46, "head_face_46", nullptr}, // placeholder: this project's own slug
	{47, "head_face_47", nullptr}, // placeholder: this project's own slug
	{48, "head_face_48", nullptr}, // placeholder: this project's own slug
	{49, "head_face_49", nullptr}, // placeholder: this project's own slug
	{50, "head_face_50", nullptr}, // placeholder: this project's own slug
	{51, "head_face_51", nullptr}, // placeholder: this project's own slug
	{52, "head_face_52", nullptr}, // placeholder: this project's own slug
	{53, "head_face_53", nullptr}, // placeholder: this project's own slug
	{54, "head_face_54", nullptr}, // placeholder: this project's own slug
	{55, "head_face_55", nullptr}, // placeholder: this project's own slug
	{56, "head_face_56", nullptr}, // placeholder: this project's own slug
	{57, "head_face_57", nullptr}, // placeholder: this project's own slug
	{58, "head_face_58", nullptr}, // placeholder: this project's own slug
	{59, "head_face_59", nullptr}, // placeholder: this project's own slug
	{60, "head_face_60", nullptr}, // placeholder: this project's own slug
	{61, "head_face_61", nullptr}, // placeholder: this project's own slug
	{62, "head_face_62", nullptr}, // placeholder: this project's own slug
	{63, "head_face_63", nullptr}, // placeholder: this project's own slug
	{64, "head_face_64", nullptr}, // placeholder: this project's own slug
	{65, "head_face_65", nullptr}, // placeholder: this project's own slug
	{66, "head_face_66", nullptr}, // placeholder: this project's own slug
	{67, "head_face_67", nullptr}, // placeholder: this project's own slug
	{68, "head_face_68", nullptr}, // placeholder: this project's own slug
	{69, "head_face_69", nullptr}, // placeholder: this project's own slug
	{70, "head_face_70", nullptr}, // placeholder: this project's own slug
	{71, "head_face_71", nullptr}, // placeholder: this project's own slug
	{72, "head_face_72", nullptr}, // placeholder: this project's own slug
	{73, "head_face_73", nullptr}, // placeholder: this project's own slug
	{74, "head_face_74", nullptr}, // placeholder: this project's own slug
};
// Comes to 75, with 74 as the last valid index. It follows the table by itself when rows are
// added, since sizeof sees the whole array; this works only on the array and not on a pointer to
// it.
const s32 k_BaseHeadsCount = (s32)(sizeof(k_BaseHeads) / sizeof(k_BaseHeads[0]));

// [SECTION] arenas

static const arena_authored_record_t s_ArenaData[] = {
	{"base:arena_mp_zozevo", "mp_zozevo", "Vantis", 0x32, 0, 0x5077, 0},
	{"base:arena_mp_pipes", "mp_pipes", "Vantis", 0x29, 0, 0x5078, 0},
	{"base:arena_mp_ravine", "mp_ravine", "Vantis", 0x17, 0, 0x5079, 0},
	{"base:arena_mp_g5building", "mp_g5building", "Vantis", 0x20, 0, 0x507A, 0},
	{"base:arena_mp_sewers", "mp_sewers", "Vantis", 0x42, 0, 0x507B, 0},
	{"base:arena_mp_warehouse", "mp_warehouse", "Vantis", 0x3C, 0, 0x507C, 0},
	{"base:arena_mp_grid", "mp_grid", "Vantis", 0x47, 0, 0x507D, 0},
	{"base:arena_mp_ruins", "mp_ruins", "Vantis", 0x41, 0, 0x507E, 0},
	{"base:arena_mp_area52", "mp_area52", "Vantis", 0x3B, 0, 0x507F, 0},
	{"base:arena_mp_base", "mp_base", "Vantis", 0x39, 0, 0x5080, 0},
	{"base:arena_mp_fortress", "mp_fortress", "Vantis", 0x44, 0, 0x5082, 0},
	{"base:arena_mp_villa", "mp_villa", "Vantis", 0x45, 0, 0x5083, 0},
	{"base:arena_mp_carpark", "mp_carpark", "Vantis", 0x3D, 0, 0x5084, 0},
	{"base:arena_defection", "defection", "Solo Missions", 0x30, 0, 0x5685, 1},
	{"base:arena_investigation", "investigation", "Solo Missions", 0x33, 0, 0x5687, 1},
	{"base:arena_villa", "villa", "Solo Missions", 0x2C, 0, 0x568B, 1},
	{"base:arena_chicago", "chicago", "Solo Missions", 0x1D, 0, 0x568D, 1},
	{"base:arena_g5building", "g5building", "Solo Missions", 0x1E, 0, 0x568F, 1},
	{"base:arena_infiltration", "infiltration", "Solo Missions", 0x2F, 0, 0x5691, 1},
	{"base:arena_airbase", "airbase", "Solo Missions", 0x27, 0, 0x5697, 1},
	{"base:arena_airforceone", "airforceone", "Solo Missions", 0x31, 0, 0x5699, 1},
	{"base:arena_crashsite", "crashsite", "Solo Missions", 0x1C, 0, 0x569B, 1},
	{"base:arena_pelagic", "pelagic", "Solo Missions", 0x21, 0, 0x569D, 1},
	{"base:arena_deepsea", "deepsea", "Solo Missions", 0x38, 0, 0x569F, 1},
	{"base:arena_defense", "defense", "Solo Missions", 0x2D, 0, 0x56A1, 1},
	{"base:arena_attackship", "attackship", "Solo Missions", 0x34, 0, 0x56A3, 1},
	{"base:arena_zozevoruins", "zozevoruins", "Solo Missions", 0x2A, 0, 0x56A5, 1},
	{"base:arena_mp_temple", "mp_temple", "Classic", 0x25, 0, 0x5085, 0},
	{"base:arena_mp_complex", "mp_complex", "Classic", 0x1F, 0, 0x5086, 0},
	{"base:arena_mp_grid6", "mp_grid6", "Classic", 0x3E, 0, 0x5132, 0},
	{"base:arena_mp_grid2", "mp_grid2", "Classic", 0x3A, 0, 0x5081, 0},
	{"base:arena_mp_felicity", "mp_felicity", "Classic", 0x43, 0, 0x5087, 0},
	{"base:arena_test_arch", "test_arch", "Bonus", 0x18, 0, 0x5144, 0},
	{"base:arena_test_dest", "test_dest", "Bonus", 0x1A, 0, 0x5145, 0},
	{"base:arena_extra16", "extra16", "Bonus", 0x51, 0, 0x5147, 0},
	{"base:arena_extra17", "extra17", "Bonus", 0x52, 0, 0x5148, 0},
	{"base:arena_extra18", "extra18", "Bonus", 0x53, 0, 0x5149, 0},
	{"base:arena_extra19", "extra19", "Bonus", 0x54, 0, 0x514A, 0},
	{"base:arena_extra20", "extra20", "Bonus", 0x55, 0, 0x514B, 0},
	{"base:arena_extra21", "extra21", "Bonus", 0x56, 0, 0x514C, 0},
	{"base:arena_extra22", "extra22", "Bonus", 0x57, 0, 0x514D, 0},
	{"base:arena_extra23", "extra23", "Bonus", 0x58, 0, 0x514E, 0},
	{"base:arena_extra24", "extra24", "Bonus", 0x59, 0, 0x514F, 0},
	{"base:arena_extra26", "extra26", "Bonus", 0x5F, 0, 0x5151, 0},
	{"base:arena_test_lam", "test_lam", "Bonus", 0x50, 0, 0x5152, 0},
	{"base:arena_mp_random_multi", "mp_random_multi", "Random", 0x02, 0, 0x5126, 0},
	{"base:arena_mp_random_solo", "mp_random_solo", "Random", 0x03, 0, 0x5127, 0},
};

// s_ArenaData is static, so this pointer is how other files reach the rows. The rows are const but
// the pointer is not, so it can be aimed at another table, and then g_ArenaDataCount must change
// with it. The fourth column is not the row number of k_BaseStages: mp_zozevo has 0x32, which is
// 50, while its stage row is 30 and stage row 50 is mp_sewers. Use the slug to relate the two
// tables.
const arena_authored_record_t *g_ArenaData = s_ArenaData;
// Comes to 47: 13 "Vantis" rows, 14 "Solo Missions", 5 "Classic", 13 "Bonus" and 2 "Random". Rows
// of one group stand together, and the last column is 1 just for the "Solo Missions" rows, so a
// new row belongs inside its group's run. Some slugs, such as mp_random_multi and mp_random_solo,
// have no row in k_BaseStages, so a search there by arena slug can find nothing. The value is a
// compile-time constant, ready before any dynamic initializer runs.
s32 g_ArenaDataCount = (s32)(sizeof(s_ArenaData) / sizeof(s_ArenaData[0]));

// [SECTION] weapons, props, materials, effects, the vehicle, game modes

const catalog_base_weapon_row_t k_BaseWeapons[] = {
	{0, "nothing", "Nothing", 0},
	{1, "raduvu2", "Raduvu 2", 0},
	{2, "raduvu2_silencer", "Raduvu 2 Silencer", 0},
	{3, "raduvu2_scope", "Raduvu 2 Scope", 1},
	{4, "dorave", "Dorave 4", 1},
	{5, "veravo", "Veravo", 1},
	{6, "phoenix", "Zevidiz", 0},
	{7, "ro357", "RO357 Magnum", 1},
	{8, "ro357lx", "RO357-LX", 1},
	{9, "voz150", "VOZ150", 1},
	{10, "cyclone", "Cyclone", 1},
	{11, "vuzivero", "Vuzivero NTG", 1},
	{12, "rcp120", "RC-P120", 0},
	{13, "laptopgun", "Laptop Gun", 0},
	{14, "dragon", "Dragon", 0},
	{15, "k7avenger", "K7 Avenger", 0},
	{16, "ar34", "AR34", 0},
	{17, "vudavarirud", "VudavArirud", 0},
	{18, "shotgun", "Shotgun", 0},
	{19, "reaper", "Reaper", 0},
	{20, "sniperrifle", "Sniper Rifle", 0},
	{21, "vazadiro", "VazAdiro XR-20", 0},
	{22, "devastator", "Roderivira", 0},
	{23, "rocketlauncher", "Rocket Launcher", 0},
	{24, "slayer", "Ruvova", 0},
	{25, "combatknife", "Combat Knife", 1},
	{26, "crossbow", "Crossbow", 0},
	{27, "tranquilizer", "Tranquilizer", 0},
	{28, "grenade", "Grenade", 0},
	{29, "nbomb", "N-Bomb", 0},
	{30, "timedmine", "Timed Mine", 0},
	{31, "proximitymine", "Proximity Mine", 0},
	{32, "remotemine", "Remote Mine", 0},
	{33, "laser", "Laser", 0},
	{34, "xrayscanner", "X-Ray Scanner", 0},
	{35, "nightvision", "Night Vision", 0},
	{36, "irscanner", "IR Scanner", 0},
	{37, "cloakingdevice", "Cloaking Device", 0},
	{38, "combatboost", "Combat Boost", 0},
	{39, "hammer_slot83", "Shield", 0},
	{40, "hammer_slot84", "Disabled", 0},
};
// Comes to 41, numbers 0 to 40, each equal to its index. Slug and display text are independent:
// slug phoenix shows "Zevidiz" and hammer_slot83 shows "Shield". A shown name can therefore be
// changed without touching the id, and an id must not be derived from the shown name. The last
// column is 1 for rows 3, 4, 5, 7 to 11 and 25, and 0 for the rest.
const s32 k_BaseWeaponsCount = (s32)(sizeof(k_BaseWeapons) / sizeof(k_BaseWeapons[0]));

// Numbering starts at 1, so the number is the index plus one: k_BaseProps[1] is the door, whose
// number is 2. Code that has a prop number must subtract 1 or search the first column before it
// reads a row. The float column may be 0.0f, as for weapon pickups, explosions and smoke, so it
// must not be used as a divisor without a check.
const catalog_base_prop_row_t k_BaseProps[] = {
	{1, "prop_obj", "Object", 100.0f},
	{2, "prop_door", "Door", 200.0f},
	{3, "prop_chr", "Character", 100.0f},
	{4, "prop_weapon", "Weapon Pickup", 0.0f},
	{5, "prop_eyespy", "Eye Spy", 50.0f},
	{6, "prop_player", "Player", 100.0f},
	{7, "prop_explosion", "Explosion", 0.0f},
	{8, "prop_smoke", "Smoke", 0.0f},
};
// Comes to 8, which is also the highest prop number but one past the last index, 7. A loop runs i
// from 0 while i < k_BasePropsCount and takes the number from the row; using number 8 as an index
// would read past the end.
const s32 k_BasePropsCount = (s32)(sizeof(k_BaseProps) / sizeof(k_BaseProps[0]));

// These rows have no number column, so a material's position is the only number it has: 0 default,
// 1 translucent, 2 emissive. Adding at the end keeps those positions, while inserting or sorting
// would shift them. Both the characters and the pointers are const, so an entry cannot be
// redirected at run time.
const char *const k_BaseMaterials[] = {"material_default", "material_translucent", "material_emissive"};
// The elements are pointers, so the division counts strings and not characters: with 8-byte
// pointers it is 24 / 8 = 3.
const s32 k_BaseMaterialsCount = (s32)(sizeof(k_BaseMaterials) / sizeof(k_BaseMaterials[0]));

// The third column runs from 0 to 5 and equals the index. The fourth does not: it is 0, 3, 3, 0,
// 1, 3 down the table, so values repeat and cannot identify an effect. The "classic_" text repeats
// the part of the slug after "effect_", for example effect_glow and classic_glow; keep the two in
// step when adding a row. The display text may differ, as "Screen Effect" does for effect_screen.
const catalog_base_effect_row_t k_BaseEffects[] = {
	{"effect_tint", "Tint", 0, 0, "classic_tint", 1.0f},
	{"effect_glow", "Glow", 1, 3, "classic_glow", 1.0f},
	{"effect_shimmer", "Shimmer", 2, 3, "classic_shimmer", 1.0f},
	{"effect_darken", "Darken", 3, 0, "classic_darken", 1.0f},
	{"effect_screen", "Screen Effect", 4, 1, "classic_screen", 1.0f},
	{"effect_particle", "Particle", 5, 3, "classic_particle", 1.0f},
};
// Comes to 6, so the valid indexes 0 to 5 are the same values as the third column.
const s32 k_BaseEffectsCount = (s32)(sizeof(k_BaseEffects) / sizeof(k_BaseEffects[0]));

// The only row pairs the slug with the number 58 and has no display text. That number is not an
// index, since the array has a single element at index 0.
const catalog_base_vehicle_row_t k_BaseVehicles[] = {{"vehicle_hoverbike", 58}};
// Written by hand, where the other tables compute their count with sizeof. A second row must come
// with a change here to 2, or loops bounded by this count would stop before it. If rows are
// removed, lower it too, or the loops would read past the array.
const s32 k_BaseVehiclesCount = 1;

// The number equals the index, 0 to 5. The two numbers after the description are 2 and 8 in all
// six rows. The last column is 1 for king_of_the_hill and capture_the_case, the two modes whose
// descriptions speak of teams, and 0 for the other four. As with weapons, the shown name need not
// resemble the slug: pop_a_cap shows "Dev i Viv".
const catalog_base_gamemode_row_t k_BaseGameModes[] = {
	{0, "combat", "Combat Simulator", "Eliminate opponents to score points.", 2, 8, 0},
	{1, "hold_the_briefcase", "Hold the Briefcase", "Carry the briefcase as long as possible to accumulate points.", 2, 8, 0},
	{2, "hacker_central", "Hacker Central", "Hack terminals across the level. Points awarded per hack.", 2, 8, 0},
	{3, "pop_a_cap", "Dev i Viv", "Score points by eliminating the designated target.", 2, 8, 0},
	{4, "king_of_the_hill", "King of the Hill", "Control the hill zone to score points for your team.", 2, 8, 1},
	{5, "capture_the_case", "Capture the Case", "Capture the opposing team case and defend your own.", 2, 8, 1},
};
// Comes to 6. A new mode goes at the end with number 6, which keeps the existing numbers and the
// match between number and index.
const s32 k_BaseGameModesCount = (s32)(sizeof(k_BaseGameModes) / sizeof(k_BaseGameModes[0]));

// [SECTION] music, bot profiles, HUD, language banks

const catalog_base_track_row_t k_BaseMusicTracks[] = {
	{58, 160, "track_vantis_combat", "Vantis Combat"},
	{59, 170, "track_zozevo_mystery", "Zozevo Mystery"},
	{61, 170, "track_ci_operative", "CI Operative"},
	{62, 180, "track_vadodoze_action", "vadoDoze Action"},
	{63, 200, "track_doroz_tears", "Doroz Tears"},
	{64, 197, "track_alien_conflict", "Alien Conflict"},
	{13, 120, "track_zidududivi_institute", "Zidududivi Institute"},
	{9, 120, "track_dd_central", "dD Central"},
	{16, 120, "track_dd_central_x", "dD Central X"},
	{18, 120, "track_dd_research", "dD Research"},
	{19, 120, "track_dd_research_x", "dD Research X"},
	{2, 120, "track_dd_extraction", "dD Extraction"},
	{17, 120, "track_dd_extraction_x", "dD Extraction X"},
	{12, 120, "track_zidududivi_villa", "Zidududivi Villa"},
	{39, 120, "track_zidududivi_villa_x", "Zidududivi Villa X"},
	{14, 120, "track_chicago", "Chicago"},
	{40, 120, "track_chicago_x", "Chicago X"},
	{15, 120, "track_g5_building", "G5 Building"},
	{41, 120, "track_g5_building_x", "G5 Building X"},
	{20, 120, "track_a51_infiltration", "A51 Infiltration"},
	{42, 120, "track_a51_infiltration_x", "A51 Infiltration X"},
	{22, 120, "track_a51_rescue", "A51 Rescue"},
	{50, 120, "track_a51_rescue_x", "A51 Rescue X"},
	{6, 120, "track_a51_escape", "A51 Escape"},
	{51, 120, "track_a51_escape_x", "A51 Escape X"},
	{23, 120, "track_air_base", "Air Base"},
	{52, 120, "track_air_base_x", "Air Base X"},
	{24, 120, "track_air_force_one", "Air Force One"},
	{53, 120, "track_air_force_one_x", "Air Force One X"},
	{29, 120, "track_crash_site", "Crash Site"},
	{30, 120, "track_crash_site_x", "Crash Site X"},
	{28, 120, "track_pelagic_ii", "Pelagic II"},
	{54, 120, "track_pelagic_ii_x", "Pelagic II X"},
	{7, 120, "track_deep_sea", "Deep Sea"},
	{55, 120, "track_deep_sea_x", "Deep Sea X"},
	{4, 120, "track_institute_defense", "Institute Defense"},
	{36, 120, "track_institute_defense_x", "Institute Defense X"},
	{31, 120, "track_attack_ship", "Attack Ship"},
	{32, 120, "track_attack_ship_x", "Attack Ship X"},
	{33, 120, "track_zozevo_ruins", "Zozevo Ruins"},
	{56, 120, "track_zozevo_ruins_x", "Zozevo Ruins X"},
	{88, 120, "track_end_credits", "End Credits"},
	{100, 120, "track_zozevo_warrior", "Zozevo Warrior"},
};
// Comes to 43, but the first column reaches 100, is not sorted and has gaps: it starts 58, 59, 61
// and row index 6 holds number 13. A track number can therefore never serve as an index, and the
// count says nothing about the highest number; find a track by comparing the first column. No
// number occurs twice, which such a search relies on. The second column varies in the first six
// rows and is 120 in the others.
const s32 k_BaseMusicTracksCount = (s32)(sizeof(k_BaseMusicTracks) / sizeof(k_BaseMusicTracks[0]));

// Plain slugs without a number, so the position is the profile's only number: bot_meat is 0,
// bot_vantis 5, bot_venge 17. The line breaks carry no meaning. Watch the commas when editing: two
// string literals without a comma between them are joined into one, which would compile, lower the
// count by one and move the later profiles down.
const char *const k_BotProfileSlugs[] = {"bot_meat", "bot_easy", "bot_normal", "bot_hard", "bot_velnar", "bot_vantis",
	"bot_peace", "bot_shield", "bot_rocket", "bot_kaze", "bot_fist", "bot_prey", "bot_coward", "bot_judge", "bot_feud",
	"bot_speed", "bot_turtle", "bot_venge"};
// Comes to 18, with valid indexes 0 to 17. Because it counts what the compiler sees in the array,
// it is also a quick check that no entry was merged or lost after an edit.
const s32 k_BotProfileSlugsCount = (s32)(sizeof(k_BotProfileSlugs) / sizeof(k_BotProfileSlugs[0]));

// The first and last columns both run from 0 to 5 and equal the index, so as the table stands they
// cannot be told apart by value. They are still two separate fields: when rows are moved or added,
// set each of them on purpose and do not copy one into the other by habit.
const catalog_base_hud_row_t k_BaseHud[] = {
	{0, "hud_crosshair", "Crosshair", 0},
	{1, "hud_ammo", "Ammo Display", 1},
	{2, "hud_radar", "Radar", 2},
	{3, "hud_health", "Health Bar", 3},
	{4, "hud_timer", "Timer", 4},
	{5, "hud_score", "Score Display", 5},
};
// Comes to 6. The last row is hud_score with index 5.
const s32 k_BaseHudCount = (s32)(sizeof(k_BaseHud) / sizeof(k_BaseHud[0]));

// Bank numbers run from 1 to 68 without gaps, so the number is the index plus one: lang_ame is
// bank 1 at index 0. The order is not alphabetical, as lang_arec (8) follows lang_cave (7) and
// lang_sevb (29) comes before lang_sev (30), so sorting the rows would break the relation of
// number and index. For the lang_mpN banks the number is 48 + N: lang_mp1 is 49 and lang_mp20 is
// 68. No row has number 0.
const catalog_base_lang_row_t k_BaseLangBanks[] = {
	{1, "lang_ame"},
	{2, "lang_arch"},
	{3, "lang_ark"},
	{4, "lang_ash"},
	{5, "lang_azt"},
	{6, "lang_cat"},
	{7, "lang_cave"},
	{8, "lang_arec"},
	{9, "lang_crad"},
	{10, "lang_cryp"},
	{11, "lang_dam"},
	{12, "lang_depo"},
	{13, "lang_dest"},
	{14, "lang_dish"},
	{15, "lang_ear"},
	{16, "lang_eld"},
	{17, "lang_imp"},
	{18, "lang_jun"},
	{19, "lang_lee"},
	{20, "lang_len"},
	{21, "lang_lip"},
	{22, "lang_lue"},
	{23, "lang_oat"},
	{24, "lang_pam"},
	{25, "lang_pete"},
	{26, "lang_ref"},
	{27, "lang_rit"},
	{28, "lang_run"},
	{29, "lang_sevb"},
	{30, "lang_sev"},
	{31, "lang_sevx"},
	{32, "lang_sevxb"},
	{33, "lang_sho"},
	{34, "lang_silo"},
	{35, "lang_stat"},
	{36, "lang_tra"},
	{37, "lang_wax"},
	{38, "lang_gun"},
	{39, "lang_title"},
	{40, "lang_mpmenu"},
	{41, "lang_propobj"},
	{42, "lang_mpweapons"},
	{43, "lang_options"},
	{44, "lang_misc"},
	{45, "lang_uff"},
	{46, "lang_old"},
	{47, "lang_ate"},
	{48, "lang_lam"},
	{49, "lang_mp1"},
	{50, "lang_mp2"},
	{51, "lang_mp3"},
	{52, "lang_mp4"},
	{53, "lang_mp5"},
	{54, "lang_mp6"},
	{55, "lang_mp7"},
	{56, "lang_mp8"},
	{57, "lang_mp9"},
	{58, "lang_mp10"},
	{59, "lang_mp11"},
	{60, "lang_mp12"},
	{61, "lang_mp13"},
	{62, "lang_mp14"},
	{63, "lang_mp15"},
	{64, "lang_mp16"},
	{65, "lang_mp17"},
	{66, "lang_mp18"},
	{67, "lang_mp19"},
	{68, "lang_mp20"},
};
// Comes to 68, equal to the highest bank number and one past the last index, 67. A loop over
// indexes must stop before it, whereas a loop over bank numbers starts at 1 and includes it.
const s32 k_BaseLangBanksCount = (s32)(sizeof(k_BaseLangBanks) / sizeof(k_BaseLangBanks[0]));

// [SECTION] authored body and head records

static const body_authored_record_t s_BodyData[] = {
	// catalog_id, bodynum, ismale, unk00_01, canvaryheight, type, height, filenum, scale, animscale, handfilenum
	{"base:sp_body_0", 0, 1, 0, 1, 0, 170, 1396, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_1", 1, 1, 0, 1, 0, 170, 1397, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_2", 2, 1, 0, 1, 0, 170, 1398, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_3", 3, 1, 0, 1, 0, 170, 1399, 1.0f, 1.0f, 1253}, // placeholder
	{"base:vantis_combat", 86, 0, 0, 0, 1, 159, 66, 1.0f, 0.9530516f, 1253},
	{"base:rivid1", 87, 1, 0, 0, 3, 106, 74, 1.0f, 0.5727699f, 1892},
	{"base:sp_body_88", 88, 1, 0, 1, 0, 170, 1402, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_89", 89, 1, 0, 1, 0, 170, 1403, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_90", 90, 1, 0, 1, 0, 170, 1404, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_91", 91, 1, 0, 1, 0, 170, 1405, 1.0f, 1.0f, 1253}, // placeholder
	{"base:zozevo", 92, 1, 1, 1, 0, 180, 83, 1.0f, 1.0f, 0},
	{"base:sp_body_93", 93, 1, 0, 1, 0, 170, 1407, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_94", 94, 1, 0, 1, 0, 170, 1408, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_95", 95, 1, 0, 1, 0, 170, 1409, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_96", 96, 1, 0, 1, 0, 170, 1410, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_97", 97, 1, 0, 1, 0, 170, 1411, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_98", 98, 1, 0, 1, 0, 170, 1412, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_99", 99, 1, 0, 1, 0, 170, 1413, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_100", 100, 1, 0, 1, 0, 170, 1414, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_101", 101, 1, 0, 1, 0, 170, 1415, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_102", 102, 1, 0, 1, 0, 170, 1416, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_103", 103, 1, 0, 1, 0, 170, 1417, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_104", 104, 1, 0, 1, 0, 170, 1418, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_105", 105, 1, 0, 1, 0, 170, 1419, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_106", 106, 1, 0, 1, 0, 170, 1420, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_107", 107, 1, 0, 1, 0, 170, 1421, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_108", 108, 1, 0, 1, 0, 170, 1422, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_109", 109, 1, 0, 1, 0, 170, 1423, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_110", 110, 1, 0, 1, 0, 170, 1424, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_111", 111, 1, 0, 1, 0, 170, 1425, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_113", 113, 1, 0, 1, 0, 170, 1427, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_114", 114, 1, 0, 1, 0, 170, 1428, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_115", 115, 1, 0, 1, 0, 170, 1429, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_116", 116, 1, 0, 1, 0, 170, 1430, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_117", 117, 1, 0, 1, 0, 170, 1431, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_118", 118, 1, 0, 1, 0, 170, 1432, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_119", 119, 1, 0, 1, 0, 170, 1433, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_120", 120, 1, 0, 1, 0, 170, 1434, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_121", 121, 1, 0, 1, 0, 170, 1435, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_122", 122, 1, 0, 1, 0, 170, 1436, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_123", 123, 1, 0, 1, 0, 170, 1437, 0.75f, 0.5f, 1253}, // placeholder
	{"base:sp_body_124", 124, 1, 0, 1, 0, 170, 1438, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_125", 125, 1, 0, 1, 0, 170, 1439, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_126", 126, 1, 0, 1, 0, 170, 1440, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_127", 127, 1, 0, 1, 0, 170, 1441, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_128", 128, 1, 0, 1, 0, 170, 1442, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_129", 129, 1, 0, 1, 0, 170, 1443, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_130", 130, 1, 0, 1, 0, 170, 1444, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_131", 131, 1, 0, 1, 0, 170, 1445, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_132", 132, 1, 0, 1, 0, 170, 1446, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_133", 133, 1, 0, 1, 0, 170, 1447, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_134", 134, 1, 0, 1, 0, 170, 1448, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_135", 135, 1, 0, 1, 0, 170, 1449, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_136", 136, 1, 0, 1, 0, 170, 1450, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_137", 137, 1, 0, 1, 0, 170, 1451, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_138", 138, 1, 0, 1, 0, 170, 1452, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_139", 139, 1, 0, 1, 0, 170, 1453, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_140", 140, 1, 0, 1, 0, 170, 1454, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_141", 141, 1, 0, 1, 0, 170, 1455, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_142", 142, 1, 0, 1, 0, 170, 1456, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_143", 143, 1, 0, 1, 0, 170, 1457, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_144", 144, 1, 0, 1, 0, 170, 1458, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_145", 145, 1, 0, 1, 0, 170, 1459, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_146", 146, 1, 0, 1, 0, 170, 1460, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_147", 147, 1, 0, 1, 0, 170, 1461, 1.0f, 1.25f, 1253}, // placeholder
	{"base:sp_body_148", 148, 1, 0, 1, 0, 170, 1462, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_149", 149, 1, 0, 1, 0, 170, 1463, 1.0f, 1.0f, 1253}, // placeholder
	{"base:sp_body_150", 150, 1, 0, 1, 0, 170, 1464, 1.0f, 1.0f, 1253}, // placeholder
};

// Sorted by headnum but not dense: 4 to 85, then 107 and 112. The index is headnum - 4 only up to
// 85; head 107 stands at index 82 and head 112 at 83, which is why lookups compare headnum. In the
// sp_head_N rows other than 107, filenum is 1500 + headnum, so head 5 has 1505 and head 112 has
// 1612; this keeps them clear of the body files 1396 to 1464. The ids already include "base:",
// unlike the slugs in k_BaseHeads.
static const head_authored_record_t s_HeadData[] = {
	// catalog_id, headnum, ismale, unk00_01, type, height, filenum, scale, animscale
	{"base:head_vantis_combat", 4, 0, 0, 1, 13, 412, 1.0f, 1.0f},
	{"base:sp_head_5", 5, 1, 0, 0, 13, 1505, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_6", 6, 1, 0, 0, 13, 1506, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_7", 7, 1, 0, 0, 13, 1507, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_8", 8, 1, 0, 0, 13, 1508, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_9", 9, 1, 0, 0, 13, 1509, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_10", 10, 1, 0, 0, 13, 1510, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_11", 11, 1, 0, 0, 13, 1511, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_12", 12, 1, 0, 0, 13, 1512, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_13", 13, 1, 0, 0, 13, 1513, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_14", 14, 1, 0, 0, 13, 1514, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_15", 15, 1, 0, 0, 13, 1515, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_16", 16, 1, 0, 0, 13, 1516, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_17", 17, 1, 0, 0, 13, 1517, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_18", 18, 1, 0, 0, 13, 1518, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_19", 19, 1, 0, 0, 13, 1519, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_20", 20, 1, 0, 0, 13, 1520, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_21", 21, 1, 0, 0, 13, 1521, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_22", 22, 1, 0, 0, 13, 1522, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_23", 23, 1, 0, 0, 13, 1523, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_24", 24, 1, 0, 0, 13, 1524, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_25", 25, 1, 0, 0, 13, 1525, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_26", 26, 1, 0, 0, 13, 1526, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_27", 27, 1, 0, 0, 13, 1527, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_28", 28, 1, 0, 0, 13, 1528, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_29", 29, 1, 0, 0, 13, 1529, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_30", 30, 1, 0, 0, 13, 1530, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_31", 31, 1, 0, 0, 13, 1531, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_32", 32, 1, 0, 0, 13, 1532, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_33", 33, 1, 0, 0, 13, 1533, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_34", 34, 1, 0, 0, 13, 1534, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_35", 35, 1, 0, 0, 13, 1535, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_36", 36, 1, 0, 0, 13, 1536, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_37", 37, 1, 0, 0, 13, 1537, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_38", 38, 1, 0, 0, 13, 1538, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_39", 39, 1, 0, 0, 13, 1539, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_40", 40, 1, 0, 0, 13, 1540, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_41", 41, 1, 0, 0, 13, 1541, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_42", 42, 1, 0, 0, 13, 1542, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_43", 43, 1, 0, 0, 13, 1543, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_44", 44, 1, 0, 0, 13, 1544, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_45", 45, 1, 0, 0, 13, 1545, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_46", 46, 1, 0, 0, 13, 1546, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_47", 47, 1, 0, 0, 13, 1547, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_48", 48, 1, 0, 0, 13, 1548, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_49", 49, 1, 0, 0, 13, 1549, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_50", 50, 1, 0, 0, 13, 1550, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_51", 51, 1, 0, 0, 13, 1551, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_52", 52, 1, 0, 0, 13, 1552, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_53", 53, 1, 0, 0, 13, 1553, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_54", 54, 1, 0, 0, 13, 1554, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_55", 55, 1, 0, 0, 13, 1555, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_56", 56, 1, 0, 0, 13, 1556, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_57", 57, 1, 0, 0, 13, 1557, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_58", 58, 1, 0, 0, 13, 1558, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_59", 59, 1, 0, 0, 13, 1559, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_60", 60, 1, 0, 0, 13, 1560, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_61", 61, 1, 0, 0, 13, 1561, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_62", 62, 1, 0, 0, 13, 1562, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_63", 63, 1, 0, 0, 13, 1563, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_64", 64, 1, 0, 0, 13, 1564, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_65", 65, 1, 0, 0, 13, 1565, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_66", 66, 1, 0, 0, 13, 1566, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_67", 67, 1, 0, 0, 13, 1567, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_68", 68, 1, 0, 0, 13, 1568, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_69", 69, 1, 0, 0, 13, 1569, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_70", 70, 1, 0, 0, 13, 1570, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_71", 71, 1, 0, 0, 13, 1571, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_72", 72, 1, 0, 0, 13, 1572, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_73", 73, 1, 0, 0, 13, 1573, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_74", 74, 1, 0, 0, 13, 1574, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_75", 75, 1, 0, 0, 13, 1575, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_76", 76, 1, 0, 0, 13, 1576, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_77", 77, 1, 0, 0, 13, 1577, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_78", 78, 1, 0, 0, 13, 1578, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_79", 79, 1, 0, 0, 13, 1579, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_80", 80, 1, 0, 0, 13, 1580, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_81", 81, 1, 0, 0, 13, 1581, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_82", 82, 1, 0, 0, 13, 1582, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_83", 83, 1, 0, 0, 13, 1583, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_84", 84, 1, 0, 0, 13, 1584, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_85", 85, 1, 0, 0, 13, 1585, 1.0f, 1.0f}, // placeholder
	{"base:sp_head_107", 107, 1, 0, 0, 159, 72, 1.0f, 1.0f},
	{"base:sp_head_112", 112, 1, 0, 0, 13, 1612, 1.0f, 1.0f}, // placeholder
};
// Gives other files access to the static body table. Its bodynum values are 0 to 3, 86 to 111 and
// 113 to 150, so index and bodynum part after the fourth row: bodynum 86 is at index 4 and 113 at
// index 30. In the sp_body_N rows filenum is 1396 + N for N up to 3 and 1314 + N from 88 on, so 88
// gives 1402 and 150 gives 1464. The pointer can be changed at run time, and
// bodyDataLookupByBodynum reads it anew on each call.
const body_authored_record_t *g_BodyData = s_BodyData;
// Comes to 68 rows: 4 + 26 + 38 for the three runs of bodynum. It must always describe the table
// g_BodyData points at; if the pointer moves to a shorter table and this stays, the lookup reads
// past its end. It counts rows and is no limit for bodynum, which goes up to 150.
s32 g_BodyDataCount = (s32)(sizeof(s_BodyData) / sizeof(s_BodyData[0]));
// Same arrangement as for the bodies: const rows behind a pointer that may be changed. Heads and
// bodies are numbered separately, and the number 107 occurs in both tables with different files,
// 72 for the head and 1421 for the body. Whoever passes a number on must therefore know which
// table it belongs to.
const head_authored_record_t *g_HeadData = s_HeadData;
// Comes to 84: 82 rows for heads 4 to 85, plus 107 and 112. Change it together with g_HeadData,
// since the lookup trusts this value as its bound.
s32 g_HeadDataCount = (s32)(sizeof(s_HeadData) / sizeof(s_HeadData[0]));

// Scans the current table from the start and returns the row whose bodynum matches, or null. For
// 92 it passes indexes 0 to 9 and stops at index 10, base:zozevo with file 83. Numbers in the
// gaps, such as 50 or 112, and negative ones give null, so callers must test the result. The
// argument is an authored bodynum and not a k_BaseBodies number: 12 means rivid1 there but finds
// nothing here. The cost grows with the table, at most 68 comparisons as it stands.
const body_authored_record_t *bodyDataLookupByBodynum(s32 bodynum)
{
	// The pointer is tested before the count, so a null table ends the loop before any row is
	// read, even if the count is still positive. A count of zero or less ends it at once too. In
	// these cases the function falls through to the null return, so an absent table looks the same
	// to the caller as an unknown number.
	for (s32 i = 0; g_BodyData && i < g_BodyDataCount; i++) {
		// Compares the stored number and not the index, because the table has gaps. The first
		// match wins: the bodynum values are unique at present, and if a row repeated one, the
		// later row could never be found through this function.
		if (g_BodyData[i].bodynum == bodynum) {
			// Hands out the address of the row itself and not a copy. The caller must not free it
			// or write through it. For s_BodyData it stays valid for the whole run, because the
			// array has static storage; if g_BodyData has been aimed at another table, it lives
			// only as long as that table does.
			return &g_BodyData[i];
		}
	}
	// Reached when no row matched. There is no default body to fall back on, so reading a field
	// from the result without a check would dereference null.
	return nullptr;
}

// The head counterpart of bodyDataLookupByBodynum, with the same contract on g_HeadData. Headnum 4
// is found at index 0, and 107 only at index 82, after 83 comparisons. Heads 0 to 3, 86 to 106,
// 108 to 111 and anything above 112 give null. A k_BaseHeads number must not be passed: 0 is
// head_vantis_combat there, while the authored record for that slug has headnum 4.
const head_authored_record_t *headDataLookupByHeadnum(s32 headnum)
{
	// Both globals are read again on each pass, so they must not be changed from another thread
	// while a lookup runs: a new pointer paired with the old count could send the index past the
	// end.
	for (s32 i = 0; g_HeadData && i < g_HeadDataCount; i++) {
		// Subtracting 4 from headnum would give the right row only up to 85; for 107 it would give
		// 103, far past the last index 83. The comparison also keeps working if rows are added or
		// reordered.
		if (g_HeadData[i].headnum == headnum) {
			// Points into the table, so two lookups of the same number give the same address as
			// long as g_HeadData is unchanged. The pointer is const, as the rows are shared by all
			// callers.
			return &g_HeadData[i];
		}
	}
	// Null covers both an unknown headnum and a missing table. The functions have C linkage, so C
	// callers get this as an ordinary NULL to test for.
	return nullptr;
}

} // extern "C"
