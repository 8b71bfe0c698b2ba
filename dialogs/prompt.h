// PROMPT asks a question and reads one answer into a program variable:
// on the prompt line of the current window (or the graphical front end),
// or, while the screen is not in use, as a plain line on the standard
// output with the typed characters echoed. It runs within its builtin;
// the event of an ON KEY clause that ended it is handed to the program
// once afterwards.
//
// The pull-down list is DISPLAY ARRAY to the screen array
// "tovpulldown.*": the front end lists the array's rows and the user's
// choice becomes the current array row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/dialogf.h"
#include "frontend/gicmd.h"
#include "values/field.h"

class FormField;
class ScreenField;

constexpr int PROMPT_ERR_TOO_LONG = -1146;  // the question does not fit on the line

// promptFlags bits.
constexpr uint8_t PROMPT_FOR_CHAR = 0x01;
constexpr uint8_t PROMPT_WINDOW = 0x02;  // the screen is in use

class DialogPrompt : public DialogF {
public:
    int16_t promptLine = 0;
    std::string promptText;
    int16_t textAttribute = 0;
    uint8_t promptFlags = 0;
    int answerWidth = 0;
    const char* typeLetter = "";  // "C", "I", "D", "N" or empty
    Field answer;

    DialogPrompt(const char* text, int forChar, Field* answer);
    ~DialogPrompt() override;

    const char* className() override;
    // Shows the question and reads the answer: 0, or the error that
    // stopped it (-1146, or a value that does not convert in line mode).
    int doDialog() override;
    int enterKey() override;

    // The prompt shown: a front-end command, or on the terminal the
    // prompt line drawn.
    int giPrompt(GiCmd cmd);
    // The echo of line mode for the editor's result of a key.
    void doTerm(int result, int key);

private:
    // The private field of the answer, owned here.
    std::unique_ptr<ScreenField> screenField;
    std::unique_ptr<FormField> formField;
    bool windowMode() const { return promptFlags & PROMPT_WINDOW; }
};

class DialogPdm : public DialogF {
public:
    Field pdmArray;  // the program array listed
    int choice = -1;

    // Shows the list and reads its one answer; the chosen row (0-based,
    // -1 for none) becomes the array dialog's current row.
    explicit DialogPdm(Field* array);

    int doDialog() override;
    // The front end's list: PdmCreate with the rows whose first member is
    // not empty.
    int giPdm(GiCmd cmd);
    // The choice a key makes: an option chosen on the front end, whose
    // place in the list (Ui::nextOption, from 0) names the array row shown
    // there; else, and for a place the list does not have, none.
    int pdmChoice(int key);
    // The text that row i shows in the list; empty for a row left out
    // (its first member is empty).
    std::string pdmRowText(int32_t i);
};

// PROMPT: text list, text attributes, forChar, answer, attributes,
// actions.
int rts_prompt(int nargs);
