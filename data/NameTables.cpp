/*
 * Defines the lookup tables declared in the header as globals, filled from brace lists during
 * dynamic initialization. Their order of construction relative to globals in other files is
 * unspecified, so static initializers elsewhere should not read them. Callers index them with
 * operator[], so reading an id that is not listed adds it to the table.
 */
#include "data/NameTables.h"

// Each table is built from its list with insert semantics, so a list that
// names a key twice keeps the first entry.

std::unordered_map<int, std::string> gameflowOpcodeNames = {
    {0, "PLAY CONV"},
    {1, "PLAY SCEN"},
    {3, "FLY MISSION (op2)"},
    {6, "SETFLAG TRUE"},
    {7, "SETFLAG FALSE"},
    {8, "PLAY SHOT"},
    {9, "IF_NOT_FLAG"},
    {10, "IF_FLAG"},
    {12, "FLY MISSION (op1)"},
    {13, "MIS2"},
    {15, "GO TO NEXT MISSION"},
    {20, "IF_MISS_ACCEPTED"},
    {21, "IF_MISS_REJECTED"},
    {22, "END_MISS"},
    {38, "MUSIC_TUNE_MODIFIER"},
    {30, "ELSE"},
    {31, "ENDIF"},
    {32, "IF_MISS_SUCCESS"},
    {19, "LOOK_AT_KILLBOARD"},
    {18, "SHOW_MAP"},
    {34, "APPLY_CHANGE"},
    {25, "LOOK_AT_LEDGER"},
    {23, "VIEW_CATALOG"},
    {16, "SAVE_GAME"},
    {17, "LOAD_GAME"},
    {2, "PLAY_MIDGAME"},
    {4, "EFECT_OPT_U2"},
    {24, "EFECT_OPT_U8"},
    {26, "EFECT_OPT_U10"},
    {27, "EFECT_OPT_U11"},
    {29, "EFECT_OPT_CHECK_BALANCE"},
    {36, "EFECT_OPT_U14"},
    {37, "IF_LAST_MISS_SUCCESS"},
    {27, "EFECT_OPT_U16"},  // repeats 27: dropped
};

// Every mode 0..7 has a key, so the HUD's operator[] reads of these modes never add entries. Mode
// 7 holds an empty label, which reads the same as a missing id would.
std::unordered_map<int, std::string> hudModeNames = {
    {0, "DGFT"}, {1, "STRF"}, {2, "SRM"}, {3, "CCIP"}, {4, "CCRP"}, {5, "MRM"}, {6, "IR"}, {7, ""},
};

// The campaign's seven pilots. The first two fly under a call sign other than
// their name; the others are known by one name on the radio and in the cast.
std::unordered_map<int, std::string> pilotCallSigns = {
    {1, "FALCON"}, {2, "REAPER"}, {3, "DUKE"}, {4, "STINGER"}, {5, "MOJO"}, {6, "TANGO"}, {7, "GRIZZLY"},
};

// The counterpart of pilotCallSigns. For ids 3..7 the key here is the same string as the call sign
// there, while ids 1 and 2 are found by a name that differs from their call sign. Keys match
// case-sensitively and are all upper case, so a cast list must spell them exactly this way.
std::unordered_map<std::string, uint8_t> pilotIdsByName = {
    {"HARLAN", 1}, {"KOVACS", 2}, {"DUKE", 3}, {"STINGER", 4}, {"MOJO", 5}, {"TANGO", 6}, {"GRIZZLY", 7},
};

