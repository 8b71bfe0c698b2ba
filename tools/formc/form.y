/* The form grammar: an LALR(1) push parser whose actions build the syntax
 * tree (tools/formc/node.h). Generated into the build tree by bison. */
%code requires {
#include "tools/formc/node.h"
struct ParseState;
}

%code top {
#include <deque>
#include <string>
}

%code {
#include "foundation/clex.h"
#include "foundation/msg.h"
#include "foundation/symbol.h"
#include "tools/formc/frmlex.h"
#include "tools/formc/parser.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

// The location of a rule is that of its first symbol (of the symbol before
// it for an empty rule).
#define YYLLOC_DEFAULT(Cur, Rhs, N)                         \
    do {                                                    \
        (Cur) = (N) > 0 ? YYRHSLOC(Rhs, 1) : YYRHSLOC(Rhs, 0); \
    } while (0)

// A node's location: the line of the rule's location and the source.
#define AT(loc) FormLoc{(loc).first_line, st->file}
#define NODE(loc, kind, ...) newNode(AT(loc), NodeKind::kind __VA_OPT__(, ) __VA_ARGS__)
#define LEAF(loc, kind) newLeaf(AT(loc), NodeKind::kind)
#define TOKEN(loc, kind, text) newTokenNode(AT(loc), NodeKind::kind, text)

static void yyerror(const YYLTYPE* loc, ParseState* st, const char* msg);

// ---------------------------------------------------------------------------
// Token source

// A token as scanned, before the parser's state has judged a keyword.
struct RawToken {
    int token;
    const char* text;
    int line;
    bool decided;  // already judged (and, for SCREEN, the body armed)
};

struct ParseState {
    FrmLex scanner;
    CLex1<FrmLex> words{scanner, L_IDENT, formKeywordTable()};
    std::deque<std::string> texts;  // token texts, alive while the parse runs
    std::deque<RawToken> queue;     // tokens read ahead
    Node* root = nullptr;
    const char* current = "";  // text of the token the parser looks at
    const char* file = "";     // the source's name, interned: nodes outlive the parse

    RawToken scan() {
        int token = words.lex();
        texts.emplace_back(token != 0 ? words.text() : "");
        return {token, texts.back().c_str(), token != 0 ? scanner.tokenLine : scanner.line, false};
    }
};
}

%define api.pure full
%define api.push-pull push
%define parse.error custom
%locations
%parse-param {ParseState* st}

%union {
    Node* node;
    const char* text;
}

