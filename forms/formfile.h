// The compiled form file (".pzf"): what the form compiler writes with
// Form::foSave and the runner reads with Form::foLoad (forms/form.h).
//
// Text, in this order: record lines (foundation/record.h) and plain lines:
//   "0.994"                                   version record "U"
//   lines^columns^screens^delimiters          header "hhhU"
//   per screen: lineCount^title ("hU"), then lineCount plain lines, each a
//     screen line as it is (graphics codes 1-6 inside) and a newline
//   "screenFields N", then per field one record of 26 fields
//     "UhuuhuuuuuhhhhUUUUUUUUUdUU": name, array count, line, column, screen,
//     width, entry count, line step, column step, per line, flags,
//     attribute, spare, type, picture, comment, default, include, format,
//     program, widget, class, config, key-label count, colour conditions,
//     options; then entry-count records "hhh" (column, line, width) and
//     key-label-count records "hU" (key code, label)
//   "formFields N", then N records "UU": name, screen-field name
//   "screenRecords N" (records with members only), then per record
//     "Uhhhhhhhh": name, member count, vertical-list flag, numbered flag,
//     rows, column, line, width, height; then member-count records "UU"
//   "keyLabels N", then N records "hU"
// Limits: a screen line holds at most FORM_FILE_LINE_MAX characters, a
// record line FORM_FILE_RECORD_MAX, a section line FORM_FILE_SECTION_MAX.
// Key labels are pushed on the front of their lists while reading, so a
// load reverses the order written.
#pragma once

#include <cstdint>

#include "forms/form.h"

inline constexpr const char FORM_FILE_VERSION[] = "0.994";
constexpr int FORM_FILE_LINE_MAX = 1022;
constexpr int FORM_FILE_RECORD_MAX = 4095;
constexpr int FORM_FILE_SECTION_MAX = 255;

// Results of foSave and foLoad besides 0.
constexpr int FO_ERR_OPEN = -1;        // cannot be opened or created (errno tells why)
constexpr int FO_ERR_WRITE = -2;       // cannot be written, closed or put in place (errno)
constexpr int FO_ERR_TOO_LONG = -3;    // an item exceeds a limit of the format (foErrorItem)
constexpr int FO_ERR_VERSION = -1500;  // another version (foErrorItem holds it)
constexpr int FO_ERR_DAMAGED = -1501;  // the file breaks its format (foErrorItem tells where)

// The width of the widest screen line: raised by the form compiler's
// screen-line scanner and by foLoad, read by foSave as the form's columns.
extern uint16_t foWidestLine;

// True when a form's delimiters text fits the header record of the file
// (whatever the form's sizes); the text is stored as written.
bool foDelimitersFit(const char* text);

// What the last failing foSave or foLoad was about: the item too long, the
// version found, or the part of the file that is damaged.
const char* foErrorItem();
