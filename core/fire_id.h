/*
 * Gathers the string keys that tools can hand to the event bus, so that publisher and subscriber
 * share a constant instead of typing the text twice. The bus matches the whole text exactly,
 * including case, and knows nothing of prefixes or groups. A constant says nothing about its
 * event's parameters: they travel as a list of std::any, so both sides must agree on their number,
 * order and types.
 */
#pragma once

namespace Mox::Dravel {

// Event names of the authors' editor and debug tools, each equal to its own name. Any thread.
class FireID {
 public:
  // Each constant is a compile-time pointer to a literal, usable even during static initialisation
  // and needing no definition elsewhere. Compare by content, not by pointer; Fire does so by
  // turning the pointer into a std::string. SE_PLAY is also the start of SE_PLAY_FINISH, yet its
  // subscribers do not receive that event.
  static constexpr const char* SE_PLAY = "SE_PLAY";
  static constexpr const char* SE_PLAY_FINISH = "SE_PLAY_FINISH";
  static constexpr const char* SE_PAUSE = "SE_PAUSE";
  static constexpr const char* SE_LUA_ADD_TIMER = "SE_LUA_ADD_TIMER";
  static constexpr const char* SE_LUA_RESUME = "SE_LUA_RESUME";
  static constexpr const char* SE_CLICK_PLAY_BTN = "SE_CLICK_PLAY_BTN";
  static constexpr const char* SE_CUR_FRAME = "SE_CUR_FRAME";
  static constexpr const char* SE_HIDE_UI = "SE_HIDE_UI";
  static constexpr const char* SE_JUMP_TO_FRAME = "SE_JUMP_TO_FRAME";
  static constexpr const char* SE_TEST = "SE_TEST";
  static constexpr const char* SE_BILLBOARD = "SE_BILLBOARD";
  static constexpr const char* SE_SHOW_RATIO = "SE_SHOW_RATIO";
  // To rename a constant, change the identifier and the literal together. The compiler does not
  // compare them, and the unit test samples only five of the names.
  static constexpr const char* SE_FILE_RENAME = "SE_FILE_RENAME";
  static constexpr const char* SE_FILE_EDIT = "SE_FILE_EDIT";
  static constexpr const char* SE_FILE_SAVE = "SE_FILE_SAVE";
  static constexpr const char* SE_FILE_SELECT_NONE = "SE_FILE_SELECT_NONE";
  static constexpr const char* SE_FILE_LOCK = "SE_FILE_LOCK";
  static constexpr const char* SE_EDIT_NEW = "SE_EDIT_NEW";
  static constexpr const char* SE_EDIT_COPY = "SE_EDIT_COPY";
  static constexpr const char* SE_EDIT_DELETE = "SE_EDIT_DELETE";
  // A separate key from SE_EDIT_COPY; code that handles both copies has to subscribe to both.
  static constexpr const char* SE_EDIT_COPY_TO_BOARD = "SE_EDIT_COPY_TO_BOARD";
  static constexpr const char* SE_EDIT_PASTE = "SE_EDIT_PASTE";
  static constexpr const char* SE_EDIT_RENAME = "SE_EDIT_RENAME";
  static constexpr const char* SE_EDIT_CLEAR_CACHE = "SE_EDIT_CLEAR_CACHE";
  // Start and finish are two events. A delegate belongs to one event at a time, so subscribing the
  // same one to both would leave it on the second only; a listener needs two delegates here.
  static constexpr const char* SE_EVENT_START_RENAME = "SE_EVENT_START_RENAME";
  static constexpr const char* SE_EVENT_FINISH_RENAME = "SE_EVENT_FINISH_RENAME";
  static constexpr const char* SE_EVENT_SEARCH_NAME_FILTER = "SE_EVENT_SEARCH_NAME_FILTER";
  static constexpr const char* SE_EVENT_SEARCH_TYPE_FILTER = "SE_EVENT_SEARCH_TYPE_FILTER";
  static constexpr const char* SE_EVENT_BLOCK_RESORT = "SE_EVENT_BLOCK_RESORT";
  static constexpr const char* SE_EVENT_RESORT = "SE_EVENT_RESORT";
  static constexpr const char* SE_EVENT_MOVE_GROUP = "SE_EVENT_MOVE_GROUP";
  // This name and the next mirror each other and differ only in direction, so swapping them
  // compiles and silently reaches the wrong subscribers.
  static constexpr const char* SE_EVENT_GROUP_CHILD_TO_BLOCK = "SE_EVENT_GROUP_CHILD_TO_BLOCK";
  static constexpr const char* SE_EVENT_BLOCK_TO_GROUP_CHILD = "SE_EVENT_BLOCK_TO_GROUP_CHILD";
  static constexpr const char* SE_EVENT_EDIT = "SE_EVENT_EDIT";
  static constexpr const char* SE_EVENT_EDIT_SINGLE_EVENT = "SE_EVENT_EDIT_SINGLE_EVENT";
  static constexpr const char* SE_EVENT_MULT_SELECT = "SE_EVENT_MULT_SELECT";
  static constexpr const char* SE_EVENT_GROUP = "SE_EVENT_GROUP";
  static constexpr const char* SE_EVENT_CANCEL_GROUP = "SE_EVENT_CANCEL_GROUP";
  static constexpr const char* SE_EVENT_SELECT_NONE = "SE_EVENT_SELECT_NONE";
  static constexpr const char* SE_EVENT_HANG_POINT_CHANGED = "SE_EVENT_HANG_POINT_CHANGED";
  static constexpr const char* SE_EVENT_TRIGGER_FRAME_CHANGED = "SE_EVENT_TRIGGER_FRAME_CHANGED";
  static constexpr const char* SE_EVENT_LAST_FRAME_CHANGED = "SE_EVENT_LAST_FRAME_CHANGED";
  static constexpr const char* SE_EVENT_SHOW_ONLY = "SE_EVENT_SHOW_ONLY";
  static constexpr const char* SE_EVENT_EFFECT_SET_PREFAB = "SE_EVENT_EFFECT_SET_PREFAB";
  // The endings vary: this name and the next end in CHANGE, others nearby in CHANGED. Using the
  // constant turns a wrong ending into a compile error, while a typed string would just find no
  // subscribers.
  static constexpr const char* SE_EVENT_GROUP_NAME_CHANGE = "SE_EVENT_GROUP_NAME_CHANGE";
  static constexpr const char* SE_EVENT_FRAME_CHANGE = "SE_EVENT_FRAME_CHANGE";
  static constexpr const char* SE_EVENT_NAME_CHANGED = "SE_EVENT_NAME_CHANGED";
  static constexpr const char* SE_EVENT_OTHER_EVENT_TYPE_CHANGED =
      "SE_EVENT_OTHER_EVENT_TYPE_CHANGED";
  static constexpr const char* SE_EVENT_DELETE_VCAM = "SE_EVENT_DELETE_VCAM";
  // Delete and update come in two pairs, with and without HIT. The four keys are independent, so
  // firing one of them does not notify subscribers of its counterpart.
  static constexpr const char* SE_EVENT_DELETE_ACTION = "SE_EVENT_DELETE_ACTION";
  static constexpr const char* SE_EVENT_UPDATE_ACTION = "SE_EVENT_UPDATE_ACTION";
  static constexpr const char* SE_EVENT_DELETE_HIT_ACTION = "SE_EVENT_DELETE_HIT_ACTION";
  static constexpr const char* SE_EVENT_UPDATE_HIT_ACTION = "SE_EVENT_UPDATE_HIT_ACTION";
  // Five endings of this group return under RST_TIMELINE_ below: UPDATE_TOTAL_TIME, SCROLL, SCALE,
  // UPDATE_BLOCK and RULE_CLICK. The prefix alone keeps those events apart, so check it when
  // copying code from one side to the other.
  static constexpr const char* SE_TIMELINE_UPDATE_TOTAL_TIME = "SE_TIMELINE_UPDATE_TOTAL_TIME";
  static constexpr const char* SE_TIMELINE_SCROLL = "SE_TIMELINE_SCROLL";
  static constexpr const char* SE_TIMELINE_SCALE = "SE_TIMELINE_SCALE";
  static constexpr const char* SE_TIMELINE_UPDATE_BLOCK = "SE_TIMELINE_UPDATE_BLOCK";
  static constexpr const char* SE_TIMELINE_UPDATE_EVENT = "SE_TIMELINE_UPDATE_EVENT";
  static constexpr const char* SE_TIMELINE_RULE_CLICK = "SE_TIMELINE_RULE_CLICK";
  // SHOW_ALL is a key of its own and not a wildcard: firing it does not reach subscribers of the
  // SHOW_BLOCK or SHOW_EVENT names that follow.
  static constexpr const char* SE_TIMELINE_SHOW_ALL = "SE_TIMELINE_SHOW_ALL";
  static constexpr const char* SE_TIMELINE_SHOW_BLOCK = "SE_TIMELINE_SHOW_BLOCK";
  static constexpr const char* SE_TIMELINE_SHOW_EVENT = "SE_TIMELINE_SHOW_EVENT";
  static constexpr const char* SE_TIMELINE_RIGHT_CLICK_CONTAINER =
      "SE_TIMELINE_RIGHT_CLICK_CONTAINER";
  static constexpr const char* SE_TIMELINE_RIGHT_CLICK_EMPTY = "SE_TIMELINE_RIGHT_CLICK_EMPTY";
  static constexpr const char* SE_TIMELINE_RIGHT_CLICK_SINGLE_EVENT =
      "SE_TIMELINE_RIGHT_CLICK_SINGLE_EVENT";
  static constexpr const char* SE_TIMELINE_RIGHT_CLICK_SINGLE_BLOCK =
      "SE_TIMELINE_RIGHT_CLICK_SINGLE_BLOCK";
  static constexpr const char* SE_TIMELINE_CLOSE_RIGHT_CLICK = "SE_TIMELINE_CLOSE_RIGHT_CLICK";
  // The SE_SYNC_ names are separate from the SE_TIMELINE_UPDATE_ names above, although both
  // mention blocks and events.
  static constexpr const char* SE_SYNC_UPDATE_TIMELINE_BY_BLOCK =
      "SE_SYNC_UPDATE_TIMELINE_BY_BLOCK";
  static constexpr const char* SE_SYNC_UPDATE_TIMELINE_BY_EVENT =
      "SE_SYNC_UPDATE_TIMELINE_BY_EVENT";
  static constexpr const char* SE_SYNC_UPDATE_TIMELINE_ALL = "SE_SYNC_UPDATE_TIMELINE_ALL";
  static constexpr const char* SE_SYNC_UPDATE_TIMELINE_TOTAL_FRAME =
      "SE_SYNC_UPDATE_TIMELINE_TOTAL_FRAME";
  static constexpr const char* SE_SYNC_UPDATE_TIMELINE_FOLD = "SE_SYNC_UPDATE_TIMELINE_FOLD";
  static constexpr const char* SE_TIMELINE_MOVE_GROUP = "SE_TIMELINE_MOVE_GROUP";
  // Exit and start are separate events, so a listener that follows both needs one delegate for
  // each.
  static constexpr const char* SE_TOOLBAR_EXIT_PARTICLE_EFFECT = "SE_TOOLBAR_EXIT_PARTICLE_EFFECT";
  static constexpr const char* SE_TOOLBAR_START_PARTICLE_EFFECT =
      "SE_TOOLBAR_START_PARTICLE_EFFECT";
  static constexpr const char* SE_SHORTCUT_SAVE = "SE_SHORTCUT_SAVE";
  static constexpr const char* SE_SHORTCUT_CTRL_PRESSED = "SE_SHORTCUT_CTRL_PRESSED";
  static constexpr const char* SE_SHORTCUT_SHIFT_PRESSED = "SE_SHORTCUT_SHIFT_PRESSED";
  static constexpr const char* SE_SHORTCUT_KEY_UP = "SE_SHORTCUT_KEY_UP";
  static constexpr const char* RC_IMAGES_DELETE = "RC_IMAGES_DELETE";
  static constexpr const char* RC_IMAGES_CHECK = "RC_IMAGES_CHECK";
  static constexpr const char* PP_PREFAB_SELECT = "PP_PREFAB_SELECT";
  // DEBUGER with a single G is part of the key in all three names. Text typed with another
  // spelling would match no subscriber.
  static constexpr const char* BATTLE_DEBUGER_NEXT_STEP = "BATTLE_DEBUGER_NEXT_STEP";
  static constexpr const char* BATTLE_DEBUGER_PAUSE = "BATTLE_DEBUGER_PAUSE";
  static constexpr const char* BATTLE_DEBUGER_PRINT_LOG = "BATTLE_DEBUGER_PRINT_LOG";
  // This name and the next two carry no tool prefix. All names share one bus, so another constant
  // with the same text would reach the same subscribers; keep new names distinct.
  static constexpr const char* SELECT_GROUP_CELL = "SELECT_GROUP_CELL";
  static constexpr const char* SELECT_EFFECT_CELL = "SELECT_EFFECT_CELL";
  static constexpr const char* REFRESH_EFFECT_LIST = "REFRESH_EFFECT_LIST";
  static constexpr const char* BATTLE_DETAIL_UPDATE_UNIT_INFO = "BATTLE_DETAIL_UPDATE_UNIT_INFO";
  static constexpr const char* BATTLE_DETAIL_UPDATE_VIEW = "BATTLE_DETAIL_UPDATE_VIEW";
  static constexpr const char* BATTLE_DETAIL_RESET = "BATTLE_DETAIL_RESET";
  // The STORY_REFRESH_ names each stand alone. STORY_REFRESH_ALL_COMP does not fan out to the
  // LEFT, MIDDLE and DOWN names; a subscriber has to listen for it separately.
  static constexpr const char* STORY_REFRESH_DOWN_COMP = "STORY_REFRESH_DOWN_COMP";
  static constexpr const char* STORY_REFRESH_LEFT_COMP = "STORY_REFRESH_LEFT_COMP";
  static constexpr const char* STORY_REFRESH_ALL_COMP = "STORY_REFRESH_ALL_COMP";
  static constexpr const char* STORY_REFRESH_MIDDLE_COMP = "STORY_REFRESH_MIDDLE_COMP";
  // DELATENULL, like DELATE and UPDATA in later names, is spelled the same in the identifier and
  // the literal. Correcting only one of the two would break the rule that each name equals its
  // value.
  static constexpr const char* STORY_REFRESH_LEFT_DELATENULL = "STORY_REFRESH_LEFT_DELATENULL";
  static constexpr const char* STORY_REFRESH_TOP_NAME = "STORY_REFRESH_TOP_NAME";
  static constexpr const char* STORY_REFRESH_DELATE_EFFECT = "STORY_REFRESH_DELATE_EFFECT";
  static constexpr const char* STORY_REFRESH_CELL = "STORY_REFRESH_CELL";
  static constexpr const char* STORY_REFRESH_LEFT_DELATEPOP = "STORY_REFRESH_LEFT_DELATEPOP";
  static constexpr const char* STORY_REFRESH_TIP = "STORY_REFRESH_TIP";
  static constexpr const char* STORY_UPDATA = "STORY_UPDATA";
  // RES is all that separates this key from STORY_REFRESH_LEFT_COMP above, and the same holds for
  // the MIDDLE_COMP pair.
  static constexpr const char* STORY_RES_REFRESH_LEFT_COMP = "STORY_RES_REFRESH_LEFT_COMP";
  static constexpr const char* STORY_RES_REFRESH_MIDDLE_COMP = "STORY_RES_REFRESH_MIDDLE_COMP";
  static constexpr const char* STORY_RES_REFRESH_MIDDLE_LIST = "STORY_RES_REFRESH_MIDDLE_LIST";
  // SATTISTICS is part of the key, here and in the next name, which adds only _AB and is a
  // different event.
  static constexpr const char* RST_CREATE_ASSET_SATTISTICS_DATA =
      "RST_CREATE_ASSET_SATTISTICS_DATA";
  static constexpr const char* RST_CREATE_ASSET_SATTISTICS_DATA_AB =
      "RST_CREATE_ASSET_SATTISTICS_DATA_AB";
  // Distinct from SE_PAUSE and BATTLE_DEBUGER_PAUSE: pausing through one key does not notify
  // subscribers of the others.
  static constexpr const char* RST_PAUSE = "RST_PAUSE";
  static constexpr const char* RST_CALL_ASSET = "RST_CALL_ASSET";
  static constexpr const char* RST_LOAD_ASSET = "RST_LOAD_ASSET";
  static constexpr const char* RST_LOAD_FINISH_ASSET = "RST_LOAD_FINISH_ASSET";
  static constexpr const char* RST_UPDATE_DATA = "RST_UPDATE_DATA";
  static constexpr const char* RST_UNLOAD_ASSET = "RST_UNLOAD_ASSET";
  static constexpr const char* RST_TIMELINE_RESTART = "RST_TIMELINE_RESTART";
  static constexpr const char* RST_TIMELINE_SELECT_CELL = "RST_TIMELINE_SELECT_CELL";
  static constexpr const char* RST_TIMELINE_SCALE = "RST_TIMELINE_SCALE";
  static constexpr const char* RST_TIMELINE_SCROLL = "RST_TIMELINE_SCROLL";
  static constexpr const char* RST_TIMELINE_UPDATE_TOTAL_TIME = "RST_TIMELINE_UPDATE_TOTAL_TIME";
  static constexpr const char* RST_TIMELINE_UPDATE_BLOCK = "RST_TIMELINE_UPDATE_BLOCK";
  // Extends the name before it by _INFO, and the bus treats the two as unrelated.
  static constexpr const char* RST_TIMELINE_UPDATE_BLOCK_INFO = "RST_TIMELINE_UPDATE_BLOCK_INFO";
  static constexpr const char* RST_TIMELINE_RULE_CLICK = "RST_TIMELINE_RULE_CLICK";
  // A drag is spread over three events, START, MOVE and END. Following a whole drag takes three
  // delegates, which can share one target so that a single un call drops them together.
  static constexpr const char* RST_TIMELINE_RULE_DRAG_START = "RST_TIMELINE_RULE_DRAG_START";
  static constexpr const char* RST_TIMELINE_RULE_DRAG_MOVE = "RST_TIMELINE_RULE_DRAG_MOVE";
  static constexpr const char* RST_TIMELINE_RULE_DRAG_END = "RST_TIMELINE_RULE_DRAG_END";
  static constexpr const char* RST_CONTENT_SHOW_ALL = "RST_CONTENT_SHOW_ALL";
  static constexpr const char* RST_CONTENT_CHANGE_MODE = "RST_CONTENT_CHANGE_MODE";
  static constexpr const char* RST_CONTENT_REFRESH = "RST_CONTENT_REFRESH";
  static constexpr const char* RST_TOOLBAR_CLEAR = "RST_TOOLBAR_CLEAR";
  static constexpr const char* RST_EXPORT_JSON = "RST_EXPORT_JSON";
  static constexpr const char* RST_IMPORT_JSON = "RST_IMPORT_JSON";
  // The number is part of the key, so RST_UPDATE_1 and RST_UPDATE_2 are separate events and not a
  // count or a parameter.
  static constexpr const char* RST_UPDATE_1 = "RST_UPDATE_1";
  static constexpr const char* RST_UPDATE_2 = "RST_UPDATE_2";
};

}  // namespace Mox::Dravel