%token L_EOF 0
%token <text> L_CHAR_CONST 258
%token <text> L_INT_CONST 259
%token <text> L_DEC_CONST 260
%token <text> L_DOT_STAR 261
%token <text> L_SCR_TEXT 262
%token <text> L_IDENT 263
%token <text> T_WIDTH 264
%token <text> T_X 265
%token <text> T_Y 266
%token <text> T_ATTRIBUTES 267
%token <text> T_KEY 268
%token <text> T_KEYS 269
%token <text> T_BY 270
%token <text> T_CLASS 271
%token <text> T_WIDGET 272
%token <text> T_CONFIG 273
%token <text> T_TO 274
%token <text> T_DATABASE 275
%token <text> T_DELIMITERS 276
%token <text> T_END 277
%token <text> T_FORMONLY 278
%token <text> T_INPUT 279
%token <text> T_INSTRUCTIONS 280
%token <text> T_RECORD 281
%token <text> T_IS 282
%token <text> T_NULL 283
%token <text> T_NOT 284
%token <text> T_MATCHES 285
%token <text> T_AND 286
%token <text> T_OR 287
%token <text> T_OPTIONS 288
%token <text> T_SCREEN 289
%token <text> T_SIZE 290
%token <text> T_TITLE 291
%token <text> T_TABLES 292
%token <text> T_THRU 293
%token <text> T_THROUGH 294
%token <text> T_WITHOUT 295
%token <text> T_TYPE 296
%token <text> T_CHAR 297
%token <text> T_CHARACTER 298
%token <text> T_DECIMAL 299
%token <text> T_DEC 300
%token <text> T_FLOAT 301
%token <text> T_SMALLFLOAT 302
%token <text> T_REAL 303
%token <text> T_MONEY 304
%token <text> T_INTEGER 305
%token <text> T_INT 306
%token <text> T_DATE 307
%token <text> T_SMALLINT 308
%token <text> T_PROGRAM 309
%token <text> T_VARCHAR 310
%token <text> T_BYTE 311
%token <text> T_TEXT 312
%token <text> T_INTERVAL 313
%token <text> T_DATETIME 314
%token <text> T_YEAR 315
%token <text> T_MONTH 316
%token <text> T_DAY 317
%token <text> T_HOUR 318
%token <text> T_MINUTE 319
%token <text> T_SECOND 320
%token <text> T_FRACTION 321
%token <text> T_INVISIBLE 322
%token <text> T_REMOVED 323
%token <text> T_AUTONEXT 324
%token <text> T_COMMENTS 325
%token <text> T_CURRENT 326
%token <text> T_DEFAULT 327
%token <text> T_DISPLAY 328
%token <text> T_DISPLAYONLY 329
%token <text> T_LIKE 330
%token <text> T_DOWNSHIFT 331
%token <text> T_FORMAT 332
%token <text> T_INCLUDE 333
%token <text> T_NOENTRY 334
%token <text> T_NOUPDATE 335
%token <text> T_ZEROFILL 336
%token <text> T_PICTURE 337
%token <text> T_QUERYCLEAR 338
%token <text> T_REQUIRED 339
%token <text> T_RIGHT 340
%token <text> T_REVERSE 341
%token <text> T_SCROLL 342
%token <text> T_UPSHIFT 343
%token <text> T_VALIDATE 344
%token <text> T_VERIFY 345
%token <text> T_TODAY 346
%token <text> T_COLOR 347
%token <text> T_WHITE 348
%token <text> T_YELLOW 349
%token <text> T_MAGENTA 350
%token <text> T_RED 351
%token <text> T_CYAN 352
%token <text> T_GREEN 353
%token <text> T_BLUE 354
%token <text> T_BLACK 355
%token <text> T_BLINK 356
%token <text> T_UNDERLINE 357
%token <text> T_LEFT 358
%token <text> T_WORDWRAP 359
%token <text> T_WHERE 360
%token <text> T_COMPRESS 361

%left T_OR
%left T_AND

/* One conflict, settled by shifting: after the instructions of an
 * INSTRUCTIONS section without END, SCREEN continues the instructions
 * (SCREEN RECORD). A SCREEN that starts a section there gets an END from the
 * token source first, which looks one token further (tools/formc/parser.h). */
%expect 1

%type <node> sections section sectionL sectionDatabase sectionScreen optEnd screenSize
%type <node> screenTitle sectionTables sectionAttributes sectionKeys sectionInstructions
%type <node> instruction screenRecord screenArray delimiters optSemikolon screenFieldLE column
%type <node> screenFieldAttr keyLabel keyName formFieldAttr optSplitt attribute color cond rel
%type <node> primary optNotNull optType dtQualifier timeUnit timeUnitName optPrecScale alias
%type <node> aliasL tableAlias columnName value valueLE numC ident word charC litC intC decC
%type <node> screenCont valueL screenContL screenFieldL formFieldAttrL screenFieldAttrL
%type <node> keyLabelL optInstructionL attributeL colorL newTableAlias newScreenRecord owner
%type <node> tableName screenFieldName xIdent fieldTag databaseName t_THRU

%start sections

%%

sections: sectionL { st->root = NODE(@$, root, $1); $$ = $1; }
    ;
section: sectionDatabase { $$ = $1; }
    | sectionScreen { $$ = $1; }
    | sectionTables { $$ = $1; }
    | sectionAttributes { $$ = $1; }
    | sectionKeys { $$ = $1; }
    | sectionInstructions { $$ = $1; }
    ;
sectionDatabase: T_DATABASE databaseName { $$ = NODE(@$, database, $2); }
    | T_DATABASE T_FORMONLY { $$ = LEAF(@$, databaseFormonly); }
    | T_DATABASE databaseName T_WITHOUT T_NULL T_INPUT { $$ = NODE(@$, database, $2); }
    | T_DATABASE T_FORMONLY T_WITHOUT T_NULL T_INPUT { $$ = LEAF(@$, databaseFormonly); }
    ;
