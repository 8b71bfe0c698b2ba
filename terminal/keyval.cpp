/*
 * Fills the key-name table and indexes its rows four ways, so that callers can go from a 4GL key
 * name, a front-end keysym name, a 4GL key code or a terminal key code to the row that holds the
 * rest. KeyVal::init must run first. It creates the shared index object and enters each row's
 * names and codes (codes as their decimal text). It then resets each row's label and display
 * order, lets resources override them, and finally adds alias names that point at rows already
 * entered. The find functions only read that shared index and give null while it does not exist.
 * keyval builds on findTovName and handles one-character names itself.
 */
#include "terminal/keyval.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <memory>

#include "foundation/hash.h"
#include "foundation/res.h"
#include "foundation/symbol.h"
#include "terminal/keycodes.h"

// Rows: named keys 0-5, F1-F69 6-74, Control-a..z 75-100, other named keys
// 101-111, keypad 112-127, ISO 8859-1 characters by their X keysym names
// 128-272 (an "Alt-" name has the code of the name without it), the front
// end's internal keys 273-282, the closing row 283.
KeyValEntry keyValTable[KEYVAL_ROWS] = {
    {"help", "KEY_help", 0, KC_HELP},                    // 0
    {"accept", "KEY_accept", 0, KC_ACCEPT},              // 1
    {"interrupt", "KEY_interrupt", -1, KC_INTERRUPT},    // 2
    {"insert", "KEY_insert", TK_INS, KC_INSERT},         // 3
    {"delete", "KEY_delete", TK_DEL, KC_DELETE},         // 4
    {"return", "Return", TK_CR, KC_RETURN},              // 5
    {"f1", "F1", tkFunction(1), kcFunction(1)},          // 6
    {"f2", "F2", tkFunction(2), kcFunction(2)},          // 7
    {"f3", "F3", tkFunction(3), kcFunction(3)},          // 8
    {"f4", "F4", tkFunction(4), kcFunction(4)},          // 9
    {"f5", "F5", tkFunction(5), kcFunction(5)},          // 10
    {"f6", "F6", tkFunction(6), kcFunction(6)},          // 11
    {"f7", "F7", tkFunction(7), kcFunction(7)},          // 12
    {"f8", "F8", tkFunction(8), kcFunction(8)},          // 13
    {"f9", "F9", tkFunction(9), kcFunction(9)},          // 14
    {"f10", "F10", tkFunction(10), kcFunction(10)},      // 15
    {"f11", "F11", tkFunction(11), kcFunction(11)},      // 16
    {"f12", "F12", tkFunction(12), kcFunction(12)},      // 17
    {"f13", "F13", tkFunction(13), kcFunction(13)},      // 18
    {"f14", "F14", tkFunction(14), kcFunction(14)},      // 19
    {"f15", "F15", tkFunction(15), kcFunction(15)},      // 20
    {"f16", "F16", tkFunction(16), kcFunction(16)},      // 21
    {"f17", "F17", tkFunction(17), kcFunction(17)},      // 22
    {"f18", "F18", tkFunction(18), kcFunction(18)},      // 23
    {"f19", "F19", tkFunction(19), kcFunction(19)},      // 24
    {"f20", "F20", tkFunction(20), kcFunction(20)},      // 25
    {"f21", "F21", tkFunction(21), kcFunction(21)},      // 26
    {"f22", "F22", tkFunction(22), kcFunction(22)},      // 27
    {"f23", "F23", tkFunction(23), kcFunction(23)},      // 28
    {"f24", "F24", tkFunction(24), kcFunction(24)},      // 29
    {"f25", "F25", tkFunction(25), kcFunction(25)},      // 30
    {"f26", "F26", tkFunction(26), kcFunction(26)},      // 31
    {"f27", "F27", tkFunction(27), kcFunction(27)},      // 32
    {"f28", "F28", tkFunction(28), kcFunction(28)},      // 33
    {"f29", "F29", tkFunction(29), kcFunction(29)},      // 34
    {"f30", "F30", tkFunction(30), kcFunction(30)},      // 35
    {"f31", "F31", tkFunction(31), kcFunction(31)},      // 36
    {"f32", "F32", tkFunction(32), kcFunction(32)},      // 37
    {"f33", "F33", tkFunction(33), kcFunction(33)},      // 38
    {"f34", "F34", tkFunction(34), kcFunction(34)},      // 39
    {"f35", "F35", tkFunction(35), kcFunction(35)},      // 40
    {"f36", "F36", tkFunction(36), kcFunction(36)},      // 41
    {"f37", "F37", tkFunction(37), kcFunction(37)},      // 42
    {"f38", "F38", tkFunction(38), kcFunction(38)},      // 43
    {"f39", "F39", tkFunction(39), kcFunction(39)},      // 44
    {"f40", "F40", tkFunction(40), kcFunction(40)},      // 45
    {"f41", "F41", tkFunction(41), kcFunction(41)},      // 46
    {"f42", "F42", tkFunction(42), kcFunction(42)},      // 47
    {"f43", "F43", tkFunction(43), kcFunction(43)},      // 48
    {"f44", "F44", tkFunction(44), kcFunction(44)},      // 49
    {"f45", "F45", tkFunction(45), kcFunction(45)},      // 50
    {"f46", "F46", tkFunction(46), kcFunction(46)},      // 51
    {"f47", "F47", tkFunction(47), kcFunction(47)},      // 52
    {"f48", "F48", tkFunction(48), kcFunction(48)},      // 53
    {"f49", "F49", tkFunction(49), kcFunction(49)},      // 54
    {"f50", "F50", tkFunction(50), kcFunction(50)},      // 55
    {"f51", "F51", tkFunction(51), kcFunction(51)},      // 56
    {"f52", "F52", tkFunction(52), kcFunction(52)},      // 57
    {"f53", "F53", tkFunction(53), kcFunction(53)},      // 58
    {"f54", "F54", tkFunction(54), kcFunction(54)},      // 59
    {"f55", "F55", tkFunction(55), kcFunction(55)},      // 60
    {"f56", "F56", tkFunction(56), kcFunction(56)},      // 61
    {"f57", "F57", tkFunction(57), kcFunction(57)},      // 62
    {"f58", "F58", tkFunction(58), kcFunction(58)},      // 63
    {"f59", "F59", tkFunction(59), kcFunction(59)},      // 64
    {"f60", "F60", tkFunction(60), kcFunction(60)},      // 65
    {"f61", "F61", tkFunction(61), kcFunction(61)},      // 66
    {"f62", "F62", tkFunction(62), kcFunction(62)},      // 67
    {"f63", "F63", tkFunction(63), kcFunction(63)},      // 68
    {"f64", "F64", tkFunction(64), kcFunction(64)},      // 69
    {"f65", "F65", tkFunction(65), kcFunction(65)},      // 70
    {"f66", "F66", tkFunction(66), kcFunction(66)},      // 71
    {"f67", "F67", tkFunction(67), kcFunction(67)},      // 72
    {"f68", "F68", tkFunction(68), kcFunction(68)},      // 73
    {"f69", "F69", tkFunction(69), kcFunction(69)},      // 74
    {"control-a", "Control-a", 1, 1},                    // 75
    {"control-b", "Control-b", 2, 2},                    // 76
    {"control-c", "Control-c", 3, 3},                    // 77
    {"control-d", "Control-d", 4, 4},                    // 78
    {"control-e", "Control-e", 5, 5},                    // 79
    {"control-f", "Control-f", 6, 6},                    // 80
    {"control-g", "Control-g", 7, 7},                    // 81
    {"control-h", "Control-h", 8, 8},                    // 82
    {"control-i", "Control-i", 9, 9},                    // 83
    {"control-j", "Control-j", 10, 10},                  // 84
    {"control-k", "Control-k", 11, 11},                  // 85
    {"control-l", "Control-l", 12, 12},                  // 86
    {"control-m", "Control-m", 13, 13},                  // 87
    {"control-n", "Control-n", 14, 14},                  // 88
    {"control-o", "Control-o", 15, 15},                  // 89
    {"control-p", "Control-p", 16, 16},                  // 90
    {"control-q", "Control-q", 17, 17},                  // 91
    {"control-r", "Control-r", 18, 18},                  // 92
    {"control-s", "Control-s", 19, 19},                  // 93
    {"control-t", "Control-t", 20, 20},                  // 94
    {"control-u", "Control-u", 21, 21},                  // 95
    {"control-v", "Control-v", 22, 22},                  // 96
    {"control-w", "Control-w", 23, 23},                  // 97
    {"control-x", "Control-x", 24, 24},                  // 98
    {"control-y", "Control-y", 25, 25},                  // 99
    {"control-z", "Control-z", 26, 26},                  // 100
    {"space", "space", 32, KC_SPACE},                    // 101
    {"escape", "Escape", TK_ESC, KC_ESCAPE},             // 102
    {"down", "Down", TK_DOWN, KC_DOWN},                  // 103
    {"left", "Left", TK_LEFT, KC_LEFT},                  // 104
    {"right", "Right", TK_RIGHT, KC_RIGHT},              // 105
    {"up", "Up", TK_UP, KC_UP},                          // 106
    {"nextpage", "Next", TK_NEXT, KC_NEXTPAGE},          // 107
    {"prevpage", "Prior", TK_PREV, KC_PREVPAGE},         // 108
    {nullptr, "End", TK_END, 0},                         // 109
    {nullptr, "Home", TK_HOME, 1},                       // 110
    {"tab", "Tab", TK_TAB, KC_TAB},                      // 111
    {nullptr, "KP_0", '0', '0'},                         // 112
    {nullptr, "KP_1", '1', '1'},                         // 113
    {nullptr, "KP_2", '2', '2'},                         // 114
    {nullptr, "KP_3", '3', '3'},                         // 115
    {nullptr, "KP_4", '4', '4'},                         // 116
    {nullptr, "KP_5", '5', '5'},                         // 117
    {nullptr, "KP_6", '6', '6'},                         // 118
    {nullptr, "KP_7", '7', '7'},                         // 119
    {nullptr, "KP_8", '8', '8'},                         // 120
    {nullptr, "KP_9", '9', '9'},                         // 121
    {nullptr, "KP_Divide", '/', '/'},                    // 122
    {nullptr, "KP_Multiply", '*', '*'},                  // 123
    {nullptr, "KP_Subtract", '-', '-'},                  // 124
    {nullptr, "KP_Add", '+', '+'},                       // 125
    {nullptr, "KP_Separator", ',', ','},                 // 126
    {nullptr, "KP_Decimal", '.', '.'},                   // 127
    {nullptr, "odiaeresis", 0xf6, 0xf6},                 // 128
    {nullptr, "adiaeresis", 0xe4, 0xe4},                 // 129
    {nullptr, "udiaeresis", 0xfc, 0xfc},                 // 130
    {nullptr, "Odiaeresis", 0xd6, 0xd6},                 // 131
    {nullptr, "Adiaeresis", 0xc4, 0xc4},                 // 132
    {nullptr, "Udiaeresis", 0xdc, 0xdc},                 // 133
    {nullptr, "ssharp", 0xdf, 0xdf},                     // 134
    {nullptr, "bracketleft", '[', '['},                  // 135
    {nullptr, "Alt-bracketleft", '[', '['},              // 136
    {nullptr, "bracketright", ']', ']'},                 // 137
    {nullptr, "Alt-bracketright", ']', ']'},             // 138
    {nullptr, "backslash", '\\', '\\'},                  // 139
    {nullptr, "Alt-backslash", '\\', '\\'},              // 140
    {nullptr, "braceleft", '{', '{'},                    // 141
    {nullptr, "Alt-braceleft", '{', '{'},                // 142
    {nullptr, "braceright", '}', '}'},                   // 143
    {nullptr, "Alt-braceright", '}', '}'},               // 144
    {nullptr, "bar", '|', '|'},                          // 145
    {nullptr, "Alt-bar", '|', '|'},                      // 146
    {nullptr, "semicolon", ';', ';'},                    // 147
    {nullptr, "colon", ':', ':'},                        // 148
    {nullptr, "quoteright", '\'', '\''},                 // 149
    {nullptr, "quotedbl", '"', '"'},                     // 150
    {nullptr, "slash", '/', '/'},                        // 151
    {nullptr, "question", '?', '?'},                     // 152
    {nullptr, "period", '.', '.'},                       // 153
    {nullptr, "greater", '>', '>'},                      // 154
    {nullptr, "comma", ',', ','},                        // 155
    {nullptr, "less", '<', '<'},                         // 156
    {nullptr, "equal", '=', '='},                        // 157
    {nullptr, "minus", '-', '-'},                        // 158
    {nullptr, "quoteleft", '`', '`'},                    // 159
    {nullptr, "Alt-quoteleft", '`', '`'},                // 160
    {nullptr, "plus", '+', '+'},                         // 161
    {nullptr, "underscore", '_', '_'},                   // 162
    {nullptr, "parenright", ')', ')'},                   // 163
    {nullptr, "parenleft", '(', '('},                    // 164
    {nullptr, "asterisk", '*', '*'},                     // 165
    {nullptr, "ampersand", '&', '&'},                    // 166
    {nullptr, "asciicircum", '^', '^'},                  // 167
    {nullptr, "percent", '%', '%'},                      // 168
    {nullptr, "dollar", '$', '$'},                       // 169
    {nullptr, "numbersign", '#', '#'},                   // 170
    {nullptr, "Alt-numbersign", '#', '#'},               // 171
    {nullptr, "Alt-asciicircum", '^', '^'},              // 172
    {nullptr, "at", '@', '@'},                           // 173
    {nullptr, "Alt-at", '@', '@'},                       // 174
    {nullptr, "exclam", '!', '!'},                       // 175
    {nullptr, "asciitilde", '~', '~'},                   // 176
    {nullptr, "Alt-asciitilde", '~', '~'},               // 177
    {nullptr, "section", 0xa7, 0xa7},                    // 178
    {nullptr, "degree", 0xb0, 0xb0},                     // 179
    {nullptr, "Alt-degree", 0xb0, 0xb0},                 // 180
    {nullptr, "eacute", 0xe9, 0xe9},                     // 181
    {nullptr, "egrave", 0xe8, 0xe8},                     // 182
    {nullptr, "ccedilla", 0xe7, 0xe7},                   // 183
    {nullptr, "agrave", 0xe0, 0xe0},                     // 184
    {nullptr, "ugrave", 0xf9, 0xf9},                     // 185
    {nullptr, "currency", 0xa4, 0xa4},                   // 186
    {nullptr, "Alt-currency", 0xa4, 0xa4},               // 187
    {nullptr, "sterling", 0xa3, 0xa3},                   // 188
    {nullptr, "Alt-sterling", 0xa3, 0xa3},               // 189
    {nullptr, "mu", 0xb5, 0xb5},                         // 190
    {nullptr, "Alt-mu", 0xb5, 0xb5},                     // 191
    {nullptr, "twosuperior", 0xb2, 0xb2},                // 192
    {nullptr, "Alt-twosuperior", 0xb2, 0xb2},            // 193
    {nullptr, "threesuperior", 0xb3, 0xb3},              // 194
    {nullptr, "Alt-threesuperior", 0xb3, 0xb3},          // 195
    {nullptr, "ae", 0xe6, 0xe6},                         // 196
    {nullptr, "oslash", 0xf8, 0xf8},                     // 197
    {nullptr, "aring", 0xe5, 0xe5},                      // 198
    {nullptr, "AE", 0xc6, 0xc6},                         // 199
    {nullptr, "Ooblique", 0xd8, 0xd8},                   // 200
    {nullptr, "Aring", 0xc5, 0xc5},                      // 201
    {nullptr, "Acircumflex", 0xc2, 0xc2},                // 202
    {nullptr, "Ecircumflex", 0xca, 0xca},                // 203
    {nullptr, "Icircumflex", 0xce, 0xce},                // 204
    {nullptr, "Ocircumflex", 0xd4, 0xd4},                // 205
    {nullptr, "Ucircumflex", 0xdb, 0xdb},                // 206
    {nullptr, "acircumflex", 0xe2, 0xe2},                // 207
    {nullptr, "ecircumflex", 0xea, 0xea},                // 208
    {nullptr, "icircumflex", 0xee, 0xee},                // 209
    {nullptr, "ocircumflex", 0xf4, 0xf4},                // 210
    {nullptr, "ucircumflex", 0xfb, 0xfb},                // 211
    {nullptr, "Ediaeresis", 0xcb, 0xcb},                 // 212
    {nullptr, "Idiaeresis", 0xcf, 0xcf},                 // 213
    {nullptr, "ediaeresis", 0xeb, 0xeb},                 // 214
    {nullptr, "idiaeresis", 0xef, 0xef},                 // 215
    {nullptr, "acute", 0xb4, 0xb4},                      // 216
    {nullptr, "Aacute", 0xc1, 0xc1},                     // 217
    {nullptr, "Eacute", 0xc9, 0xc9},                     // 218
    {nullptr, "Iacute", 0xcd, 0xcd},                     // 219
    {nullptr, "Oacute", 0xd3, 0xd3},                     // 220
    {nullptr, "Uacute", 0xda, 0xda},                     // 221
    {nullptr, "Yacute", 0xdd, 0xdd},                     // 222
    {nullptr, "aacute", 0xe1, 0xe1},                     // 223
    {nullptr, "iacute", 0xed, 0xed},                     // 224
    {nullptr, "oacute", 0xf3, 0xf3},                     // 225
    {nullptr, "uacute", 0xfa, 0xfa},                     // 226
    {nullptr, "yacute", 0xfd, 0xfd},                     // 227
    {nullptr, "Atilde", 0xc3, 0xc3},                     // 228
    {nullptr, "Ntilde", 0xd1, 0xd1},                     // 229
    {nullptr, "Otilde", 0xd5, 0xd5},                     // 230
    {nullptr, "atilde", 0xe3, 0xe3},                     // 231
    {nullptr, "ntilde", 0xf1, 0xf1},                     // 232
    {nullptr, "otilde", 0xf5, 0xf5},                     // 233
    {nullptr, "Agrave", 0xc0, 0xc0},                     // 234
    {nullptr, "Egrave", 0xc8, 0xc8},                     // 235
    {nullptr, "Igrave", 0xcc, 0xcc},                     // 236
    {nullptr, "Ograve", 0xd2, 0xd2},                     // 237
    {nullptr, "Ugrave", 0xd9, 0xd9},                     // 238
    {nullptr, "igrave", 0xec, 0xec},                     // 239
    {nullptr, "ograve", 0xf2, 0xf2},                     // 240
    {nullptr, "Ccedilla", 0xc7, 0xc7},                   // 241
    {nullptr, "Eth", 0xd0, 0xd0},                        // 242
    {nullptr, "Thorn", 0xde, 0xde},                      // 243
    {nullptr, "brokenbar", 0xa6, 0xa6},                  // 244
    {nullptr, "cedilla", 0xb8, 0xb8},                    // 245
    {nullptr, "cent", 0xa2, 0xa2},                       // 246
    {nullptr, "copyright", 0xa9, 0xa9},                  // 247
    {nullptr, "diaeresis", 0xa8, 0xa8},                  // 248
    {nullptr, "division", 0xf7, 0xf7},                   // 249
    {nullptr, "eth", 0xf0, 0xf0},                        // 250
    {nullptr, "exclamdown", 0xa1, 0xa1},                 // 251
    {nullptr, "guillemotleft", 0xab, 0xab},              // 252
    {nullptr, "guillemotright", 0xbb, 0xbb},             // 253
    {nullptr, "hyphen", 0xad, 0xad},                     // 254
    {nullptr, "macron", 0xaf, 0xaf},                     // 255
    {nullptr, "masculine", 0xba, 0xba},                  // 256
    {nullptr, "multiply", 0xd7, 0xd7},                   // 257
    {nullptr, "nobreakspace", 0xa0, 0xa0},               // 258
    {nullptr, "notsign", 0xac, 0xac},                    // 259
    {nullptr, "ydiaeresis", 0xff, 0xff},                 // 260
    {nullptr, "onehalf", 0xbd, 0xbd},                    // 261
    {nullptr, "onequarter", 0xbc, 0xbc},                 // 262
    {nullptr, "onesuperior", 0xb9, 0xb9},                // 263
    {nullptr, "ordfeminine", 0xaa, 0xaa},                // 264
    {nullptr, "paragraph", 0xb6, 0xb6},                  // 265
    {nullptr, "periodcentered", 0xb7, 0xb7},             // 266
    {nullptr, "plusminus", 0xb1, 0xb1},                  // 267
    {nullptr, "questiondown", 0xbf, 0xbf},               // 268
    {nullptr, "registered", 0xae, 0xae},                 // 269
    {nullptr, "thorn", 0xfe, 0xfe},                      // 270
    {nullptr, "threequarters", 0xbe, 0xbe},              // 271
    {nullptr, "yen", 0xa5, 0xa5},                        // 272
    {"autonext", "KEY_autonext", 0, KC_AUTONEXT},        // 273
    {nullptr, "nextOption", 0, KC_NEXTOPTION},           // 274
    {"nextfield", "nextField", 0, KC_NEXTFIELD},         // 275
    {nullptr, "menuEnter", 0, KC_MENUENTER},             // 276
    {nullptr, "tovRemoteSource", 0, KC_REMOTESOURCE},    // 277
    {"arraygoto", "arrayGoto", 0, KC_ARRAYGOTO},         // 278
    {nullptr, "Delete", TK_DELCHR, KC_FRONTDELETE},      // 279
    {nullptr, "BackSpace", TK_BACKSPACE, KC_BACKSPACE},  // 280
    {nullptr, "TaskFocusIn", 0, KC_TASKFOCUSIN},         // 281
    {"buffer", "KEY_buffer", 0, KC_BUFFER},              // 282
    {nullptr, nullptr, 0, 0},                            // 283
};
static_assert(std::size(keyValTable) == KEYVAL_ROWS);

