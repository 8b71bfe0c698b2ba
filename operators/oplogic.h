// Comparison and logic operators: = <> < <= > >= over fieldCmp, the
// three-valued AND, OR and NOT, IS [NOT] NULL, and the WHEN test of CASE.
// Booleans are SMALLINT 1, 0 or NULL.
#pragma once

void rts_Op2Eq();
void rts_Op2Ne();
void rts_Op2Lt();
void rts_Op2Le();
void rts_Op2Gt();
void rts_Op2Ge();
void rts_Op2And();
void rts_Op2Or();
void rts_Op1Not();
void rts_Op1IsNull();
void rts_Op1IsNotNull();
void rts_Op2Test();