sectionScreen: T_SCREEN screenSize screenTitle '{' screenContL '}' optEnd
        { $$ = NODE(@$, screen, $2, $3, $5, $7); }
    ;
optEnd: %empty { $$ = nullptr; }
    | T_END { $$ = nullptr; }
    ;
screenSize: %empty { $$ = LEAF(@$, optional); }
    | T_SIZE intC { $$ = NODE(@$, sizeY, $2); }
    | T_SIZE intC T_BY intC { $$ = NODE(@$, sizeYX, $2, $4); }
    ;
screenTitle: %empty { $$ = LEAF(@$, optional); }
    | T_TITLE charC { $$ = NODE(@$, title, $2); }
    ;
sectionTables: T_TABLES aliasL { $$ = NODE(@$, tables, $2); }
    | T_TABLES aliasL T_END { $$ = NODE(@$, tables, $2); }
    ;
sectionAttributes: T_ATTRIBUTES screenFieldAttrL { $$ = NODE(@$, attributes, $2); }
    | T_ATTRIBUTES screenFieldAttrL T_END { $$ = NODE(@$, attributes, $2); }
    ;
sectionKeys: T_KEYS keyLabelL { $$ = NODE(@$, keysLabels, $2); }
    | T_KEYS keyLabelL T_END { $$ = NODE(@$, keysLabels, $2); }
    ;
sectionInstructions: T_INSTRUCTIONS optInstructionL { $$ = NODE(@$, instructions, $2); }
    | T_INSTRUCTIONS optInstructionL T_END { $$ = NODE(@$, instructions, $2); }
    ;
instruction: screenRecord { $$ = $1; }
    | screenArray { $$ = $1; }
    | delimiters { $$ = $1; }
    ;
screenRecord: T_SCREEN T_RECORD newScreenRecord '(' screenFieldL ')' optSemikolon
        { $$ = NODE(@$, screenRecord, $3, $5, $7); }
    ;
screenArray: T_SCREEN T_RECORD newScreenRecord '[' intC ']' '(' screenFieldL ')' optSemikolon
        { $$ = NODE(@$, screenArray, $3, $5, $8, $10); }
    ;
delimiters: T_DELIMITERS charC optSemikolon { $$ = NODE(@$, delimiters, $2, $3); }
    ;
optSemikolon: %empty { $$ = nullptr; }
    | ';' { $$ = nullptr; }
    ;
screenFieldLE: column { $$ = NODE(@$, screenFieldColumn, $1); }
    | tableAlias L_DOT_STAR { $$ = NODE(@$, screenFieldTable, $1); }
    | column t_THRU column { $$ = NODE(@$, screenFieldThru, $1, $3); }
    ;
column: screenFieldName { $$ = NODE(@$, column1, $1); }
    | tableAlias '.' screenFieldName { $$ = NODE(@$, column2, $1, $3); }
    ;
screenFieldAttr: fieldTag formFieldAttrL { $$ = NODE(@$, screenFieldAttr, $1, $2); }
    ;
keyLabel: keyName '=' charC { $$ = NODE(@$, keyLabel, $1, $3); }
    ;
keyName: charC { $$ = $1; }
    | ident { $$ = $1; }
    ;
formFieldAttr: '=' xIdent optSplitt optNotNull attributeL ';'
        { $$ = NODE(@$, formFieldAttr, LEAF(@$, optional), $2, $3, $4, $5); }
    | '=' ident '.' xIdent optSplitt optNotNull attributeL ';'
        { $$ = NODE(@$, formFieldAttr, $2, $4, $5, $6, $7); }
    | '=' T_FORMONLY '.' xIdent optSplitt optType optNotNull attributeL ';'
        { $$ = NODE(@$, formonlyFieldAttr, $4, $5, $6, $7, $8); }
    | '=' T_DISPLAYONLY optType optNotNull attributeL ';'
        { $$ = NODE(@$, displayonlyFieldAttr, $3, $4, $5); }
    ;
optSplitt: %empty { $$ = LEAF(@$, optional); }
    | '[' intC ',' intC ']' { $$ = NODE(@$, splitt, $2, $4); }
    ;
