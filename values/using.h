// USING pictures: which picture characters are digit places. The layout
// itself is MyDec::picture (values/mydec.h).
#pragma once

// '#', '&', '*', '<', '$' and the floating signs '(', '+', '-': each is
// one digit place of a picture.
bool usingIsPlace(char c);
// '(', '+' and '-': places that show the sign while they lead.
bool usingIsSignPlace(char c);