// The list is not in opcode order (145 follows 171), which an unordered_map ignores. Each opcode
// appears once, so no entry is dropped on insertion.
std::unordered_map<int, std::string> missionOpcodeNames = {
    {1, "OP_EXIT_PROG"},
    {2, "OP_EXEC_SUB_PROG"},
    {8, "OP_SET_LABEL"},
    {9, "OP_SPOT_DATA"},
    {16, "OP_MOVE_VALUE_TO_WORK_REGISTER"},
    {17, "OP_MOVE_FLAG_TO_WORK_REGISTER"},
    {20, "OP_SAVE_VALUE_TO_GAMFLOW_REGISTER"},
    {35, "OP_ADD_WORK_REGISTER_TO_FLAG"},
    {46, "OP_MUL_VALUE_WITH_WORK"},
    {64, "OP_CMP_WORK_WITH_VALUE"},
    {65, "OP_CMP_VALUE_WITH_WORK"},
    {69, "OP_TEST_FLAG"},
    {70, "OP_GOTO_IF_CURRENT_COMMAND_IN_PROGRESS"},
    {72, "OP_BRANCH_IF_EQUAL"},
    {73, "OP_BRANCH_IF_NOT_EQUAL"},
    {74, "OP_BRANCH_IF_LESS"},
    {75, "OP_BRANCH_IF_GREATER"},
    {79, "OP_EXECUTE_CALL"},
    {80, "OP_MOVE_WORK_REGISTER_TO_FLAG"},
    {82, "OP_SET_FLAG_TO_TRUE"},
    {83, "OP_SET_FLAG_TO_FALSE"},
    {85, "OP_ADD_1_TO_FLAG"},
    {86, "OP_REMOVE_1_TO_FLAG"},
    {128, "OP_ACTIVATE_SCENE"},
    {129, "OP_DEACTIVATE_SCENE"},
    {144, "OP_ACTIVATE_OBJ"},
    {146, "OP_IF_TARGET_IN_AREA"},
    {147, "OP_IS_TARGET_ALIVE"},
    {148, "OP_INSTANT_DESTROY_TARGET"},
    {149, "OP_DIST_TO_TARGET"},
    {151, "OP_DIST_TO_SPOT"},
    {152, "OP_IS_TARGET_ACTIVE"},
    {160, "OP_SET_WAIT_FOR_SECONDS"},
    {161, "OP_SET_OBJ_TAKE_OFF"},
    {162, "OP_SET_OBJ_LAND"},
    {165, "OP_SET_OBJ_FLY_TO_WP"},
    {166, "OP_SET_OBJ_FLY_TO_AREA"},
    {167, "OP_SET_OBJ_DESTROY_TARGET"},
    {168, "OP_SET_OBJ_DEFEND_TARGET"},
    {169, "OP_SET_OBJ_DEFEND_AREA"},
    {170, "OP_SET_OBJ_FOLLOW_ALLY"},
    {171, "OP_SET_MESSAGE"},
    {145, "OP_DEACTIVATE_OBJ"},
    {190, "OP_SET_OBJ_BE"},
    {182, "OP_SHOW_ON_NAV_MAP"},
    {183, "OP_HIDE_FROM_NAV_MAP"},
    {184, "OP_JOIN_PLAYER_TEAM"},
    {185, "OP_LEAVE_PLAYER_TEAM"},
    {208, "OP_SELECT_FLAG_208"},
};

// Several indices share a section (FUSELAGE for 3, 6, 8, 10 and 11; LWING for 2 and 4), so the
// system, not the section, tells them apart. No system appears twice.
std::unordered_map<int, std::unordered_map<std::string, std::string>> damagePartSystems = {
    {1, {{"RWING", "RWING"}}},
    {2, {{"LWING", "LWING"}}},
    {3, {{"FUSELAGE", "GUN"}}},
    {4, {{"LWING", "FLAPS"}}},
    {5, {{"LELAVE", "ELEVATOR"}}},  // the section's name as the game spells it
    {6, {{"FUSELAGE", "ENGINE"}}},
    {7, {{"RUDDER", "RUDDER"}}},
    {8, {{"FUSELAGE", "RADAR"}}},
    {9, {{"COCKPIT", "PLAYER"}}},
    {10, {{"FUSELAGE", "BRAKES"}}},
    {11, {{"FUSELAGE", "LANDGEAR"}}},
};

// Ids 1 to 8 map onto shapes 29 to 36 in a shuffled order, and id 9 maps to shape 116.
std::unordered_map<int, int> weaponLoadoutShapes = {
    {1, 30}, {2, 29}, {3, 31}, {4, 36}, {5, 33}, {6, 34}, {7, 32}, {8, 35}, {9, 116},
};

// Id 1 is the AIM-9M and id 2 the AIM-9J; ids 10 and 11 have no name.
std::unordered_map<int, std::string> weaponShortNames = {
    {1, "AIM-9M"}, {2, "AIM-9J"}, {3, "AGM-65"}, {4, "POD"}, {5, "MK-20"},
    {6, "MK-82"},  {7, "DUR"},    {8, "GBU-15"}, {9, "AIM-120"}, {12, "GUN"},
};