attribute: T_AUTONEXT { $$ = LEAF(@$, attrAutonext); }
    | T_COLOR '=' colorL { $$ = NODE(@$, attrColor, $3); }
    | T_COLOR '=' colorL T_WHERE cond { $$ = NODE(@$, attrColorCond, $3, $5); }
    | T_COMMENTS '=' charC { $$ = NODE(@$, attrComment, $3); }
    | T_PROGRAM '=' charC { $$ = NODE(@$, attrProgram, $3); }
    | T_DEFAULT '=' value { $$ = NODE(@$, attrDefault, $3); }
    | T_DEFAULT '=' T_TODAY { $$ = LEAF(@$, attrDefaultToday); }
    | T_DEFAULT '=' T_CURRENT { $$ = LEAF(@$, attrDefaultCurrent); }
    | T_DISPLAY T_LIKE columnName { $$ = NODE(@$, attrDisplayLike, $3); }
    | T_DOWNSHIFT { $$ = LEAF(@$, attrDownshift); }
    | T_FORMAT '=' charC { $$ = NODE(@$, attrFormat, $3); }
    | T_INCLUDE '=' '(' valueL ')' { $$ = NODE(@$, attrInclude, $4); }
    | T_INVISIBLE { $$ = LEAF(@$, attrInvisible); }
    | T_REMOVED { $$ = LEAF(@$, attrRemoved); }
    | T_NOENTRY { $$ = LEAF(@$, attrNoEntry); }
    | T_NOUPDATE { $$ = LEAF(@$, attrNoUpdate); }
    | T_ZEROFILL { $$ = LEAF(@$, attrZerofill); }
    | T_PICTURE '=' charC { $$ = NODE(@$, attrPicture, $3); }
    | T_REQUIRED { $$ = LEAF(@$, attrRequired); }
    | T_REVERSE { $$ = LEAF(@$, attrReverse); }
    | T_RIGHT { $$ = LEAF(@$, attrRight); }
    | T_UPSHIFT { $$ = LEAF(@$, attrUpshift); }
    | T_SCROLL { $$ = LEAF(@$, attrScroll); }
    | T_VALIDATE T_LIKE columnName { $$ = NODE(@$, attrValidateLike, $3); }
    | T_VERIFY { $$ = LEAF(@$, attrVerify); }
    | T_WORDWRAP { $$ = LEAF(@$, attrWordwrap); }
    | T_WORDWRAP T_COMPRESS { $$ = LEAF(@$, attrWordwrapCompress); }
    | T_NOT T_NULL { $$ = LEAF(@$, attrNotNull); }
    | T_QUERYCLEAR { $$ = LEAF(@$, attrQueryClear); }
    | T_CLASS '=' charC { $$ = NODE(@$, attrClass, $3); }
    | T_WIDGET '=' charC { $$ = NODE(@$, attrWidget, $3); }
    | T_CONFIG '=' charC { $$ = NODE(@$, attrConfig, $3); }
    | T_KEY keyName '=' charC { $$ = NODE(@$, attrKey, $2, $4); }
    | T_OPTIONS '=' charC { $$ = NODE(@$, attrOptions, $3); }
    | T_WIDTH '=' intC { $$ = NODE(@$, attrWidth, $3); }
    | T_X '=' intC { $$ = NODE(@$, attrX, $3); }
    | T_Y '=' intC { $$ = NODE(@$, attrY, $3); }
    | ident '=' value { $$ = NODE(@$, attrOption, $1, $3); }
    ;
color: T_WHITE { $$ = LEAF(@$, dmWhite); }
    | T_YELLOW { $$ = LEAF(@$, dmYellow); }
    | T_MAGENTA { $$ = LEAF(@$, dmMagenta); }
    | T_RED { $$ = LEAF(@$, dmRed); }
    | T_CYAN { $$ = LEAF(@$, dmCyan); }
    | T_GREEN { $$ = LEAF(@$, dmGreen); }
    | T_BLUE { $$ = LEAF(@$, dmBlue); }
    | T_BLACK { $$ = LEAF(@$, dmBlack); }
    | intC { $$ = NODE(@$, dmColorNum, $1); }
    | T_BLINK { $$ = LEAF(@$, dmBlink); }
    | T_UNDERLINE { $$ = LEAF(@$, dmUnderline); }
    | T_REVERSE { $$ = LEAF(@$, dmReverse); }
    | T_LEFT { $$ = LEAF(@$, dmLeft); }
    ;