namespace {

// Four text-keyed tables that map to rows of keyValTable: by 4GL name, by front-end name, and by
// the decimal text of the 4GL code and of the terminal code. Codes are keyed as text because
// insert takes a const char* key.
class KeyTables {
public:
    CHashBase byTovName, byTclName, byTovNum, byWndNum;
};

// Null until KeyVal::init runs; every find function checks it before use, and a later init
// replaces it and so drops the earlier index.
std::unique_ptr<KeyTables> tables;

// "%d" of a code, interned: the tables keep key pointers, not copies.
const char* codeKey(int code) {
    // Sixteen bytes hold any 32-bit int in decimal with its sign and terminator; the longest,
    // -2147483648, takes twelve.
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    // The stack buffer dies on return, so the interned text is what outlives the call and is
    // stored as the key.
    return CSymbol::uniqueStr(text);
}

int16_t clampOrder(int n) {
    // Resource numbers arrive as int but order is int16_t. Clamping keeps the sign, so 40000
    // becomes 32767 and -70000 becomes -32768, where a plain cast would turn 40000 into -25536.
    return static_cast<int16_t>(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
}

// Applies per-row overrides named after the row's 4GL name; row 4, for example, reads
// "key.delete.text" and "key.delete.order". It only replaces the defaults init has just set, so it
// must run after them.
void readResources(KeyValEntry& e) {
    // The longest 4GL name in the table has nine characters, so "key.<name>.order" stays under
    // twenty bytes; snprintf would truncate, not overrun, a longer name.
    char key[64];
    std::snprintf(key, sizeof key, "key.%s.text", e.tovName);
    const char* label = Res::resGet(key);
    // A missing or empty label leaves the null set by init, so an empty resource cannot give a key
    // an empty label.
    if (label && *label)
        e.label = CSymbol::uniqueStr(label);
    std::snprintf(key, sizeof key, "key.%s.order", e.tovName);
    // A result of 0 is taken as no override, so an order of 0 cannot be set this way and the
    // default of row index + 100 stays.
    if (int order = Res::resGetNum(key))
        e.order = clampOrder(order);
}

}  // namespace

int KeyVal::init() {
    // Replacing the index drops any earlier one, so a second call re-enters every row from scratch
    // and reads the resources again.
    tables = std::make_unique<KeyTables>();
    // Visits the closing all-zero row as well; with no names and zero codes it enters no table,
    // but it still gets order 383 and a null label.
    for (int i = 0; i < KEYVAL_ROWS; i++) {
        KeyValEntry& e = keyValTable[i];
        // A code of 0 means the key has no code of that kind, so it is not indexed. Row 109 (End)
        // therefore cannot be found by 4GL code, and row 273 (autonext) cannot be found by
        // terminal code. Row 2 has terminal code -1 and is indexed under "-1".
        if (e.tovNum != 0)
            tables->byTovNum.insert(codeKey(e.tovNum), &e);
        if (e.wndNum != 0)
            tables->byWndNum.insert(codeKey(e.wndNum), &e);
        // The closing row is the only one with a null front-end name, so every other row can be
        // found by its keysym text.
        if (e.tclName)
            tables->byTclName.insert(e.tclName, &e);
        // Default order follows table position, from 100 for row 0 to 383 for the closing row,
        // well inside int16_t. It is set before readResources, which may replace it.
        e.order = static_cast<int16_t>(i + 100);
        // Cleared on every call, so a label read by an earlier init does not survive once its
        // resource is gone.
        e.label = nullptr;
        // Only rows with a 4GL name can be looked up by one and read resources, because the
        // resource keys are built from that name. The keypad and Latin-1 rows keep the defaults.
        if (e.tovName) {
            tables->byTovName.insert(e.tovName, &e);
            readResources(e);
        }
    }
    // Aliases go in after the loop because they find their target through the tables just filled.
    // For example, keyval("ESC") lower-cases to "esc" and returns the 4GL code of the escape row
    // (102).
    tables->byTovName.insert("esc", findTovName("escape"));
    // KP_Enter and Insert have no row of their own; reports of them from the front end resolve to
    // the Return row (5) and the KEY_insert row (3).
    tables->byTclName.insert("KP_Enter", findTclName("Return"));
    tables->byTclName.insert("Insert", findTclName("KEY_insert"));
    // Front-end names are matched by exact text, so the upper-case forms Control-A through
    // Control-Z are added as aliases of the lower-case rows 75 to 100.
    static const char* upper[26] = {
        "Control-A", "Control-B", "Control-C", "Control-D", "Control-E", "Control-F", "Control-G",
        "Control-H", "Control-I", "Control-J", "Control-K", "Control-L", "Control-M", "Control-N",
        "Control-O", "Control-P", "Control-Q", "Control-R", "Control-S", "Control-T", "Control-U",
        "Control-V", "Control-W", "Control-X", "Control-Y", "Control-Z"};
    for (int i = 0; i < 26; i++) {
        char lower[16];
        // Builds the lower-case name: i = 2 gives "Control-c", whose row (77) then also answers to
        // upper[2], "Control-C". Ten characters fit easily in sixteen bytes.
        std::snprintf(lower, sizeof lower, "Control-%c", 'a' + i);
        tables->byTclName.insert(upper[i], findTclName(lower));
    }
    // init returns 0 on every path.
    return 0;
}

int KeyVal::keyval(const char* name) {
    if (!name)
        return 0;
    // A one-character name bypasses the table and its byte is the code. The byte is read unsigned,
    // so a Latin-1 0xe9 gives 233 rather than a negative value. The empty string fails the first
    // test and goes on to the lookup.
    if (name[0] != '\0' && name[1] == '\0')
        return static_cast<unsigned char>(name[0]);
    // At most 19 characters are copied and lower[n] then takes the terminator, so a longer name is
    // looked up by its first 19 characters, lower-cased.
    char lower[20];
    int n = 0;
    // tolower gets each byte as unsigned char, as the C library requires for bytes above 127. For
    // example, "F12" becomes "f12", finds row 17 and returns kcFunction(12).
    for (; name[n] != '\0' && n < 19; n++)
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
    lower[n] = '\0';
    KeyValEntry* e = findTovName(lower);
    // An unknown name and a call before init both end here with 0.
    return e ? e->tovNum : 0;
}

KeyValEntry* KeyVal::findTovName(const char* name) {
    // Aliases added by init resolve here to their target's row; the name must already be lower
    // case, since only keyval folds case.
    return tables ? static_cast<KeyValEntry*>(tables->byTovName.get(name)) : nullptr;
}

KeyValEntry* KeyVal::findTclName(const char* name) {
    // The match is on exact text, so "control-a" is not found here; only "Control-a" and its alias
    // "Control-A" are.
    return tables ? static_cast<KeyValEntry*>(tables->byTclName.get(name)) : nullptr;
}

KeyValEntry* KeyVal::findTovNum(int code) {
    char text[16];
    // The same "%d" formatting as codeKey, so a code matches the key it was entered under; code 9,
    // for instance, looks up "9".
    std::snprintf(text, sizeof text, "%d", code);
    // The tables check comes after formatting, so before init the text is built and then ignored
    // and null is returned.
    return tables ? static_cast<KeyValEntry*>(tables->byTovNum.get(text)) : nullptr;
}

KeyValEntry* KeyVal::findWndNum(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    // Nothing was entered under "0", so findWndNum(0) finds no row; rows whose terminal code is 0
    // cannot be reached from a terminal code.
    return tables ? static_cast<KeyValEntry*>(tables->byWndNum.get(text)) : nullptr;
}
