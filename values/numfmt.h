// Numbers as text for display, for conversion to character types and for
// the USING operator. Each function writes into a caller buffer of the
// given width, without a terminating zero, and returns the number of
// characters written: 0 for NULL (or nothing to write), -1 when the
// number does not fit the width.
#pragma once

struct decimal;
struct Field;

// Scale -1: general notation; 255: two decimals; else that many decimals.
int decimalToAsc(char* buf, int width, const decimal* d, int scale);
// The currency texts of the number format around the number; without
// room for them, the plain number.
int moneyToAsc(char* buf, int width, const decimal* d, int scale);
int fltToAsc(char* buf, int width, float x);
int dblToAsc(char* buf, int width, double x);
// Display forms of FLOAT and SMALLFLOAT: two decimals. No NULL test.
int dblToCharF(char* buf, int width, double x);
int fltToCharF(char* buf, int width, float x);
// SMALLFLOAT, FLOAT, DECIMAL and MONEY values by their type; other types 0.
int numFieldToAsc(char* buf, int width, const Field* value);
// value USING picture; a DATE is formatted with the picture as its format.
int fieldToCharUsing(char* buf, int width, const Field* value, const char* picture);