cond: rel { $$ = $1; }
    | cond T_AND cond { $$ = NODE(@$, condAnd, $1, $3); }
    | cond T_OR cond { $$ = NODE(@$, condOr, $1, $3); }
    ;
rel: primary { $$ = $1; }
    | primary '<' primary { $$ = NODE(@$, relLt, $1, $3); }
    | primary '<' '=' primary { $$ = NODE(@$, relLe, $1, $4); }
    | primary '=' primary { $$ = NODE(@$, relEq, $1, $3); }
    | primary '=' '=' primary { $$ = NODE(@$, relEq, $1, $4); }
    | primary '>' '=' primary { $$ = NODE(@$, relGe, $1, $4); }
    | primary '>' primary { $$ = NODE(@$, relGt, $1, $3); }
    | primary '<' '>' primary { $$ = NODE(@$, relNe, $1, $4); }
    | primary '!' '=' primary { $$ = NODE(@$, relNe, $1, $4); }
    | primary T_MATCHES primary { $$ = NODE(@$, matches, $1, $3); }
    | primary T_NOT T_MATCHES primary { $$ = NODE(@$, notMatches, $1, $4); }
    ;
primary: charC { $$ = NODE(@$, primChar, $1); }
    | intC { $$ = NODE(@$, primInt, $1); }
    | ident { $$ = NODE(@$, primIdent, $1); }
    | ident T_IS T_NULL { $$ = NODE(@$, primIdentIsNull, $1); }
    | ident T_IS T_NOT T_NULL { $$ = NODE(@$, primIdentIsNotNull, $1); }
    | T_TODAY { $$ = LEAF(@$, primToday); }
    | '(' cond ')' { $$ = $2; }
    ;
optNotNull: %empty { $$ = LEAF(@$, optional); }
    | T_NOT T_NULL { $$ = LEAF(@$, notNull); }
    ;
optType: %empty { $$ = LEAF(@$, typeNotype); }
    | T_TYPE T_CHAR { $$ = LEAF(@$, typeChar); }
    | T_TYPE T_CHARACTER { $$ = LEAF(@$, typeChar); }
    | T_TYPE T_DECIMAL optPrecScale { $$ = NODE(@$, typeDecimal, $3); }
    | T_TYPE T_DEC optPrecScale { $$ = NODE(@$, typeDecimal, $3); }
    | T_TYPE T_SMALLFLOAT { $$ = LEAF(@$, typeSmallfloat); }
    | T_TYPE T_FLOAT { $$ = LEAF(@$, typeFloat); }
    | T_TYPE T_REAL { $$ = LEAF(@$, typeReal); }
    | T_TYPE T_MONEY optPrecScale { $$ = NODE(@$, typeMoney, $3); }
    | T_TYPE T_INTEGER { $$ = LEAF(@$, typeInteger); }
    | T_TYPE T_INT { $$ = LEAF(@$, typeInteger); }
    | T_TYPE T_SMALLINT { $$ = LEAF(@$, typeSmallint); }
    | T_TYPE T_DATE { $$ = LEAF(@$, typeDate); }
    | T_TYPE T_VARCHAR { $$ = LEAF(@$, typeVarchar); }
    | T_TYPE T_TEXT { $$ = LEAF(@$, typeText); }
    | T_TYPE T_BYTE { $$ = LEAF(@$, typeByte); }
    | T_TYPE T_INTERVAL dtQualifier { $$ = NODE(@$, typeInterval, $3); }
    | T_TYPE T_DATETIME dtQualifier { $$ = NODE(@$, typeDatetime, $3); }
    | T_TYPE T_LIKE columnName { $$ = NODE(@$, typeLike, $3); }
    ;
dtQualifier: timeUnit T_TO timeUnit { $$ = NODE(@$, dtQualifier, $1, $3); }
    ;
timeUnit: timeUnitName { $$ = NODE(@$, timeUnit, $1); }
    | timeUnitName '(' intC ')' { $$ = NODE(@$, timeUnitPrec, $1, $3); }
    ;
timeUnitName: T_YEAR { $$ = LEAF(@$, unitYear); }
    | T_MONTH { $$ = LEAF(@$, unitMonth); }
    | T_DAY { $$ = LEAF(@$, unitDay); }
    | T_HOUR { $$ = LEAF(@$, unitHour); }
    | T_MINUTE { $$ = LEAF(@$, unitMinute); }
    | T_SECOND { $$ = LEAF(@$, unitSecond); }
    | T_FRACTION { $$ = LEAF(@$, unitFraction); }
    ;
optPrecScale: %empty { $$ = LEAF(@$, optional); }
    | '(' intC ')' { $$ = NODE(@$, precScale, $2); }
    | '(' intC ',' intC ')' { $$ = NODE(@$, precScale, $2, $4); }
    ;
alias: newTableAlias { $$ = NODE(@$, alias, $1); }
    | newTableAlias '=' tableName { $$ = NODE(@$, alias, $1, $3); }
    | newTableAlias '=' owner '.' tableName { $$ = NODE(@$, alias, $1, $3, $5); }
    | newTableAlias '=' charC '.' tableName { $$ = NODE(@$, alias, $1, $3, $5); }
    ;
aliasL: alias { $$ = NODE(@$, aliasL, $1); }
    | aliasL alias { $$ = nodeAppend($1, $2); }
    | aliasL ',' alias { $$ = nodeAppend($1, $3); }
    ;
tableAlias: ident { $$ = NODE(@$, tableAlias, $1); }
    | T_FORMONLY { $$ = LEAF(@$, tableFormonly); }
    ;
columnName: ident { $$ = NODE(@$, columnName1, $1); }
    | ident '.' ident { $$ = NODE(@$, columnName1, $1, $3); }
    ;
value: charC { $$ = $1; }
    | intC { $$ = $1; }
    | decC { $$ = $1; }
    ;
valueLE: numC { $$ = $1; }
    | litC { $$ = $1; }
    | T_NULL { $$ = LEAF(@$, includeNull); }
    | litC T_TO litC { $$ = NODE(@$, range, $1, $3); }
    | numC T_TO numC { $$ = NODE(@$, range, $1, $3); }
    ;
numC: intC { $$ = $1; }
    | decC { $$ = $1; }
    ;
ident: L_IDENT { $$ = TOKEN(@$, tIdent, $1); }
    ;
word: L_IDENT { $$ = TOKEN(@$, tWord, $1); }
    ;
charC: L_CHAR_CONST { $$ = TOKEN(@$, tCharConst, $1); }
    ;
litC: charC { $$ = $1; }
    | word { $$ = $1; }
    ;
intC: L_INT_CONST { $$ = TOKEN(@$, tInt, $1); }
    ;
decC: L_DEC_CONST { $$ = TOKEN(@$, tDec, $1); }
    ;
screenCont: L_SCR_TEXT { $$ = TOKEN(@$, screenText, $1); }
    ;
valueL: valueLE { $$ = NODE(@$, valueL, $1); }
    | valueL ',' valueLE { $$ = nodeAppend($1, $3); }
    ;
screenContL: screenCont { $$ = NODE(@$, screenContL, $1); }
    | screenContL screenCont { $$ = nodeAppend($1, $2); }
    ;
screenFieldL: screenFieldLE { $$ = NODE(@$, screenFieldL, $1); }
    | screenFieldL ',' screenFieldLE { $$ = nodeAppend($1, $3); }
    ;
sectionL: section { $$ = NODE(@$, sectionL, $1); }
    | sections section { $$ = nodeAppend($1, $2); }
    ;
formFieldAttrL: formFieldAttr { $$ = NODE(@$, formFieldAttrL, $1); }
    | formFieldAttrL formFieldAttr { $$ = nodeAppend($1, $2); }
    ;
screenFieldAttrL: screenFieldAttr { $$ = NODE(@$, screenFieldAttrL, $1); }
    | screenFieldAttrL screenFieldAttr { $$ = nodeAppend($1, $2); }
    | screenFieldAttrL error { $$ = $1; }
    ;
keyLabelL: keyLabel { $$ = NODE(@$, keyLabelL, $1); }
    | keyLabelL keyLabel { $$ = nodeAppend($1, $2); }
    ;
optInstructionL: %empty { $$ = LEAF(@$, instructionL); }
    | optInstructionL instruction { $$ = nodeAppend($1, $2); }
    ;
attributeL: %empty { $$ = LEAF(@$, attibuteL); }
    | attributeL ',' attribute { $$ = nodeAppend($1, $3); }
    ;
colorL: color { $$ = NODE(@$, colorL, $1); }
    | colorL color { $$ = nodeAppend($1, $2); }
    ;
newTableAlias: ident { $$ = $1; }
    ;
newScreenRecord: ident { $$ = $1; }
    ;
owner: ident { $$ = $1; }
    ;
tableName: ident { $$ = $1; }
    ;
screenFieldName: ident { $$ = $1; }
    ;
xIdent: ident { $$ = $1; }
    | charC { $$ = $1; }
    ;
fieldTag: ident { $$ = $1; }
    ;
databaseName: ident { $$ = NODE(@$, databaseName, $1); }
    | ident '@' ident { $$ = NODE(@$, databaseNameAt, $1, $3); }
    ;
t_THRU: T_THRU { $$ = nullptr; }
    | T_THROUGH { $$ = nullptr; }
    ;

%%

// ---------------------------------------------------------------------------
// The reserved words, handed to the reserved-word layer with L_IDENT.

#define KW(name) {#name, T_##name}
static const CLex::Reserved formKeywords[] = {
    KW(AND), KW(ATTRIBUTES), KW(AUTONEXT), KW(BLACK), KW(BLINK), KW(BLUE), KW(BY), KW(BYTE),
    KW(CHAR), KW(CHARACTER), KW(CLASS), KW(COLOR), KW(COMMENTS), KW(COMPRESS), KW(CONFIG),
    KW(CURRENT), KW(CYAN), KW(DATABASE), KW(DATE), KW(DATETIME), KW(DAY), KW(DEC), KW(DECIMAL),
    KW(DEFAULT), KW(DELIMITERS), KW(DISPLAY), KW(DISPLAYONLY), KW(DOWNSHIFT), KW(END),
    KW(FLOAT), KW(FORMAT), KW(FORMONLY), KW(FRACTION), KW(GREEN), KW(HOUR), KW(INCLUDE),
    KW(INPUT), KW(INSTRUCTIONS), KW(INT), KW(INTEGER), KW(INTERVAL), KW(INVISIBLE), KW(IS),
    KW(KEY), KW(KEYS), KW(LEFT), KW(LIKE), KW(MAGENTA), KW(MATCHES), KW(MINUTE), KW(MONEY),
    KW(MONTH), KW(NOENTRY), KW(NOT), KW(NOUPDATE), KW(NULL), KW(OPTIONS), KW(OR), KW(PICTURE),
    KW(PROGRAM), KW(QUERYCLEAR), KW(REAL), KW(RECORD), KW(RED), KW(REMOVED), KW(REQUIRED),
    KW(REVERSE), KW(RIGHT), KW(SCREEN), KW(SCROLL), KW(SECOND), KW(SIZE), KW(SMALLFLOAT),
    KW(SMALLINT), KW(TABLES), KW(TEXT), KW(THROUGH), KW(THRU), KW(TITLE), KW(TO), KW(TODAY),
    KW(TYPE), KW(UNDERLINE), KW(UPSHIFT), KW(VALIDATE), KW(VARCHAR), KW(VERIFY), KW(WHERE),
    KW(WHITE), KW(WIDGET), KW(WIDTH), KW(WITHOUT), KW(WORDWRAP), KW(X), KW(Y), KW(YEAR),
    KW(YELLOW), KW(ZEROFILL),
    {nullptr, 0},
};
#undef KW
static_assert(sizeof formKeywords / sizeof formKeywords[0] == 98 + 1);
static_assert(L_CHAR_CONST == 258 && L_IDENT == 263 && T_WIDTH == 264 && T_BY == 270 &&
              T_DATABASE == 275 && T_SCREEN == 289 && T_TODAY == 346 && T_COMPRESS == 361);
static_assert(YYNRULES == 219, "the grammar has 219 rules, $accept included");

const CLex::Reserved* formKeywordTable() { return formKeywords; }

int expectedTokens(int token, yypstate* ps) {
    if (token < 0 || token > 361)
        return 0;
    yysymbol_kind_t symbol = YYTRANSLATE(token);
    std::vector<yy_state_t> stack(ps->yyss, ps->yyssp + 1);
    // Only default reductions are taken; each shortens the stack or leads
    // to a state with an action, so the walk ends.
    for (size_t guard = 0; guard <= YYMAXDEPTH * 4 && !stack.empty(); guard++) {
        int state = stack.back();
        int n = yypact[state];
        if (!yypact_value_is_default(n)) {
            n += symbol;
            if (0 <= n && n <= YYLAST && yycheck[n] == symbol)
                return yytable_value_is_error(yytable[n]) ? 0 : 1;
        }
        int rule = yydefact[state];
        if (rule == 0)
            return 0;
        size_t length = static_cast<size_t>(yyr2[rule]);
        if (length >= stack.size())
            return 0;
        stack.resize(stack.size() - length);
        int lhs = yyr1[rule] - YYNTOKENS;
        int top = stack.back();
        int i = yypgoto[lhs] + top;
        stack.push_back(static_cast<yy_state_t>(0 <= i && i <= YYLAST && yycheck[i] == top
                                                    ? yytable[i]
                                                    : yydefgoto[lhs]));
    }
    return 0;
}

int lexNext(ParseState& st, yypstate* ps, YYSTYPE* value, YYLTYPE* loc) {
    RawToken t;
    if (st.queue.empty()) {
        t = st.scan();
    } else {
        t = st.queue.front();
        st.queue.pop_front();
    }
    if (!t.decided) {
        if (t.token > L_IDENT && !expectedTokens(t.token, ps))
            t.token = L_IDENT;
        if (t.token == T_SCREEN) {
            // SCREEN RECORD is an instruction; any other SCREEN begins a
            // screen section, whose "{" opens the screen body.
            st.scanner.reset();
            RawToken after = st.scan();
            if (after.token == T_RECORD)
                st.scanner.disarm();
            st.queue.push_front(after);
            if (after.token != T_RECORD && expectedTokens(T_END, ps)) {
                // The section before ends here as if END were written.
                t.decided = true;
                st.queue.push_front(t);
                t = {T_END, "END", t.line, true};
            }
        }
    }
    value->text = t.text;
    *loc = {t.line, 0, t.line, 0};
    st.current = t.text;
    return t.token;
}

// The name of a token in an error message, without its prefix.
static std::string tokenName(yysymbol_kind_t symbol) {
    std::string name = yysymbol_name(symbol);
    if (name.compare(0, 2, "T_") == 0 || name.compare(0, 2, "L_") == 0)
        name.erase(0, 2);
    return name;
}

static int yyreport_syntax_error(const yypcontext_t* ctx, ParseState* st) {
    yysymbol_kind_t expected[YYNTOKENS];
    int n = yypcontext_expected_tokens(ctx, expected, YYNTOKENS);
    std::string list;
    for (int i = 0; i < n && i < 6; i++) {
        if (i > 0)
            list += ' ';
        list += tokenName(expected[i]);
    }
    if (n > 6)
        list += " ..";
    formSyntaxError(AT(*yypcontext_location(ctx)), st->current, list.c_str());
    return 0;
}

static void yyerror(const YYLTYPE*, ParseState*, const char*) {
    // Only a parser stack beyond YYMAXDEPTH comes here.
    msgInternalError("bison.reco", 271);
}

Node* parseFormFile(const char* file, NodeArena& arena, int* lines) {
    ParseState st;
    bool opened = st.scanner.open(file);
    if (lines != nullptr)
        *lines = st.scanner.sourceLines;
    if (!opened)
        return nullptr;
    st.file = CSymbol::uniqueStr(file);
    nodeArenaSet(&arena);
    yypstate* ps = yypstate_new();
    if (ps == nullptr)
        msgInternalError("bison.reco", 271);
    int status;
    do {
        YYSTYPE value;
        YYLTYPE loc;
        int token = lexNext(st, ps, &value, &loc);
        status = yypush_parse(ps, token, &value, &loc, &st);
    } while (status == YYPUSH_MORE);
    yypstate_delete(ps);
    nodeArenaSet(nullptr);
    return status == 0 ? st.root : nullptr;
}
